// One run of the game under the soak: started in a session of its own, its output in a log file.
#pragma once

#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace soak
{

class GameProcess
{
public:
	/** How it ended. */
	enum Ending
	{
		RUNNING,
		EXITED,    // status() holds the exit status
		SIGNALLED, // status() holds the signal
	};

	/**
	 * Starts argv[0] with the arguments, the soak's environment changed by the variables given ("NAME=value"
	 * sets one, "NAME" removes it), and standard output and error in the log file; poll() says whether it
	 * runs.
	 */
	GameProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
		const std::string& log);
	/** Ends what is left of the session. */
	~GameProcess();
	GameProcess(const GameProcess&) = delete;
	GameProcess& operator=(const GameProcess&) = delete;

	pid_t pid() const { return m_pid; }
	const std::string& log() const { return m_log; }
	/** Looks whether the game ended; RUNNING while it runs. */
	Ending poll();
	int status() const { return m_status; }

	/** Kills the whole session (the game and what it started) and waits for the game when it still ran. */
	void killAll();

	/** Whether the process is one of the session's. */
	bool owns(pid_t pid) const;
	/** The processes of the session (the game and what it started), by id; empty once none is left. */
	std::set<pid_t> processes() const;

	/**
	 * The session's memory in kB: the sum of each process's proportional set (Pss), so that a page a forked
	 * child shares with the game counts once, split between them; 0 once none is left.
	 */
	long memoryKB() const;

private:
	pid_t m_pid;
	std::string m_log;
	Ending m_ending;
	int m_status;
};

/** The lines of text that tell of a sanitizer's report (but a leak's) or an X error that ended a process. */
std::vector<std::string> faultLines(const std::string& text);

} // soak
