// The sound of one movie: an OpenAL device, context and source of its own, fed with decoded samples.
#include "pf/MovieSound.h"

#include "pf/ShellHooks.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace pf
{

namespace
{
typedef ALCboolean (*SetThreadContext)(ALCcontext* context);
typedef ALCcontext* (*GetThreadContext)();

/**
 * Makes the movie's context current for the calling thread for one block,
 * without taking the process-wide context from the game's own audio output
 * (which switches per thread the same way); the process-wide switch where
 * per-thread contexts are missing.
 */
class ContextScope
{
public:
	explicit ContextScope(ALCcontext* context) : m_context(context), m_previous(nullptr), m_set(nullptr), m_get(nullptr)
	{
		if (!m_context)
			return;
		if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE)
		{
			m_set = reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
			m_get = reinterpret_cast<GetThreadContext>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
		}
		if (m_set && m_get)
		{
			m_previous = m_get();
			m_set(m_context);
		}
		else
		{
			m_set = nullptr;
			m_previous = alcGetCurrentContext();
			alcMakeContextCurrent(m_context);
		}
	}
	~ContextScope()
	{
		if (!m_context)
			return;
		if (m_set)
			m_set(m_previous);
		else
			alcMakeContextCurrent(m_previous);
	}

private:
	ALCcontext* m_context;
	ALCcontext* m_previous;
	SetThreadContext m_set;
	GetThreadContext m_get;
};
} // namespace

MovieSound::MovieSound(int rate, int channels) :
	m_device(nullptr), m_context(nullptr), m_source(0), m_rate(rate), m_channels(channels)
{
	if (rate <= 0 || (channels != 1 && channels != 2))
		return;
	// The game looked for a device once as it started; where there was none, trying again only fails again.
	if (!ShellHooks::hasSoundDevice())
		return;
	m_device = alcOpenDevice(nullptr);
	if (!m_device)
		return;
	m_context = alcCreateContext(m_device, nullptr);
	if (!m_context)
		return;
	ContextScope scope(m_context);
	alGetError();
	ALuint source = 0;
	alGenSources(1, &source);
	if (alGetError() == AL_NO_ERROR)
		m_source = source;
}

MovieSound::~MovieSound()
{
	{
		ContextScope scope(m_context);
		if (m_source)
		{
			ALuint source = m_source;
			alSourceStop(source);
			alSourcei(source, AL_BUFFER, 0);
			alDeleteSources(1, &source);
		}
		m_free.insert(m_free.end(), m_queued.begin(), m_queued.end());
		for (unsigned id : m_free)
		{
			ALuint buffer = id;
			alDeleteBuffers(1, &buffer);
		}
	}
	if (m_context)
		alcDestroyContext(m_context);
	if (m_device)
		alcCloseDevice(m_device);
}

void MovieSound::reclaim()
{
	ALint processed = 0;
	alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
	while (processed-- > 0 && !m_queued.empty())
	{
		ALuint id = m_queued.front();
		alSourceUnqueueBuffers(m_source, 1, &id);
		m_queued.pop_front();
		m_free.push_back(id);
	}
}

void MovieSound::queue(const std::vector<int16_t>& samples)
{
	if (!m_source || samples.empty())
		return;
	ContextScope scope(m_context);
	reclaim();
	ALuint id;
	if (!m_free.empty())
	{
		id = m_free.back();
		m_free.pop_back();
	}
	else
	{
		alGetError();
		alGenBuffers(1, &id);
		if (alGetError() != AL_NO_ERROR)
			return;
	}
	const ALenum format = m_channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
	alBufferData(id, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), m_rate);
	alSourceQueueBuffers(m_source, 1, &id);
	m_queued.push_back(id);
	// A source that ran dry stops; more sound starts it again.
	ALint state = 0;
	alGetSourcei(m_source, AL_SOURCE_STATE, &state);
	if (state != AL_PLAYING)
		alSourcePlay(m_source);
}

bool MovieSound::drained()
{
	if (!m_source)
		return true;
	ContextScope scope(m_context);
	reclaim();
	if (m_queued.empty())
		return true;
	ALint state = 0;
	alGetSourcei(m_source, AL_SOURCE_STATE, &state);
	if (state != AL_PLAYING)
		alSourcePlay(m_source);
	return false;
}

} // pf
