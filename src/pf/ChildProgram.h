// Starts a program of the game's own in a process of its own, started clean, with a socket to it.
#pragma once

#include "lang/String.h"
#include "pf/ChildProgramReports.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pf
{

/**
 * A process of one of the game's own programs (a file of the modules folder,
 * pf/LoadableModule.h): what must not share the game's process (a toolkit
 * whose windows other programs may destroy, a box that waits for a button)
 * runs there. The game is multi-threaded, so the process is made by
 * posix_spawn: nothing of the game runs in it between fork and exec. It holds
 * standard input and output on /dev/null, standard error on /dev/null unless
 * the caller keeps it, and CHANNEL_FD, its end of a stream socket pair; no
 * other descriptor of the game. The answer comes back over the socket, so it
 * arrives whatever SIGCHLD's setting. Main thread only; a process let go of
 * in the sanitizer build is then waited for on a thread of its own
 * (pf/ChildProgramReaper.h).
 */
class ChildProgram
{
public:
	/** The child's end of the socket pair. */
	static constexpr int CHANNEL_FD = 3;

	enum class Output
	{
		DISCARD, // standard error goes to /dev/null: the program's libraries' lines never reach the game's
		KEEP     // standard error is the game's
	};

	/**
	 * Starts program (a name in the modules folder) with args (argv[1] on);
	 * null, with the reason in error, when the folder is not to be trusted or
	 * the program cannot be started.
	 */
	static std::unique_ptr<ChildProgram> start(
		const char* program, const std::vector<std::string>& args, Output output, lang::String* error);

	/**
	 * For the child, first thing in main: it ends when the game does (by
	 * SIGKILL, also when the game ended before this call), and so does every
	 * process it started, which share its process group; so also at SIGTERM.
	 * parent is the game's pid, passed to it on its command line.
	 */
	static void endWithParent(pid_t parent);

	/**
	 * For the child: reads a whole decimal number of its command line (the
	 * game's pid, a window's id) of at most most into value; false for
	 * anything else (a sign, blanks, other characters, a larger number).
	 */
	static bool readArgument(const char* text, unsigned long most, unsigned long* value);

	/**
	 * For the child, at the start of main: its socket to the game is closed
	 * on exec, so no program it or its libraries start holds a channel into
	 * the game, and the game sees the socket's end as soon as the child ends.
	 */
	static void closeChannelOnExec();

	/**
	 * For the child, first thing in main: in the sanitizer build, where
	 * PROGRAM_REPORTS_VARIABLE names a folder (the soak sets it), the
	 * sanitizers' reports go to a file of their own there, named after the
	 * program and its pid, whatever standard error is (the page's is
	 * discarded). Elsewhere it does nothing.
	 */
	static void sendSanitizerReportsToFolder();

	/** Whether this build checks leaks: the sanitizer build does. */
	static bool checksLeaks();

	/**
	 * For the child, where it exits: runs the sanitizer build's leak check
	 * now, once for the process (a call on another thread meanwhile waits
	 * for it, then checks nothing), leaving the process and its status as
	 * they were; _exit and a signal skip the sanitizer's own check at exit.
	 * Elsewhere it does nothing.
	 */
	static void checkLeaksNow();

	/** For the child: ends the process with status, its leaks checked first (checkLeaksNow). */
	[[noreturn]] static void exitChecked(int status);

	/** The game's end of the socket: non-blocking and closed on exec. */
	int channel() const { return m_channel; }

	pid_t pid() const { return m_pid; }

	/** True once the process has ended; never waits. */
	bool hasEnded();

	/** True once the process has ended, waiting for that up to ms milliseconds. */
	bool waitForEnd(int ms);

	/**
	 * How the ended process ended, in words ("exited with status 1", "was
	 * ended by signal 11 (Segmentation fault)"); empty while it runs or where
	 * the system reaped it (SIGCHLD ignored) and kept no word of it.
	 */
	std::string howItEnded() const;

	/** Whether the ended process exited by itself with status. */
	bool exitedWith(int status) const;

	/**
	 * Kills the process and what it started now, when it still runs, and
	 * reaps it: for a program that gave no answer, which can check nothing,
	 * so that letting go of it waits for nothing either.
	 */
	void killNow();

	/**
	 * Kills the process when it still runs, reaps it, and closes the socket.
	 * In the sanitizer build a process that still runs hears instead that
	 * its socket ended, and has a moment to end by itself, its leaks
	 * checked; it is waited for, then killed where it still runs and reaped,
	 * away from the caller, who never waits (pf/ChildProgramReaper.h).
	 * Whenever the game reaps the process, here or once it has ended, it
	 * kills the processes left in its process group first.
	 */
	~ChildProgram();

private:
	/** The socket of a process let go of, the reaper's now: it has heard the socket's end. */
	static constexpr int LET_GO = -1;

	ChildProgram(pid_t pid, int pidfd, int channel);

	/** Tells the running process that it was let go of, and hands it to the reaper to end and reap. */
	void letEndWithLeaksChecked();

	/**
	 * Reaps the ended process, waiting for its end unless options holds
	 * WNOHANG, and keeps how it ended; false while it runs.
	 */
	bool reap(int options);

	pid_t m_pid;
	/**
	 * The process's pidfd: signals reach it and no other process, even when
	 * it was reaped by the system. -1 where the system gives none (an old
	 * kernel, a sandbox): the child is then followed by its pid, which is
	 * the game's to reap while SIGCHLD keeps its default; where SIGCHLD is
	 * ignored, a child that ends between a look and the kill may leave its
	 * pid to another process.
	 */
	int m_pidfd;
	int m_channel;
	bool m_ended;
	/** The end's waitid code (CLD_EXITED, CLD_KILLED, CLD_DUMPED) and status; code 0 while unknown. */
	int m_endCode = 0;
	int m_endStatus = 0;

	ChildProgram(const ChildProgram&) = delete;
	ChildProgram& operator=(const ChildProgram&) = delete;
};

} // pf
