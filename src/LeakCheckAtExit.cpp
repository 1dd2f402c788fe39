// The sanitizer build's leak check at a normal exit, run by the game so that it can say the check ran.
//
// LeakSanitizer's own check runs last at exit and prints nothing when it finds no leak. This one runs
// at about the same place, after the destructors of the game's static objects, prints the line that
// framework/LeakCheck.h names, and leaves the sanitizer's own nothing to do.
#include "framework/LeakCheck.h"

#include <cstdlib>

namespace
{
/** Registered before any static object of the game is made, so that it runs after all of their destructors. */
__attribute__((constructor(101))) void checkLeaksAtExit()
{
	atexit(framework::checkLeaksNow);
}
} // namespace
