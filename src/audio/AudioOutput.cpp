// The public audio output, forwarding to its OpenAL implementation and mixer.
#include "audio/AudioOutput.h"

#include "audio/AudioOutputImpl.h"

namespace audio
{

// The implementation checks the format and throws lang::Exception for one it refuses.
AudioOutput::AudioOutput(const AudioFormat& format) :
	m_impl(new AudioOutputImpl(format))
{
}

AudioOutput::~AudioOutput()
{
}

bool AudioOutput::start()
{
	return m_impl->start();
}

void AudioOutput::stop()
{
	m_impl->stop();
}

bool AudioOutput::isRunning() const
{
	return m_impl->isRunning();
}

// Gives -1 unless the output runs, because the implementation activates the mixer only in start
// and deactivates it in stop. An index outside 0 to 7 throws only while the output runs.
int AudioOutput::play(AudioClip* clip, float volume, bool loop, int track)
{
	return m_impl->getMixer().play(clip, volume, loop, track);
}

// Stops only this clip's channels; the output keeps streaming.
void AudioOutput::stop(AudioClip* clip)
{
	m_impl->getMixer().stop(clip);
}

void AudioOutput::stopAll()
{
	m_impl->getMixer().stopAll();
}

bool AudioOutput::isPlaying(int channelId)
{
	return m_impl->getMixer().isPlaying(channelId);
}

bool AudioOutput::isPlaying(AudioClip* clip)
{
	return m_impl->getMixer().isPlaying(clip);
}

void AudioOutput::setChannelVolume(int channelId, float volume)
{
	m_impl->getMixer().setChannelVolume(channelId, volume);
}

// The mixer checks the index and throws lang::Exception outside 0 to 7.
float AudioOutput::getTrackVolume(int track) const
{
	return m_impl->getMixer().getTrackVolume(track);
}

void AudioOutput::setTrackVolume(float volume, int track)
{
	m_impl->getMixer().setTrackVolume(volume, track);
}

void AudioOutput::setTrackChannelLimit(int track, int limit)
{
	m_impl->getMixer().setTrackChannelLimit(track, limit);
}

float AudioOutput::getMasterVolume() const
{
	return m_impl->getMasterVolume();
}

// Applied to the source at once only while running with a device; otherwise it is kept for the
// next start.
void AudioOutput::setMasterVolume(float volume)
{
	m_impl->setMasterVolume(volume);
}

} // audio
