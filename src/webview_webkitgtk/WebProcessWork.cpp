// Whether the toolkit's web processes are at work: a page's loop spends processor time, a stopped process none.
#include "webview_webkitgtk/WebProcessWork.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace
{
/** The name the toolkit's web processes go by in /proc (cut to 15 characters). */
const char WEB_PROCESS_NAME[] = "WebKitWebProces";

struct Process
{
	pid_t parent = 0;
	bool webProcess = false;
	long long ticks = 0;
};

/** Reads /proc/PID/stat: the name in parentheses may hold anything, the fields after it are numbers. */
bool readProcess(const char* pid, Process* process)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/%s/stat", pid);
	FILE* file = fopen(path, "r");
	if (!file)
		return false;
	char line[1024];
	const bool read = fgets(line, sizeof(line), file) != nullptr;
	fclose(file);
	const char* nameStart = read ? strchr(line, '(') : nullptr;
	const char* nameEnd = read ? strrchr(line, ')') : nullptr;
	if (!nameStart || !nameEnd || nameEnd < nameStart)
		return false;
	process->webProcess = std::string(nameStart + 1, nameEnd) == WEB_PROCESS_NAME;
	// After the name: state, parent, then user and system time are the 12th and 13th fields.
	char state = 0;
	int parent = 0;
	unsigned long long user = 0, system = 0;
	if (sscanf(nameEnd + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &parent, &user,
			&system) != 4)
		return false;
	process->parent = static_cast<pid_t>(parent);
	process->ticks = static_cast<long long>(user + system);
	return true;
}

/** The processor time, in clock ticks, of the web processes among this process's descendants. */
long long webProcessTicks()
{
	std::map<pid_t, Process> processes;
	if (DIR* proc = opendir("/proc"))
	{
		while (const dirent* entry = readdir(proc))
		{
			Process process;
			const pid_t pid = static_cast<pid_t>(atol(entry->d_name));
			if (pid > 0 && readProcess(entry->d_name, &process))
				processes[pid] = process;
		}
		closedir(proc);
	}
	const pid_t self = getpid();
	long long ticks = 0;
	for (const auto& found : processes)
	{
		if (!found.second.webProcess)
			continue;
		// Started by this process, or by a helper of the toolkit's that it started (a sandbox's). The /proc read
		// is no snapshot, so the walk up is bounded: a reused pid could close a circle.
		pid_t above = found.second.parent;
		for (size_t steps = 0; above > 1 && steps < processes.size(); ++steps)
		{
			if (above == self)
			{
				ticks += found.second.ticks;
				break;
			}
			const auto parent = processes.find(above);
			above = parent == processes.end() ? 0 : parent->second.parent;
		}
	}
	return ticks;
}
} // namespace

void WebProcessWork::sample()
{
	const Clock::time_point now = Clock::now();
	m_samples.push_back({now, webProcessTicks()});
	// The oldest sample kept is the last one at or before the window's start, so that the window is covered.
	while (m_samples.size() > 2 && now - m_samples[1].at >= m_window)
		m_samples.pop_front();
}

bool WebProcessWork::atWork() const
{
	return m_samples.size() < 2 || m_samples.back().ticks != m_samples.front().ticks;
}
