// The account of a run printed when it ends: frames drawn, their rate, and what the application says.
#include "framework/RunSummary.h"

#include <cstdio>

namespace framework
{

void FrameRate::frameDrawn()
{
	m_last = Clock::now();
	if (m_frames++ == 0)
		m_first = m_last;
}

double FrameRate::perSecond() const
{
	const double seconds = std::chrono::duration<double>(m_last - m_first).count();
	return m_frames >= 2 && seconds > 0 ? double(m_frames - 1) / seconds : 0.0;
}

lang::String describeRunEnd(const FrameRate& rate, const lang::String& application)
{
	char text[96];
	snprintf(text, sizeof(text), "Run: %lld frames at %.1f frames a second", static_cast<long long>(rate.frames()),
		rate.perSecond());
	lang::String line(text);
	if (application.length() > 0)
		line += lang::String("; ") + application;
	return line;
}

} // framework
