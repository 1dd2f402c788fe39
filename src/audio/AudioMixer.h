// The software mixer: channels of clips on eight tracks, summed into one PCM stream in the output's format.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioFormat.h"
#include "audio/RelaxedAtomic.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

/**
 * Mixes every playing sound (a channel) into one buffer at a time.
 *
 * Two threads meet here. The main thread starts, stops and queries channels
 * and sets volumes and limits; the output's streaming thread runs the mixing
 * passes, each beginning with update(). m_mutex guards both channel lists'
 * structure and the main thread's writes of a channel's volume and stopped
 * flag. Only update() reshapes m_playingChannels, so the mixing walk reads it
 * without the lock; the fields it shares with the main thread are atomics.
 * The lock is never held while a clip is read.
 */
class AudioMixer : public lang::Object
{
public:
	static constexpr int TRACK_COUNT = 8;
	/** Fixed-point unity gain of the 16-bit pass (12 fractional bits) and of the 8-bit pass (8 bits). */
	static constexpr int UNITY_GAIN_16 = 4096;
	static constexpr int GAIN_SHIFT_16 = 12;
	static constexpr int UNITY_GAIN_8 = 256;
	static constexpr int GAIN_SHIFT_8 = 8;
	/** Highest fixed-point gain: any 16-bit sample times it still fits an int. */
	static constexpr int MAX_GAIN = 65535;

	/** One playing sound; copied by value between the lists. */
	struct Channel
	{
		lang::Ptr<AudioClip> clip;
		lang::Ptr<AudioClipCursor> cursor;
		/** 1.0 is full scale; not limited to 0 to 1. */
		RelaxedAtomic<float> volume;
		int id;
		int track;
		bool loop;
		/** Only ever set; a stopped channel is no longer mixed and is dropped at the next update. */
		RelaxedAtomic<bool> stopped;

		Channel() : volume(0.0f), id(-1), track(0), loop(false), stopped(false) {}
	};

	AudioMixer();
	~AudioMixer() override;

	AudioMixer(const AudioMixer&) = delete;
	AudioMixer& operator=(const AudioMixer&) = delete;

	/** While inactive no channel can be started; the lists, volumes and limits stay. */
	void activate() { m_active = true; }
	void deactivate() { m_active = false; }

	/** Starts a channel and returns its id; -1 while inactive or when the track is full. */
	int play(AudioClip* clip, float volume, bool loop, int track);

	/** Channels of both lists on the track that are not stopped. */
	int countPlaying(int track);

	/** Moves new channels into the playing list and drops the stopped ones. */
	void update();

	void setChannelVolume(int id, float volume);
	void stop(AudioClip* clip);
	void stopAll();
	bool isPlaying(int id);
	bool isPlaying(AudioClip* clip);

	float getTrackVolume(int track) const;
	/** Stores the volume clamped to 0 to 1; a value that is not a number gives 0. */
	void setTrackVolume(float volume, int track);
	/** -1: no limit; 0: no new channel on the track. */
	void setTrackChannelLimit(int track, int limit);

	/** Fills out with bytes bytes of 16-bit samples in format's channel layout. */
	void mix16(const AudioFormat& format, void* out, int bytes);
	/** Fills out with bytes bytes of unsigned 8-bit samples; format is not used. */
	void mix8(const AudioFormat& format, void* out, int bytes);

private:
	lang::Mutex m_mutex;
	RelaxedAtomic<float> m_trackVolume[TRACK_COUNT];
	int m_trackChannelLimit[TRACK_COUNT];
	lang::Array<char> m_mixBuffer;
	lang::Array<int> m_accumulator;
	lang::Array<Channel> m_playingChannels;
	lang::Array<Channel> m_newChannels;
	int m_nextChannelId;
	RelaxedAtomic<bool> m_active;

	/** Sizes both work buffers for a pass and clears the first sums entries of the accumulator. */
	void preparePass(int bytes, int sums);
	/** The channel read; a read error stops this channel only and delivers nothing. */
	int readChannelShare(Channel& channel, int bytes);
};

/** Throws lang::Exception naming the index when track is outside 0 to 7. */
void checkTrackIndex(int track);

} // audio
