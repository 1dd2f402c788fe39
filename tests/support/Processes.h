// The processes of the machine as /proc lists them: who started whom, for tests that check what is left.
#pragma once

#include "support/ScratchDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testsupport
{

/**
 * The fields of a process's or thread's stat line from /proc after its name in parentheses, which may hold
 * anything: the state first, then the parent; the nice value is the 17th. Empty when it is gone.
 */
inline std::vector<std::string> statFieldsAfterName(const std::string& statPath)
{
	const std::string stat = readFile(statPath);
	std::vector<std::string> fields;
	const size_t nameEnd = stat.rfind(')');
	if (nameEnd == std::string::npos)
		return fields;
	char field[32];
	int length = 0;
	for (const char* at = stat.c_str() + nameEnd + 1; sscanf(at, "%31s%n", field, &length) == 1; at += length)
		fields.push_back(field);
	return fields;
}

/** The process that started pid (or inherited it), from /proc; 0 when it is gone. */
inline pid_t parentOf(pid_t pid)
{
	const std::vector<std::string> fields = statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
	return fields.size() > 1 ? static_cast<pid_t>(atol(fields[1].c_str())) : 0;
}

/** The state /proc gives the process ('R', 'S', 'T' when stopped, 'Z' when only waiting to be reaped); 0 when gone. */
inline char processState(pid_t pid)
{
	const std::vector<std::string> fields = statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
	return fields.empty() || fields[0].empty() ? 0 : fields[0][0];
}

/** Waits up to ms for the process to be in state (processState's; 0: gone). Whether it is. */
inline bool waitForState(pid_t pid, char state, int ms)
{
	const int LOOK_MS = 5;
	for (int waited = 0; processState(pid) != state && waited < ms; waited += LOOK_MS)
		usleep(LOOK_MS * 1000);
	return processState(pid) == state;
}

/** Waits up to ms for the process to be gone: reaped, not even a zombie. Whether it is. */
inline bool waitUntilGone(pid_t pid, int ms)
{
	return waitForState(pid, 0, ms);
}

/** The names of this process's threads that run at the lowest priority (nice 19). */
inline std::vector<std::string> lowestPriorityThreads()
{
	const size_t NICE_FIELD = 16;
	std::vector<std::string> names;
	for (const std::string& thread : listFolder("/proc/self/task"))
	{
		const std::string folder = "/proc/self/task/" + thread;
		const std::vector<std::string> fields = statFieldsAfterName(folder + "/stat");
		if (fields.size() > NICE_FIELD && fields[NICE_FIELD] == "19")
		{
			std::string name = readFile(folder + "/comm");
			names.push_back(name.substr(0, name.find('\n')));
		}
	}
	return names;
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
