// The sanitizer build's leak check, run at the game's own exits and said to have run in one line.
#include "framework/LeakCheck.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

/** LeakSanitizer's check, in a build that has it; null elsewhere. */
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace
{
/** Set as a leak check starts: a call to it with detect_leaks off returns without starting one. */
bool s_checkStarted = false;
bool s_saidSo = false;
} // namespace

/**
 * LeakSanitizer asks this, as each leak check starts, whether leak checking is turned off: it is not.
 * Being asked is the one sign that a check ran.
 */
extern "C" int __lsan_is_turned_off()
{
	s_checkStarted = true;
	return 0;
}

namespace framework
{

void checkLeaksNow()
{
	if (!__lsan_do_leak_check || s_saidSo)
		return;
	__lsan_do_leak_check();
	if (!s_checkStarted || !getenv(LEAK_CHECK_LINE_VARIABLE))
		return;
	s_saidSo = true;
	fprintf(stderr, LEAK_CHECK_DONE_FORMAT, static_cast<long>(getpid()));
	fflush(stderr);
}

} // framework
