// Waits for the game's programs let go of in the sanitizer build away from the frame loop, then reaps them.
#pragma once

#include <memory>

namespace pf
{

class ChildProgram;

/**
 * In the sanitizer build a program the game lets go of while it runs has a
 * moment to end by itself, as it then checks its leaks, which a kill skips
 * (pf/ChildProgram.h). The frame loop never waits for that: each such
 * program is waited for on a thread of its own, then killed where it still
 * runs, and reaped.
 */
class ChildProgramReaper
{
public:
	/**
	 * Takes child, which has heard that it was let go of: it has up to the
	 * leak check's limit to end by itself, then its destructor ends it and
	 * reaps it, on a thread of its own.
	 */
	static void reapWhenEnded(std::unique_ptr<ChildProgram> child);

	/**
	 * Waits until every child taken is reaped, each within what is left of
	 * its limit; at once when none is left. For the game's exit: its
	 * programs end with it, cut short in their leak check.
	 */
	static void awaitAll();
};

} // pf
