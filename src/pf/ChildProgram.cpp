// Starts a program of the game's own in a process of its own, started clean, with a socket to it.
#include "pf/ChildProgram.h"

#include "io/ErrorText.h"
#include "pf/ChildProgramReaper.h"
#include "pf/LoadableModule.h"
#include "pf/SpawnAttributes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Debian 12's C library declares the pidfd calls without C linkage.
extern "C"
{
#include <sys/pidfd.h>
}

extern char** environ;

namespace pf
{

namespace
{
const char* const NULL_DEVICE = "/dev/null";
/** How often waitForEnd looks at a child followed by its pid, which has no pidfd to wait on. */
const int PID_LOOK_MS = 5;

#ifndef P_PIDFD
const idtype_t P_PIDFD = static_cast<idtype_t>(3);
#endif

/** The child's descriptors: the socket at CHANNEL_FD, the standard ones on /dev/null, nothing else. */
class SpawnActions
{
public:
	SpawnActions(int channel, ChildProgram::Output output)
	{
		posix_spawn_file_actions_init(&m_actions);
		// The socket moves first: where the game's standard input was closed, it may be one of 0 to 2.
		m_failure = posix_spawn_file_actions_adddup2(&m_actions, channel, ChildProgram::CHANNEL_FD);
		open(STDIN_FILENO, O_RDONLY);
		open(STDOUT_FILENO, O_WRONLY);
		if (output == ChildProgram::Output::DISCARD)
			open(STDERR_FILENO, O_WRONLY);
		if (m_failure == 0)
			m_failure = posix_spawn_file_actions_addclosefrom_np(&m_actions, ChildProgram::CHANNEL_FD + 1);
	}

	~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }

	const posix_spawn_file_actions_t* get() const { return &m_actions; }
	int failure() const { return m_failure; }

private:
	void open(int fd, int flags)
	{
		if (m_failure == 0)
			m_failure = posix_spawn_file_actions_addopen(&m_actions, fd, NULL_DEVICE, flags, 0);
	}

	posix_spawn_file_actions_t m_actions;
	int m_failure;

	SpawnActions(const SpawnActions&) = delete;
	SpawnActions& operator=(const SpawnActions&) = delete;
};

lang::String failure(const std::string& path, int error)
{
	return ("The program " + path + " cannot be started: " + io::errorText(error).c_str()).c_str();
}
} // namespace

std::unique_ptr<ChildProgram> ChildProgram::start(
	const char* program, const std::vector<std::string>& args, Output output, lang::String* error)
{
	std::string folder, reason;
	if (!LoadableModule::folder(&folder, &reason))
	{
		*error = (std::string("The program ") + program + " cannot be started: " + reason).c_str();
		return nullptr;
	}
	const std::string path = folder + "/" + program;
	int ends[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
	{
		*error = failure(path, io::failureErrno());
		return nullptr;
	}
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(path.c_str()));
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);

	pid_t pid = -1;
	const SpawnActions actions(ends[1], output);
	// The child leads a process group of its own, which the processes it starts (a toolkit's helpers)
	// join: they end with it (endWithParent, reap).
	SpawnAttributes attributes;
	attributes.leadOwnGroup();
	int spawned = actions.failure();
	if (spawned == 0)
		spawned = posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), environ);
	close(ends[1]);
	if (spawned != 0)
	{
		close(ends[0]);
		*error = failure(path, spawned);
		return nullptr;
	}
	fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
	// Where SIGCHLD is ignored the system reaps the child itself and may give its pid to another process
	// at once; the pidfd names this process and no other. Where the system gives none (an old kernel, a
	// sandbox, a child already reaped), the child is followed by its pid.
	const int pidfd = pidfd_open(pid, 0);
	return std::unique_ptr<ChildProgram>(new ChildProgram(pid, pidfd, ends[0]));
}

ChildProgram::ChildProgram(pid_t pid, int pidfd, int channel)
	: m_pid(pid), m_pidfd(pidfd), m_channel(channel), m_ended(false)
{
}

bool ChildProgram::reap(int options)
{
	const idtype_t type = m_pidfd >= 0 ? P_PIDFD : P_PID;
	const id_t id = static_cast<id_t>(m_pidfd >= 0 ? m_pidfd : m_pid);
	siginfo_t info;
	info.si_pid = 0;
	int waited;
	// Looked at first and left unreaped, so that the group still has its number when it is ended.
	while ((waited = waitid(type, id, &info, WEXITED | WNOWAIT | options)) != 0 && errno == EINTR)
	{
	}
	// Where SIGCHLD is ignored the system reaped it: no such child (ECHILD), and no word of how it ended.
	if (waited != 0)
		return true;
	if (info.si_pid == 0)
		return false;
	// What the program started goes with it: a toolkit's process may outlive its parent by seconds, a stuck
	// one at full processor.
	kill(-m_pid, SIGKILL);
	while (waitid(type, id, &info, WEXITED) != 0 && errno == EINTR)
	{
	}
	m_endCode = info.si_code;
	m_endStatus = info.si_status;
	return true;
}

bool ChildProgram::hasEnded()
{
	if (m_ended)
		return true;
	if (m_pidfd >= 0)
	{
		// Readable once the process has ended; then it is reaped where the system left that to the game.
		pollfd exited = {m_pidfd, POLLIN, 0};
		if (poll(&exited, 1, 0) != 1)
			return false;
		reap(WNOHANG);
		m_ended = true;
	}
	else
		m_ended = reap(WNOHANG);
	return m_ended;
}

bool ChildProgram::waitForEnd(int ms)
{
	if (m_ended)
		return true;
	if (m_pidfd >= 0)
	{
		pollfd exited = {m_pidfd, POLLIN, 0};
		while (poll(&exited, 1, ms) < 0 && errno == EINTR)
		{
		}
		return hasEnded();
	}
	// Nothing to wait on for a child followed by its pid: it is looked at now and then until the time is up.
	const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (!hasEnded() && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(std::chrono::milliseconds(PID_LOOK_MS));
	return hasEnded();
}

std::string ChildProgram::howItEnded() const
{
	if (m_endCode == CLD_EXITED)
		return "exited with status " + std::to_string(m_endStatus);
	if (m_endCode == CLD_KILLED || m_endCode == CLD_DUMPED)
		return "was ended by signal " + std::to_string(m_endStatus) + " (" + strsignal(m_endStatus) + ")";
	return std::string();
}

bool ChildProgram::exitedWith(int status) const
{
	return m_endCode == CLD_EXITED && m_endStatus == status;
}

void ChildProgram::killNow()
{
	if (hasEnded())
		return;
	// Unreaped, the child keeps its group's number: the kill reaches its group and nothing else.
	kill(-m_pid, SIGKILL);
	if (m_pidfd >= 0)
		pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
	reap(0);
	m_ended = true;
}

void ChildProgram::letEndWithLeaksChecked()
{
	// The socket's end tells the child; the process and its pidfd are the reaper's from here on.
	shutdown(m_channel, SHUT_RDWR);
	ChildProgramReaper::reapWhenEnded(std::unique_ptr<ChildProgram>(new ChildProgram(m_pid, m_pidfd, LET_GO)));
	m_pidfd = -1;
}

ChildProgram::~ChildProgram()
{
	// In the sanitizer build a child that still runs may end by itself, its leaks checked, which a kill would
	// skip: the reaper waits for that, the caller never does.
	if (m_channel != LET_GO && checksLeaks() && !hasEnded())
		letEndWithLeaksChecked();
	else
		killNow();
	if (m_pidfd >= 0)
		close(m_pidfd);
	if (m_channel != LET_GO)
		close(m_channel);
}

} // pf
