// The child's half of ChildProgram, apart so that the game's programs link it without the engine's libraries.
#include "pf/ChildProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace pf
{

void ChildProgram::endWithParent(pid_t parent)
{
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	// The game may have ended before the call: the child then belongs to another process already.
	if (getppid() != parent)
		raise(SIGKILL);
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

void ChildProgram::closeChannelOnExec()
{
	// The game hands the socket over open across exec, as it must for the child to get it at all.
	fcntl(CHANNEL_FD, F_SETFD, FD_CLOEXEC);
}

} // pf
