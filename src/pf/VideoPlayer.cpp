// Plays a movie file full screen over the game and tells an observer when it is over.
#include "pf/VideoPlayer.h"

#include "pf/VideoPlayerImpl.h"

namespace pf
{

VideoPlayer::VideoPlayer() : m_impl(new VideoPlayerImpl()) {}

VideoPlayer::~VideoPlayer() {}

bool VideoPlayer::play(const lang::String& path, VideoPlayerObserver* observer)
{
	m_impl->play(path, observer);
	return true;
}

} // pf
