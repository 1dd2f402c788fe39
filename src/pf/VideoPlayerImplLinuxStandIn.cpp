// The video player's platform half on Linux: FFmpeg decodes, the game window shows, OpenAL sounds.
#include "pf/VideoPlayerImpl.h"

#include "pf/MainThreadQueue.h"
#include "pf/MoviePlayback.h"
#include "pf/ShellHooks.h"

#include <memory>

namespace pf
{

namespace
{
VideoPlayerImpl::PresentHook s_presentHook = nullptr;
} // namespace

void VideoPlayerImpl::play(const lang::String& path, VideoPlayerObserver* observer)
{
	// The movie owns the window from now on: no game frame may draw over it.
	ShellHooks::pause();
	std::shared_ptr<MoviePlayback> playback =
		std::make_shared<MoviePlayback>(std::string(path.c_str(), path.length()), observer);
	MainThreadQueue::addTicker([playback] { return playback->tick(); });
}

void VideoPlayerImpl::setPresentHook(PresentHook hook)
{
	s_presentHook = hook;
}

VideoPlayerImpl::PresentHook VideoPlayerImpl::presentHook()
{
	return s_presentHook;
}

} // pf
