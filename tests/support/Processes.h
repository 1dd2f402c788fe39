// The processes of the machine as /proc lists them: who started whom, for tests that check what is left.
#pragma once

#include "support/ScratchDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport
{

/** The process that started pid (or inherited it), from /proc; 0 when it is gone. */
inline pid_t parentOf(pid_t pid)
{
	const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
	// After the name in parentheses, which may hold anything: the state, then the parent.
	const size_t nameEnd = stat.rfind(')');
	if (nameEnd == std::string::npos)
		return 0;
	char state = 0;
	int parent = 0;
	return sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
}

/** The processes that parent started (or inherited). */
inline std::vector<pid_t> childProcessesOf(pid_t parent)
{
	std::vector<pid_t> found;
	for (const std::string& name : listFolder("/proc"))
	{
		const pid_t pid = static_cast<pid_t>(atol(name.c_str()));
		if (pid > 0 && parentOf(pid) == parent)
			found.push_back(pid);
	}
	return found;
}

} // testsupport
