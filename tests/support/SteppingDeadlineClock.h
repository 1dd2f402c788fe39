// A clock the tests hold for the sandbox's deadlines: it moves by a set step at each look, and when told.
#pragma once

#include "lua/BareInterpreter.h"

#include <atomic>
#include <chrono>

namespace testsupport
{

/**
 * While it lives, the bare interpreters made read this clock for their
 * deadlines. Each look moves it on by its step, so a deadline falls after
 * the same number of looks, the same work, however busy the machine; with a
 * step of 0 it stands still and no deadline passes unless advance moves it.
 * One at a time; any thread may read it.
 */
class SteppingDeadlineClock
{
public:
	typedef std::chrono::steady_clock::duration Duration;

	explicit SteppingDeadlineClock(Duration step)
	{
		s_step = step.count();
		s_elapsed = 0;
		lua::BareInterpreter::setClock(look);
	}
	~SteppingDeadlineClock() { lua::BareInterpreter::setClock(nullptr); }

	SteppingDeadlineClock(const SteppingDeadlineClock&) = delete;
	SteppingDeadlineClock& operator=(const SteppingDeadlineClock&) = delete;

	/** The move of each look from now on. */
	void setStep(Duration step) { s_step = step.count(); }
	/** Moves the clock on at once, as time passing between two uses of an interpreter. */
	void advance(Duration span) { s_elapsed += span.count(); }
	/** How far the clock has moved since it was made, in milliseconds. */
	double elapsedMillis() const { return millis(Duration(s_elapsed.load())); }
	/**
	 * The most elapsedMillis may show once a run or walk whose deadline was
	 * set at the clock's first look has stopped at its first looks past it.
	 */
	double latestStopMillis(Duration deadline) const
	{
		return millis(deadline + STOP_LOOKS * Duration(s_step.load()));
	}

private:
	/**
	 * Looks past a deadline that a stop may take: the one that stops the
	 * text or the walk, and those of the error's own allocations.
	 */
	static constexpr int STOP_LOOKS = 8;

	static inline std::atomic<Duration::rep> s_step{0};
	static inline std::atomic<Duration::rep> s_elapsed{0};

	static double millis(Duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

	static lua::BareInterpreter::TimePoint look()
	{
		return lua::BareInterpreter::TimePoint(Duration(s_elapsed += s_step));
	}
};

} // namespace testsupport
