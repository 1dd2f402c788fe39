// Where the mix goes when no sound device or context could be had: a buffer queue played silently at real-time pace.
#pragma once

#include <chrono>
#include <cstdint>

namespace audio
{

/**
 * Stands in for the OpenAL source of an output that has no device or no
 * context. It plays nothing, but it counts its queued buffers as played at
 * the pace the format would play them, so the streaming loop keeps mixing
 * in real time: sounds advance, end and free their channels as they would
 * with a device. Like a source whose queue runs dry, it starts over from
 * the buffers queued next. Used by one thread at a time.
 */
class SilentAudioQueue
{
public:
	SilentAudioQueue();

	/** Starts playing count buffers of bufferBytes bytes each, consumed at bytesPerSecond. */
	void start(int count, int bufferBytes, int bytesPerSecond);

	/** Buffers played and not yet taken back. */
	int processed() const;

	/** Takes back count played buffers. */
	void unqueue(int count);

	/** Appends count buffers; when everything queued had already played, playing starts over now. */
	void queue(int count);

private:
	typedef std::chrono::steady_clock Clock;

	Clock::time_point m_playStart;
	int64_t m_bufferBytes;
	int64_t m_bytesPerSecond;
	/** Buffers queued and taken back since playing last started. */
	int64_t m_queued;
	int64_t m_unqueued;

	/** Buffers whose play time has passed since playing last started, at most all queued. */
	int64_t played() const;
};

} // audio
