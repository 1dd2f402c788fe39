// The platform half of the video player: starts one playback that runs on its own until its end.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

class VideoPlayerObserver;

class VideoPlayerImpl : public lang::Object
{
public:
	/**
	 * Starts a playback: the frame pump pauses (pf::ShellHooks) while the
	 * movie owns the window, and a ticker of the main-thread queue plays it at
	 * its own pace. At the end the status bar turns back to the context's
	 * orientation, and one task on the queue resumes the pump and tells the
	 * observer.
	 */
	void play(const lang::String& path, VideoPlayerObserver* observer);

	/** Called after each movie frame is drawn, before the window's buffers swap (tests read the pixels). */
	typedef void (*PresentHook)(int windowWidth, int windowHeight);
	static void setPresentHook(PresentHook hook);
	static PresentHook presentHook();
};

} // pf
