// The child's half of ChildProgram, apart so that the game's programs link it without the engine's libraries.
#include "pf/ChildProgram.h"

#include <csignal>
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

} // pf
