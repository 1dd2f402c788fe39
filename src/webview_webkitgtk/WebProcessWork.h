// Whether the toolkit's web processes are at work: a page's loop spends processor time, a stopped process none.
#pragma once

#include <chrono>
#include <deque>

/**
 * Samples the processor time that the toolkit's web processes of this
 * process have used, and tells whether it moved within the last window. A
 * web process that leaves a look unanswered runs a script when it did, and
 * runs nothing at all (stopped, or blocked for good) when it did not.
 */
class WebProcessWork
{
public:
	explicit WebProcessWork(std::chrono::milliseconds window) : m_window(window) {}

	/** Takes a sample now; samples older than the window are dropped. */
	void sample();

	/** Whether the processor time moved within the window; true until two samples are there to tell. */
	bool atWork() const;

	/** Forgets every sample: the next look starts anew. */
	void clear() { m_samples.clear(); }

private:
	typedef std::chrono::steady_clock Clock;

	struct Sample
	{
		Clock::time_point at;
		long long ticks;
	};

	std::chrono::milliseconds m_window;
	std::deque<Sample> m_samples;
};
