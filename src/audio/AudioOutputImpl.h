// The OpenAL audio output: a software mixer streamed into one source by a thread of its own.
#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioMixer.h"
#include "audio/RelaxedAtomic.h"
#include "audio/SilentAudioQueue.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <mutex>

namespace audio
{

/**
 * Plays the mix of its mixer through one OpenAL source fed with six queued
 * buffers. While running, a streaming thread wakes every 10 ms and, when at
 * least two buffers have been played, mixes them anew and queues them again.
 *
 * The output lock (recursive) serialises start, stop and destruction; it is
 * taken before the mixer's when both are held, and the streaming thread
 * never takes it. A stop wakes the streaming thread from its wait between
 * periods, so that stopping (and leaving the game) waits for no period. The device and context live as long as the output; the
 * source, buffers and thread only while it runs. Where no device or context
 * can be had, a silent queue consumes the mix at the same pace instead.
 *
 * Opening the device and making its context take a good share of the game's
 * start-up (the context clears room for all its voices up front), so an opener
 * thread does both while the caller goes on loading; everything that uses the
 * device or the context waits for the opener first.
 */
class AudioOutputImpl : public lang::Object
{
public:
	static constexpr int BUFFER_COUNT = 6;
	static constexpr int STREAM_PERIOD_MILLIS = 10;
	/** Played buffers the streaming loop waits for before it refills. */
	static constexpr int REFILL_MIN_BUFFERS = 2;
	/** Priority of the streaming thread above the one it was created with. */
	static constexpr int STREAM_PRIORITY_RAISE = 5;
	/** Buffers hold at least 1/40 s (25 ms) of sound. */
	static constexpr int MIN_BUFFERS_PER_SECOND = 40;
	/** Polls of the source's state while waiting for it to stop, one millisecond apart. */
	static constexpr int STOP_WAIT_POLLS = 100;
	/** The master volume before it is set or the output first starts. */
	static constexpr float MASTER_VOLUME_UNSET = -1.0f;

	/** Checks the format (before any OpenAL object exists), then opens the default device and a context (see above). */
	explicit AudioOutputImpl(const AudioFormat& format);
	~AudioOutputImpl() override;

	AudioOutputImpl(const AudioOutputImpl&) = delete;
	AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;

	/** Starts streaming; true, also when already running. */
	bool start();
	/** Stops streaming; nothing when not running. */
	void stop();
	bool isRunning() const { return m_running; }

	AudioMixer& getMixer() { return m_mixer; }

	float getMasterVolume() const { return m_masterVolume; }
	/** Stores the volume; while running it is also the source's gain at once (not clamped). */
	void setMasterVolume(float volume);

	const AudioFormat& getFormat() const { return m_format; }
	int getBufferBytes() const { return m_bufferBytes; }
	/** Whether the mix goes to a device; false when the silent queue stands in. */
	bool hasDevice();

	/** Bytes per streamed buffer: 25 ms of sound, raised to whole frames, then to a power of two. */
	static int bufferBytesFor(const AudioFormat& format);

	/** AL_FORMAT_MONO8/16 or AL_FORMAT_STEREO8/16 by channels and bits. */
	static ALenum alFormatFor(const AudioFormat& format);

	/** Outputs running in the process. */
	static int getRunningCount();

private:
	AudioFormat m_format;
	AudioMixer m_mixer;
	lang::Ptr<lang::Thread> m_thread;
	/** Opens m_device and m_context; null once joined. */
	lang::Ptr<lang::Thread> m_opener;
	lang::Mutex m_mutex;
	ALCdevice* m_device;
	ALCcontext* m_context;
	ALuint m_buffers[BUFFER_COUNT];
	ALuint m_source;
	ALenum m_alFormat;
	float m_masterVolume;
	float m_maxGain;
	int m_bufferBytes;
	lang::Array<char> m_buffer;
	/** Written under the output lock; the streaming thread's only stop signal. */
	RelaxedAtomic<bool> m_running;
	/** The streaming thread waits here between periods; a stop wakes it. */
	std::mutex m_periodMutex;
	std::condition_variable m_periodWake;
	SilentAudioQueue m_silentQueue;

	/** The opener's body: the default device, then a context with no attributes on it; neither where the process's probe found no device. */
	void openDevice();
	/** Joins the opener: m_device and m_context hold their final values afterwards. */
	void awaitDevice();
	void startSource();
	/** A joinable thread that runs the given method of this output; throws as lang::Thread does. */
	lang::Thread* startThread(void (AudioOutputImpl::*body)());
	void startStreamingThread();
	/** The stop steps; the caller holds the output lock and the output runs. */
	void stopRunning();
	void releaseSource();
	/** One mixing pass of the output's sample width into m_buffer. */
	void mixBuffer();
	void streamLoop();
	/** One period, or less when a stop comes first; false once stopped. */
	bool waitPeriod();
	void refillSource();
	void refillSilentQueue();
};

} // audio
