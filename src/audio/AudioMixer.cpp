// Starting, stopping and finding channels, track volumes and limits, and the update between passes.
#include "audio/AudioMixer.h"

#include "audio/ScopedLock.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace audio
{

namespace
{
// As unsigned, -1 becomes the largest value, so the count comparison in play never refuses a
// channel on a track with this limit.
const int NO_LIMIT = -1;
const float FULL_VOLUME = 1.0f;
} // namespace

// Throws through lang::throwError for any index outside 0 to TRACK_COUNT - 1; for example, track 8
// gives "Track 8 out of bounds! Range [0-7]".
void checkTrackIndex(int track)
{
	if (track < 0 || track >= AudioMixer::TRACK_COUNT)
		lang::throwError(lang::Exception(lang::Format("Track {0} out of bounds! Range [0-{1}]", track, AudioMixer::TRACK_COUNT - 1)));
}

// Every track starts at full volume with no channel limit, and the mixer stays inactive until
// activate().
AudioMixer::AudioMixer() :
	m_nextChannelId(0),
	m_active(false)
{
	for (int i = 0; i < TRACK_COUNT; ++i)
	{
		m_trackVolume[i] = FULL_VOLUME;
		m_trackChannelLimit[i] = NO_LIMIT;
	}
}

AudioMixer::~AudioMixer()
{
	ScopedLock lock(m_mutex);
	m_active = false;
}

int AudioMixer::play(AudioClip* clip, float volume, bool loop, int track)
{
	// While inactive, play returns -1 before it counts anything. Any negative limit never refuses,
	// and 0 refuses every new channel. With limit 2 and two unstopped channels on the track, 2 >=
	// 2 refuses.
	if (!m_active)
		return -1;
	// Compared as unsigned so that the limit -1 never refuses.
	if (static_cast<unsigned>(countPlaying(track)) >= static_cast<unsigned>(m_trackChannelLimit[track]))
		return -1;

	Channel channel;
	channel.clip = clip;
	channel.cursor = new AudioClipCursor;
	channel.volume = volume;
	channel.id = m_nextChannelId++;
	channel.track = track;
	channel.loop = loop;
	channel.stopped = false;

	// The channel joins m_newChannels rather than the playing list, because only update() reshapes
	// m_playingChannels. It is mixed from the next pass on.
	ScopedLock lock(m_mutex);
	m_newChannels.add(channel);
	return channel.id;
}

// Counts queued channels as well, so several plays before the next update cannot exceed the limit.
int AudioMixer::countPlaying(int track)
{
	checkTrackIndex(track);
	ScopedLock lock(m_mutex);
	int count = 0;
	for (int i = 0; i < m_playingChannels.size(); ++i)
	{
		if (m_playingChannels[i].track == track && !m_playingChannels[i].stopped)
			++count;
	}
	for (int i = 0; i < m_newChannels.size(); ++i)
	{
		if (m_newChannels[i].track == track && !m_newChannels[i].stopped)
			++count;
	}
	return count;
}

// Stopped channels are removed from the back, so a removal shifts no entry still to be visited. A
// channel stopped before it was moved is dropped in the same update.
void AudioMixer::update()
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_newChannels.size(); ++i)
		m_playingChannels.add(m_newChannels[i]);
	for (int i = m_playingChannels.size() - 1; i >= 0; --i)
	{
		if (m_playingChannels[i].stopped)
			m_playingChannels.remove(i);
	}
	m_newChannels.resize(0);
}

// Searches both lists. An unknown id changes nothing, and the volume is stored unclamped.
void AudioMixer::setChannelVolume(int id, float volume)
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_playingChannels.size(); ++i)
	{
		if (m_playingChannels[i].id == id)
			m_playingChannels[i].volume = volume;
	}
	for (int i = 0; i < m_newChannels.size(); ++i)
	{
		if (m_newChannels[i].id == id)
			m_newChannels[i].volume = volume;
	}
}

// Only marks the channels; the next update removes them.
void AudioMixer::stop(AudioClip* clip)
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_playingChannels.size(); ++i)
	{
		if (m_playingChannels[i].clip == clip)
			m_playingChannels[i].stopped = true;
	}
	for (int i = 0; i < m_newChannels.size(); ++i)
	{
		if (m_newChannels[i].clip == clip)
			m_newChannels[i].stopped = true;
	}
}

void AudioMixer::stopAll()
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_playingChannels.size(); ++i)
		m_playingChannels[i].stopped = true;
	for (int i = 0; i < m_newChannels.size(); ++i)
		m_newChannels[i].stopped = true;
}

bool AudioMixer::isPlaying(int id)
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_playingChannels.size(); ++i)
	{
		if (m_playingChannels[i].id == id && !m_playingChannels[i].stopped)
			return true;
	}
	for (int i = 0; i < m_newChannels.size(); ++i)
	{
		if (m_newChannels[i].id == id && !m_newChannels[i].stopped)
			return true;
	}
	return false;
}

bool AudioMixer::isPlaying(AudioClip* clip)
{
	ScopedLock lock(m_mutex);
	for (int i = 0; i < m_playingChannels.size(); ++i)
	{
		if (m_playingChannels[i].clip == clip && !m_playingChannels[i].stopped)
			return true;
	}
	for (int i = 0; i < m_newChannels.size(); ++i)
	{
		if (m_newChannels[i].clip == clip && !m_newChannels[i].stopped)
			return true;
	}
	return false;
}

// Reads without the lock, because the track volumes are atomics.
float AudioMixer::getTrackVolume(int track) const
{
	checkTrackIndex(track);
	return m_trackVolume[track];
}

// Comparisons with a value that is not a number are false, so it stays 0. For example, 1.5 gives
// 1.0, 0.3 stays 0.3 and -2 gives 0.
void AudioMixer::setTrackVolume(float volume, int track)
{
	checkTrackIndex(track);
	float stored = 0.0f;  // below 0 and not a number
	if (volume > FULL_VOLUME)
		stored = FULL_VOLUME;
	else if (volume > 0.0f)
		stored = volume;
	m_trackVolume[track] = stored;
}

// Stored without the lock; play reads it on the main thread.
void AudioMixer::setTrackChannelLimit(int track, int limit)
{
	checkTrackIndex(track);
	m_trackChannelLimit[track] = limit;
}

} // audio
