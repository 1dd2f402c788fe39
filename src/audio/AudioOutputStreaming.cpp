// The output's streaming thread: every period, refill the played buffers from the mixer and keep the source playing.
#include "audio/AudioOutputImpl.h"

#include "audio/OpenALContextScope.h"

#include <chrono>

namespace audio
{

void AudioOutputImpl::mixBuffer()
{
	if (m_format.bitsPerSample == 8)
		m_mixer.mix8(m_format, m_buffer.m_a, m_bufferBytes);
	else
		m_mixer.mix16(m_format, m_buffer.m_a, m_bufferBytes);
}

void AudioOutputImpl::streamLoop()
{
	// This thread's own context, so that another output starting or stopping cannot take it away.
	OpenALContextScope scope(m_context);
	while (waitPeriod())
	{
		if (m_context)
			refillSource();
		else
			refillSilentQueue();
	}
}

bool AudioOutputImpl::waitPeriod()
{
	std::unique_lock<std::mutex> lock(m_periodMutex);
	m_periodWake.wait_for(lock, std::chrono::milliseconds(STREAM_PERIOD_MILLIS), [this] { return !m_running; });
	return m_running;
}

void AudioOutputImpl::refillSource()
{
	ALint processed = 0;
	alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
	if (processed < REFILL_MIN_BUFFERS)
		return;
	if (processed > BUFFER_COUNT)
		processed = BUFFER_COUNT;

	ALuint played[BUFFER_COUNT] = {};
	alSourceUnqueueBuffers(m_source, processed, played);
	for (int i = 0; i < processed; ++i)
	{
		mixBuffer();
		alBufferData(played[i], m_alFormat, m_buffer.m_a, m_bufferBytes, m_format.samplesPerSecond);
	}
	alSourceQueueBuffers(m_source, processed, played);

	// A queue that ran dry stopped the source; play on from the buffers just queued.
	ALint state = AL_PLAYING;
	alGetSourcei(m_source, AL_SOURCE_STATE, &state);
	if (state == AL_STOPPED)
		alSourcePlay(m_source);
}

void AudioOutputImpl::refillSilentQueue()
{
	const int processed = m_silentQueue.processed();
	if (processed < REFILL_MIN_BUFFERS)
		return;
	m_silentQueue.unqueue(processed);
	for (int i = 0; i < processed; ++i)
		mixBuffer();
	m_silentQueue.queue(processed);
}

} // audio
