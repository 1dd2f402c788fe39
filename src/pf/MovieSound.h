// The sound of one movie: an OpenAL device, context and source of its own, fed with decoded samples.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <AL/alc.h>

namespace pf
{

/**
 * Works without a device too (none present, none that opens, or none found
 * by the process's look for one, pf::ShellHooks): then the movie plays
 * silent and every call does nothing. Main thread only.
 */
class MovieSound
{
public:
	MovieSound(int rate, int channels);
	~MovieSound();
	MovieSound(const MovieSound&) = delete;
	MovieSound& operator=(const MovieSound&) = delete;

	bool audible() const { return m_source != 0; }

	/** Queues interleaved 16-bit samples and keeps the source playing. */
	void queue(const std::vector<int16_t>& samples);

	/** Whether everything queued has been played. */
	bool drained();

private:
	ALCdevice* m_device;
	ALCcontext* m_context;
	unsigned m_source;
	int m_rate;
	int m_channels;
	std::deque<unsigned> m_queued;
	std::vector<unsigned> m_free;

	/** Takes back the buffers the source has played. */
	void reclaim();
};

} // pf
