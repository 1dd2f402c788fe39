// Counting silently played buffers by the clock.
#include "audio/SilentAudioQueue.h"

namespace audio
{

namespace
{
const int64_t MICROS_PER_SECOND = 1000000;
} // namespace

SilentAudioQueue::SilentAudioQueue() :
	m_bufferBytes(1),
	m_bytesPerSecond(0),
	m_queued(0),
	m_unqueued(0)
{
}

void SilentAudioQueue::start(int count, int bufferBytes, int bytesPerSecond)
{
	m_playStart = Clock::now();
	m_bufferBytes = bufferBytes > 0 ? bufferBytes : 1;
	m_bytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : 0;
	m_queued = count;
	m_unqueued = 0;
}

int64_t SilentAudioQueue::played() const
{
	const int64_t micros =
		std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_playStart).count();
	const int64_t buffers = micros * m_bytesPerSecond / (m_bufferBytes * MICROS_PER_SECOND);
	return buffers < m_queued ? buffers : m_queued;
}

int SilentAudioQueue::processed() const
{
	return static_cast<int>(played() - m_unqueued);
}

void SilentAudioQueue::unqueue(int count)
{
	m_unqueued += count;
}

void SilentAudioQueue::queue(int count)
{
	if (played() >= m_queued)
	{
		// The queue ran dry: like a stopped source played again, start the clock with what is queued now.
		m_playStart = Clock::now();
		m_queued -= m_unqueued;
		m_unqueued = 0;
	}
	m_queued += count;
}

} // audio
