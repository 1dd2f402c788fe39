// One run of the game under the soak: started in a session of its own, its output in a log file.
#include "GameProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace soak
{

namespace
{
/**
 * Text that starts a sanitizer's report, or that Xlib or GDK print as an X error ends a process. Leak
 * reports are judged by their stacks instead (LeakReport.h).
 */
const char* const FAULT_MARKS[] = {
	"ERROR: AddressSanitizer", "runtime error:", "WARNING: AddressSanitizer",
	"X Error of failed request", "XIO:  fatal IO error", "received an X Window System error",
	"Tracer caught signal",
};

/** The name of an environment entry, "NAME=value" or "NAME". */
std::string nameOf(const std::string& entry)
{
	return entry.substr(0, entry.find('='));
}

/** The session of a process, from /proc; -1 when it is gone. */
pid_t sessionOf(pid_t pid)
{
	const std::string path = "/proc/" + std::to_string(pid) + "/stat";
	FILE* file = fopen(path.c_str(), "re");
	if (!file)
		return -1;
	char text[1024];
	const size_t got = fread(text, 1, sizeof(text) - 1, file);
	fclose(file);
	text[got] = 0;
	// pid (name) state ppid pgrp session ...: the name may hold spaces and parentheses, so start after the
	// last ')'.
	const char* after = strrchr(text, ')');
	int ppid = 0, group = -1, session = -1;
	char state = 0;
	if (!after || sscanf(after + 1, " %c %d %d %d", &state, &ppid, &group, &session) != 4)
		return -1;
	return session;
}

/** A number that follows name in a file of /proc (name: 123 kB); -1 when the file or the line is not there. */
long fieldOf(const std::string& path, const char* name)
{
	FILE* file = fopen(path.c_str(), "re");
	if (!file)
		return -1;
	const size_t length = strlen(name);
	char line[256];
	long value = -1;
	while (value < 0 && fgets(line, sizeof(line), file))
	{
		if (strncmp(line, name, length) == 0 && sscanf(line + length, " %ld", &value) != 1)
			value = -1;
	}
	fclose(file);
	return value;
}

/** The proportional set of a process in kB (resident pages, each shared one split among its sharers); 0 when it is gone. */
long proportionalOf(pid_t pid)
{
	const std::string folder = "/proc/" + std::to_string(pid);
	const long pss = fieldOf(folder + "/smaps_rollup", "Pss:");
	if (pss >= 0)
		return pss;
	// A kernel before 4.14 has no rollup: the process's own resident set, which counts shared pages whole.
	return std::max(0L, fieldOf(folder + "/status", "VmRSS:"));
}
} // namespace

GameProcess::GameProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	const std::string& log) :
	m_pid(-1), m_log(log), m_ending(EXITED), m_status(-1)
{
	std::vector<std::string> variables;
	for (const std::string& v : environment)
	{
		if (v.find('=') != std::string::npos)
			variables.push_back(v);
	}
	for (char** e = environ; *e; ++e)
	{
		bool replaced = false;
		for (const std::string& v : environment)
			replaced = replaced || nameOf(*e) == nameOf(v);
		if (!replaced)
			variables.push_back(*e);
	}
	std::vector<char*> args, envp;
	std::vector<std::string> argCopy = argv;
	for (std::string& a : argCopy)
		args.push_back(&a[0]);
	args.push_back(nullptr);
	for (std::string& v : variables)
		envp.push_back(&v[0]);
	envp.push_back(nullptr);

	const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (out < 0)
		return;
	const pid_t soak = getpid();
	m_pid = fork();
	if (m_pid == 0)
	{
		// A session of its own, which every process the game starts joins, the programs that lead process
		// groups of their own (and the toolkits' processes in those) too.
		setsid();
		// A soak that is killed leaves no game behind (what the game started is the game's to end).
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (getppid() != soak)
			_exit(127);
		dup2(out, STDOUT_FILENO);
		dup2(out, STDERR_FILENO);
		execve(args[0], args.data(), envp.data());
		_exit(127);
	}
	close(out);
	// Until the child has made its session, nothing of the game runs: there is nothing of it to see or end.
	if (m_pid > 0)
		m_ending = RUNNING;
}

GameProcess::~GameProcess()
{
	// What the game started and left behind (a dialog, a web view's helpers) goes with it.
	killAll();
}

GameProcess::Ending GameProcess::poll()
{
	if (m_ending != RUNNING)
		return m_ending;
	int status = 0;
	const pid_t ended = waitpid(m_pid, &status, WNOHANG);
	if (ended != m_pid)
		return RUNNING;
	if (WIFEXITED(status))
	{
		m_ending = EXITED;
		m_status = WEXITSTATUS(status);
	}
	else
	{
		m_ending = SIGNALLED;
		m_status = WTERMSIG(status);
	}
	return m_ending;
}

void GameProcess::killAll()
{
	if (m_pid <= 0)
		return;
	// The game leads its session and its own group; its programs lead groups of their own in the session.
	// While any process is left in it, the session keeps its number: no other process gets it.
	killpg(m_pid, SIGKILL);
	for (pid_t pid : processes())
		kill(pid, SIGKILL);
	if (m_ending == RUNNING)
	{
		// Unreaped, the game keeps its number; it may not have made its session yet.
		kill(m_pid, SIGKILL);
		int status = 0;
		waitpid(m_pid, &status, 0);
		m_ending = SIGNALLED;
		m_status = SIGKILL;
	}
}

bool GameProcess::owns(pid_t pid) const
{
	return m_pid > 0 && pid > 0 && (pid == m_pid || sessionOf(pid) == m_pid);
}

std::set<pid_t> GameProcess::processes() const
{
	std::set<pid_t> found;
	if (m_pid <= 0)
		return found;
	DIR* proc = opendir("/proc");
	if (!proc)
		return found;
	while (dirent* entry = readdir(proc))
	{
		char* end = nullptr;
		const long pid = strtol(entry->d_name, &end, 10);
		if (pid > 0 && end && *end == 0 && sessionOf(static_cast<pid_t>(pid)) == m_pid)
			found.insert(static_cast<pid_t>(pid));
	}
	closedir(proc);
	return found;
}

long GameProcess::memoryKB() const
{
	long sum = 0;
	for (pid_t pid : processes())
		sum += proportionalOf(pid);
	return sum;
}

std::vector<std::string> faultLines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
	{
		for (const char* mark : FAULT_MARKS)
		{
			if (line.find(mark) != std::string::npos)
			{
				lines.push_back(line);
				break;
			}
		}
	}
	return lines;
}

} // soak
