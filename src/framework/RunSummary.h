// The account of a run printed when it ends: frames drawn, their rate, and what the application says.
#pragma once

#include "lang/String.h"

#include <chrono>
#include <cstdint>

namespace framework
{

/** Times the frames of a run: the rate is taken from the end of the first frame to the end of the last. */
class FrameRate
{
public:
	/** Called after each frame that ran. */
	void frameDrawn();

	int64_t frames() const { return m_frames; }
	/** Frames a second between the first frame and the last; 0 before two frames. */
	double perSecond() const;

private:
	typedef std::chrono::steady_clock Clock;
	int64_t m_frames = 0;
	Clock::time_point m_first;
	Clock::time_point m_last;
};

/**
 * "Run: N frames at R frames a second", then "; " and the application's own
 * account (App::describeRun) when it gives one.
 */
lang::String describeRunEnd(const FrameRate& rate, const lang::String& application);

} // framework
