// The sanitizer build's leak check, run at the game's own exits and said to have run in one line.
#pragma once

namespace framework
{

/**
 * The line (a printf format taking the process id as a long) that the sanitizer build prints on
 * standard error once its leak check has run to the end, whether it found leaks or none, where the
 * environment variable LEAK_CHECK_LINE_VARIABLE is set: the leak check prints nothing when it finds
 * none, so without this line a process that was never checked looks like one that was checked and
 * found clean. Without the variable the game's output stays as it was.
 */
constexpr char LEAK_CHECK_DONE_FORMAT[] = "LeakSanitizer: the leak check of process %ld ran\n";
constexpr char LEAK_CHECK_LINE_VARIABLE[] = "ENGINE_LEAK_CHECK_LINE";

/**
 * Runs LeakSanitizer's leak check now, once for the process (the check at exit then does nothing),
 * and prints LEAK_CHECK_DONE_FORMAT where it ran, in a build with LeakSanitizer whose detect_leaks is
 * on, and the line is asked for. Elsewhere it does nothing and prints nothing. Leaks found end the
 * process there and then with the sanitizer's exitcode when that is not 0, before the line.
 */
void checkLeaksNow();

} // framework
