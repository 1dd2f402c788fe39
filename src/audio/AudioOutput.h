// The engine's one way to make sound: plays clips on the tracks of a software mixer through the platform's output.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

class AudioClip;
class AudioOutputImpl;

/**
 * Created with a PCM format, started and stopped with the application's
 * activity. Sounds start only while it runs; sounds playing when it stops
 * carry on from the same place when it starts again. All operations belong
 * to the main thread.
 */
class AudioOutput : public lang::Object
{
public:
	/** Throws lang::Exception for a format outside the accepted set. */
	explicit AudioOutput(const AudioFormat& format);
	~AudioOutput() override;

	AudioOutput(const AudioOutput&) = delete;
	AudioOutput& operator=(const AudioOutput&) = delete;

	/** Starts streaming; true, also when already running. */
	bool start();
	/** Stops streaming; nothing when not running. */
	void stop();
	bool isRunning() const;

	/** A channel id, or -1 when the output is not running or the track is full. */
	int play(AudioClip* clip, float volume, bool loop, int track);
	void stop(AudioClip* clip);
	void stopAll();
	bool isPlaying(int channelId);
	bool isPlaying(AudioClip* clip);
	void setChannelVolume(int channelId, float volume);

	float getTrackVolume(int track) const;
	void setTrackVolume(float volume, int track);
	void setTrackChannelLimit(int track, int limit);

	/** -1.0 until it is set or the output first starts. */
	float getMasterVolume() const;
	void setMasterVolume(float volume);

	AudioOutputImpl* getImpl() const { return m_impl; }

private:
	lang::Ptr<AudioOutputImpl> m_impl;
};

} // audio
