// The output's life: device and context, start with its first six buffers, stop, master volume, destruction.
#include "audio/AudioOutputImpl.h"

#include "audio/AudioSessionStandIn.h"
#include "audio/OpenALContextScope.h"
#include "audio/ScopedLock.h"
#include "audio/SoundDeviceProbe.h"
#include "lang/Exception.h"
#include "lang/Func1.h"

#include <atomic>
#include <cstdio>

namespace audio
{

namespace
{

const int BITS_PER_BYTE = 8;

/** Outputs running in the process; the audio session goes inactive when it returns to 0. */
std::atomic<int> s_runningOutputs(0);

/** Whether the process has said that it plays without sound: once is enough for every output. */
std::atomic<bool> s_saidNoDevice(false);

int nextPowerOfTwo(int n)
{
	int power = 1;
	while (power < n)
		power <<= 1;
	return power;
}

} // namespace

AudioOutputImpl::AudioOutputImpl(const AudioFormat& format) :
	m_format(format),
	m_device(nullptr),
	m_context(nullptr),
	m_buffers(),
	m_source(0),
	m_alFormat(AL_NONE),
	m_masterVolume(MASTER_VOLUME_UNSET),
	m_maxGain(1.0f),
	m_bufferBytes(0),
	m_running(false)
{
	checkAudioFormat(format, "AudioOutput");

	m_alFormat = alFormatFor(format);
	m_bufferBytes = bufferBytesFor(format);
	m_buffer.resize(m_bufferBytes, 0);
	try
	{
		m_opener = startThread(&AudioOutputImpl::openDevice);
	}
	catch (const lang::Exception&)
	{
		// No thread to be had: the device is opened here, as it is awaited anyway.
		openDevice();
	}
}

void AudioOutputImpl::openDevice()
{
	// Where the process found no device, no output tries again: each try would only fail the same way.
	if (SoundDeviceProbe::found())
	{
		m_device = alcOpenDevice(nullptr);
		if (m_device)
			m_context = alcCreateContext(m_device, nullptr);
	}
	// The game plays on, silently (the silent queue keeps the pace); the player learns why there is no sound.
	if (!m_context && !s_saidNoDevice.exchange(true))
		fputs("No sound device: playing without sound\n", stderr);
}

void AudioOutputImpl::awaitDevice()
{
	m_opener.release();
}

bool AudioOutputImpl::hasDevice()
{
	awaitDevice();
	return m_context != nullptr;
}

AudioOutputImpl::~AudioOutputImpl()
{
	awaitDevice();
	{
		ScopedLock lock(m_mutex);
		if (m_running)
			stopRunning();
	}
	if (m_context)
	{
		alcMakeContextCurrent(nullptr);
		alcDestroyContext(m_context);
	}
	if (m_device)
		alcCloseDevice(m_device);
}

int AudioOutputImpl::bufferBytesFor(const AudioFormat& format)
{
	const int frame = format.channels * (format.bitsPerSample / BITS_PER_BYTE);
	int size = frame * format.samplesPerSecond / MIN_BUFFERS_PER_SECOND;
	if (frame > 0 && size % frame != 0)
		size += frame - size % frame;
	return nextPowerOfTwo(size);
}

ALenum AudioOutputImpl::alFormatFor(const AudioFormat& format)
{
	if (format.channels == 1)
		return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
	return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

int AudioOutputImpl::getRunningCount()
{
	return s_runningOutputs.load();
}

bool AudioOutputImpl::start()
{
	ScopedLock lock(m_mutex);
	if (m_running)
		return true;
	awaitDevice();

	m_running = true;
	++s_runningOutputs;
	m_mixer.activate();

	AudioSession::initialize();
	const uint32_t category = AudioSession::CATEGORY_AMBIENT_SOUND;
	AudioSession::setProperty(AudioSession::PROPERTY_AUDIO_CATEGORY, sizeof(category), &category);
	AudioSession::setActive(true);

	try
	{
		if (m_context)
		{
			startSource();
		}
		else
		{
			if (m_masterVolume == MASTER_VOLUME_UNSET)
				m_masterVolume = m_maxGain;
			for (int i = 0; i < BUFFER_COUNT; ++i)
				mixBuffer();
			const int frame = m_format.channels * (m_format.bitsPerSample / BITS_PER_BYTE);
			m_silentQueue.start(BUFFER_COUNT, m_bufferBytes, frame * m_format.samplesPerSecond);
		}
		startStreamingThread();
	}
	catch (...)
	{
		// A start that cannot finish leaves the output stopped, not half running.
		stopRunning();
		throw;
	}
	return true;
}

void AudioOutputImpl::startSource()
{
	OpenALContextScope scope(m_context);
	alcMakeContextCurrent(m_context);
	alcProcessContext(m_context);

	alGenBuffers(BUFFER_COUNT, m_buffers);
	alGenSources(1, &m_source);

	ALfloat maxGain = m_maxGain;
	alGetSourcef(m_source, AL_MAX_GAIN, &maxGain);
	m_maxGain = maxGain;
	if (m_masterVolume == MASTER_VOLUME_UNSET)
		m_masterVolume = m_maxGain;

	alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
	alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
	alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
	alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
	alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
	alSourcef(m_source, AL_GAIN, m_masterVolume);

	for (int i = 0; i < BUFFER_COUNT; ++i)
	{
		mixBuffer();
		alBufferData(m_buffers[i], m_alFormat, m_buffer.m_a, m_bufferBytes, m_format.samplesPerSecond);
	}
	alSourceQueueBuffers(m_source, BUFFER_COUNT, m_buffers);
	alSourcePlay(m_source);
}

lang::Thread* AudioOutputImpl::startThread(void (AudioOutputImpl::*body)())
{
	lang::Func1<void, void (AudioOutputImpl::*)(), AudioOutputImpl*> call(body, this);
	return new lang::Thread(call, true);
}

void AudioOutputImpl::startStreamingThread()
{
	m_thread = startThread(&AudioOutputImpl::streamLoop);
	// Best effort: systems that refuse a higher priority leave the thread at its own.
	m_thread->setPriority(m_thread->getPriority() + STREAM_PRIORITY_RAISE);
}

void AudioOutputImpl::stop()
{
	ScopedLock lock(m_mutex);
	if (m_running)
		stopRunning();
}

void AudioOutputImpl::stopRunning()
{
	{
		// Under the period lock, so that the streaming thread is either before its test or already waiting.
		std::lock_guard<std::mutex> lock(m_periodMutex);
		m_running = false;
	}
	m_periodWake.notify_all();
	--s_runningOutputs;

	// Joins the streaming thread, which sees the flag within one period and never takes the output lock.
	m_thread.release();

	if (m_context)
		releaseSource();
	m_mixer.deactivate();
	if (m_context)
	{
		alcMakeContextCurrent(nullptr);
		alcSuspendContext(m_context);
	}
	if (s_runningOutputs.load() == 0)
		AudioSession::setActive(false);
}

void AudioOutputImpl::releaseSource()
{
	OpenALContextScope scope(m_context);
	alSourceStop(m_source);
	for (int poll = 0; poll < STOP_WAIT_POLLS; ++poll)
	{
		ALint state = AL_STOPPED;
		alGetSourcei(m_source, AL_SOURCE_STATE, &state);
		if (state != AL_PLAYING)
			break;
		lang::Thread::sleep(1);
	}
	alSourcei(m_source, AL_BUFFER, 0);
	alDeleteSources(1, &m_source);
	alDeleteBuffers(BUFFER_COUNT, m_buffers);
	m_source = 0;
	for (int i = 0; i < BUFFER_COUNT; ++i)
		m_buffers[i] = 0;
}

void AudioOutputImpl::setMasterVolume(float volume)
{
	m_masterVolume = volume;
	if (m_running && m_context)
	{
		OpenALContextScope scope(m_context);
		alSourcef(m_source, AL_GAIN, volume);
	}
}

} // audio
