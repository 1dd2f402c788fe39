// Platform callbacks wait here until the shell runs them on the main thread, between frames.
#pragma once

#include <functional>

namespace pf
{

/**
 * One process-wide queue. Any thread may post; only the main thread runs the
 * tasks, and only between frames (the shell's loop calls runPending). So a
 * callback never runs inside the request that caused it, nor on a timer or
 * worker thread.
 */
class MainThreadQueue
{
public:
	typedef std::function<void()> Task;

	/** Adds a task and wakes the main loop. Safe from any thread. */
	static void post(Task task);

	/**
	 * Runs the tasks posted before this call, in order, on the calling (main)
	 * thread; tasks they post wait for the next call. Returns how many ran.
	 * A task that throws is reported and dropped; the others still run.
	 */
	static int runPending();

	/** Number of tasks waiting. */
	static int pending();

	/** Drops every waiting task unrun and every ticker (tear-down, tests). */
	static void clear();

	/**
	 * Adds a ticker: called on the main thread once per pass of the shell's
	 * loop (about once a frame, also while the frame pump is paused) until it
	 * returns false. Services that run on their own between frames use it
	 * (movie playback, reading the web pages' processes). Main thread only.
	 */
	static void addTicker(std::function<bool()> ticker);

	/** Runs every ticker once (the shell's loop); drops those that return false. Main thread only. */
	static void tick();

	/** Number of live tickers (the shell does not sleep long while any runs). */
	static int tickers();

	/** Called after each post, from the posting thread: the shell wakes its event loop with it. */
	static void setWakeUp(void (*wakeUp)());
};

} // pf
