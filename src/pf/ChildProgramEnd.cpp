// The child's half of ChildProgram, apart so that the game's programs link it without the engine's libraries.
#include "pf/ChildProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

/** The sanitizers' calls, in a build that has them; null elsewhere. */
extern "C" void __sanitizer_set_report_path(const char* path) __attribute__((weak));
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace pf
{

namespace
{
/** GCC's undefined-behaviour checker: a runtime of its own beside the address sanitizer's. */
const char UNDEFINED_BEHAVIOUR_RUNTIME[] = "libubsan.so.1";
const char REPORT_PATH_CALL[] = "__sanitizer_set_report_path";

/**
 * Ends the process with everything it started. Started by the game, it
 * leads a process group of its own, which its toolkit's processes join:
 * left alone, they would outlive it by seconds, one stuck in a page's loop
 * at full processor. Run another way, its group is its caller's: it ends alone.
 */
void endWithEverythingStarted(int)
{
	if (getpgrp() == getpid())
		kill(0, SIGKILL);
	raise(SIGKILL);
}
} // namespace

void ChildProgram::endWithParent(pid_t parent)
{
	signal(SIGTERM, endWithEverythingStarted);
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	// The game may have ended before the call: the child then belongs to another process already.
	if (getppid() != parent)
		endWithEverythingStarted(SIGTERM);
}

bool ChildProgram::readArgument(const char* text, unsigned long most, unsigned long* value)
{
	char* end = nullptr;
	errno = 0;
	const unsigned long number = strtoul(text, &end, 10);
	// Digits only: strtoul would take a sign or leading blanks too.
	if (text[0] < '0' || text[0] > '9' || errno != 0 || *end != 0 || number > most)
		return false;
	*value = number;
	return true;
}

void ChildProgram::sendSanitizerReportsToFolder()
{
	const char* folder = getenv(PROGRAM_REPORTS_VARIABLE);
	if (!__sanitizer_set_report_path || !folder || !*folder)
		return;
	const std::string path = std::string(folder) + "/" + program_invocation_short_name;
	// The sanitizer adds the pid to the name.
	__sanitizer_set_report_path(path.c_str());
	// The undefined-behaviour checker keeps a report path of its own, which the call above, bound to the
	// address sanitizer's runtime, leaves on standard error. Its file has a name of its own: each runtime
	// empties the file it opens.
	void* checker = dlopen(UNDEFINED_BEHAVIOUR_RUNTIME, RTLD_LAZY | RTLD_NOLOAD);
	if (!checker)
		return;
	const auto setPath = reinterpret_cast<void (*)(const char*)>(dlsym(checker, REPORT_PATH_CALL));
	if (setPath && setPath != __sanitizer_set_report_path)
		setPath((path + UNDEFINED_BEHAVIOUR_REPORTS).c_str());
	dlclose(checker);
}

bool ChildProgram::checksLeaks()
{
	return __lsan_do_recoverable_leak_check != nullptr;
}

void ChildProgram::checkLeaksNow()
{
	// Once: a second check would report each leak again.
	static std::once_flag checked;
	// The recoverable check reports and returns: the exit status stays the program's own.
	if (checksLeaks())
		std::call_once(checked, __lsan_do_recoverable_leak_check);
}

void ChildProgram::exitChecked(int status)
{
	checkLeaksNow();
	_exit(status);
}

void ChildProgram::closeChannelOnExec()
{
	// The game hands the socket over open across exec, as it must for the child to get it at all.
	fcntl(CHANNEL_FD, F_SETFD, FD_CLOEXEC);
}

} // pf
