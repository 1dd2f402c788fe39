// The child's half of ChildProgram, apart so that the game's programs link it without the engine's libraries.
#include "pf/ChildProgram.h"

#include <csignal>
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

void ChildProgram::closeChannelOnExec()
{
	// The game hands the socket over open across exec, as it must for the child to get it at all.
	fcntl(CHANNEL_FD, F_SETFD, FD_CLOEXEC);
}

} // pf
