// Plays a movie file full screen over the game and tells an observer when it is over.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class VideoPlayerImpl;

/** Told once, on the main thread between frames, that a playback is over. */
class VideoPlayerObserver
{
public:
	virtual void playEnded() = 0;
};

class VideoPlayer : public lang::Object
{
public:
	VideoPlayer();
	/** A playback already started goes on and still calls its observer. */
	~VideoPlayer() override;

	/**
	 * Starts full-screen playback of the file without controls and returns
	 * true at once. The movie ends at its end, when the player leaves it
	 * (Escape or a tap), or at once when the file cannot be played; then the
	 * observer, when not null, hears playEnded once.
	 */
	bool play(const lang::String& path, VideoPlayerObserver* observer);

private:
	lang::Ptr<VideoPlayerImpl> m_impl;
};

} // pf
