// The shell's one event loop on the main thread: platform events, queued callbacks, then one frame.
#include "framework/ShellLoop.h"

#include "audio/SoundDeviceProbe.h"
#include "framework/App.h"
#include "framework/DisplayLoss.h"
#include "framework/MyEAGLView.h"
#include "framework/PngFile.h"
#include "framework/RunSummary.h"
#include "framework/ScriptedInput.h"
#include "framework/ShellInput.h"
#include "lang/Throwable.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace framework
{

namespace
{
/** Frames a second when the setting "frame-rate" is not given. */
const float DEFAULT_FRAME_RATE = 60.0f;
/** How long the loop sleeps in SDL while the pump is off and nothing ticks; a posted callback wakes it. */
const int IDLE_WAIT_MS = 250;
/** The same while tickers (movie playback, web view) need regular passes. */
const int TICKING_WAIT_MS = 10;

Uint32 s_wakeEvent = 0;

/** The clock of a run with a fixed frame time: the loop moves it by one frame time before each frame. */
int64_t s_steppedMicros = 0;

int64_t steppedClock()
{
	return s_steppedMicros;
}

void wakeUpLoop()
{
	SDL_Event event;
	std::memset(&event, 0, sizeof(event));
	event.type = s_wakeEvent;
	SDL_PushEvent(&event);
}

/**
 * Sleeps after each frame so that frames follow at most `rate` times a second. It applies with vsync
 * too: some drivers (llvmpipe under Xvfb) accept a swap interval and then do not wait for it; where
 * vsync does wait, frames already take their period and nothing sleeps.
 */
class FrameCap
{
public:
	explicit FrameCap(float rate) :
		m_period(rate > 0 ? std::chrono::microseconds(static_cast<int64_t>(1e6 / rate))
						  : std::chrono::microseconds(0)),
		m_next(std::chrono::steady_clock::now())
	{
	}

	void wait()
	{
		if (m_period.count() == 0)
			return;
		const auto now = std::chrono::steady_clock::now();
		m_next += m_period;
		// After a stall, count from now rather than rushing to catch up.
		if (m_next < now - m_period)
			m_next = now;
		if (m_next > now)
			std::this_thread::sleep_until(m_next);
	}

private:
	std::chrono::microseconds m_period;
	std::chrono::steady_clock::time_point m_next;
};

/** Whether the application should be active: not minimised, and focused when focus counts. */
struct Lifecycle
{
	bool minimised = false;
	bool unfocused = false;
	bool focusActivates = false;

	bool wantsActive() const { return !minimised && !(focusActivates && unfocused); }
};

void writeScreenshot(AppController& controller, const lang::String& path)
{
	MyEAGLView* view = controller.getView();
	if (!view)
		return;
	int width, height;
	const std::vector<uint8_t> picture = view->lastFrame(width, height);
	writePngFile(path, width, height, picture);
	printf("Last frame written to %s\n", path.c_str());
	fflush(stdout);
}

/** The window's size changed: whether it takes the frame as drawn, and where, is decided again. */
void relayOut(AppController& controller)
{
	MyEAGLView* view = controller.getView();
	if (!view)
		return;
	view->layoutSubviews();
	controller.viewLaidOut();
}

/** Whether standard error writes to the same file as standard output (both on one terminal, say). */
bool standardErrorIsStandardOutput()
{
	struct stat out, err;
	if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0)
		return false;
	return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void printRunSummary(AppController& controller, const FrameRate& rate)
{
	framework::App* app = controller.getApp();
	printf("%s\n", describeRunEnd(rate, app ? app->describeRun() : lang::String()).c_str());
	fflush(stdout);
}
} // namespace

void printCurrentException()
{
	try
	{
		throw;
	}
	catch (const lang::Throwable& e)
	{
		e.print();
		fflush(stdout);
		if (!standardErrorIsStandardOutput())
			e.printToStandardError();
	}
	catch (const std::exception& e)
	{
		fprintf(stderr, "EXCEPTION: %s\n", e.what());
	}
	catch (...)
	{
		fprintf(stderr, "EXCEPTION: unknown exception\n");
	}
	fflush(stdout);
}

bool isHeadlessDesktop()
{
	const char* driver = getenv("SDL_VIDEODRIVER");
	if (driver && std::strcmp(driver, "offscreen") == 0)
		return true;
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	return !(x11 && *x11) && !(wayland && *wayland);
}

bool startShellVideo(lang::String& error)
{
	// SDL's video and the GL library stay for the whole process once started: windows come and go.
	static bool started = false;
	static lang::String startError;
	if (!started)
	{
		started = true;
		if (isHeadlessDesktop())
			setenv("SDL_VIDEODRIVER", "offscreen", 0);
		SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
		SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
		// As on the handset, the machine may dim and sleep while idle until the game says otherwise.
		SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
			startError = lang::String("Cannot start SDL's video: ") + SDL_GetError();
		else
		{
			const Configuration defaults;
			MyEAGLView::prepareWindowAttributes(defaults.bits, defaults.depthbuffer);
			if (SDL_GL_LoadLibrary(nullptr) != 0)
				startError = lang::String("Cannot load the OpenGL ES library: ") + SDL_GetError();
			s_wakeEvent = SDL_RegisterEvents(1);
		}
	}
	error = startError;
	return startError.length() == 0;
}

int runApplication(const AppController::Hooks& hooks, const ShellOptions& options)
{
	// The look for a sound device comes before SDL or the game start a thread: only then can it keep the
	// sound libraries' own lines about a missing device to itself.
	audio::SoundDeviceProbe::found();
	lang::String videoError;
	if (!startShellVideo(videoError))
	{
		fprintf(stderr, "%s\n", videoError.c_str());
		return 1;
	}
	// Events of an earlier run in this process (tests run several) are not this run's.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	pf::MainThreadQueue::setWakeUp(wakeUpLoop);

	int status = 0;
	AppController::Hooks runHooks = hooks;
	const int64_t frameStep = static_cast<int64_t>(double(options.frameTime) * 1e6);
	if (frameStep > 0)
	{
		s_steppedMicros = 0;
		runHooks.clock = steppedClock;
	}
	AppController controller(runHooks);
	try
	{
		controller.applicationDidFinishLaunching();
	}
	catch (...)
	{
		printCurrentException();
		status = 1;
	}

	if (status == 0)
	{
		ShellInput input(controller);
		Lifecycle lifecycle;
		lifecycle.focusActivates = pf::PlatformInfo::get().settingBool("focus-activates", false);
		FrameCap cap(frameStep > 0 ? 0.0f : pf::PlatformInfo::get().settingFloat("frame-rate", DEFAULT_FRAME_RATE));
		controller.applicationDidBecomeActive();
		FrameRate rate;

		bool quit = false;
		while (!quit)
		{
			// Played back only while frames run: a tap meant for the game must not end a movie.
			if (options.input && controller.isPumpRunning())
				options.input->pushDue(controller.getFrameCount());
			controller.requestFrame();
			SDL_Event event;
			const int waitMs = pf::MainThreadQueue::tickers() > 0 ? TICKING_WAIT_MS : IDLE_WAIT_MS;
			bool have = controller.isPumpRunning() ? SDL_PollEvent(&event) != 0
													: SDL_WaitEventTimeout(&event, waitMs) != 0;
			while (have)
			{
				if (event.type == SDL_QUIT)
					quit = true;
				else if (event.type == SDL_WINDOWEVENT && !options.headless)
				{
					switch (event.window.event)
					{
					case SDL_WINDOWEVENT_SIZE_CHANGED:
						relayOut(controller);
						break;
					case SDL_WINDOWEVENT_MINIMIZED:
						lifecycle.minimised = true;
						break;
					case SDL_WINDOWEVENT_RESTORED:
						lifecycle.minimised = false;
						break;
					case SDL_WINDOWEVENT_FOCUS_LOST:
						lifecycle.unfocused = true;
						input.cancelAllTouches();
						break;
					case SDL_WINDOWEVENT_FOCUS_GAINED:
						lifecycle.unfocused = false;
						break;
					default:
						break;
					}
					if (lifecycle.wantsActive() && !controller.isActive())
						controller.applicationDidBecomeActive();
					else if (!lifecycle.wantsActive() && controller.isActive())
						controller.applicationWillResignActive();
				}
				else
					input.handle(event);
				have = SDL_PollEvent(&event) != 0;
			}
			noticeBrokenDisplay();
			// A window destroyed by another program ends the game as a close does.
			if (quit || windowGone())
				break;
			pf::MainThreadQueue::runPending();
			pf::MainThreadQueue::tick();

			const int64_t before = controller.getFrameCount();
			if (frameStep > 0 && controller.isFramePending())
				s_steppedMicros += frameStep;
			// The window's framebuffer may hold anything after a swap: the frame to write is kept before it,
			// only the last one when the run has a length.
			if (MyEAGLView* view = controller.getView())
				view->setKeepsFrames(options.screenshotPath.length() > 0 &&
					(options.frames <= 0 || controller.getFrameCount() + 1 >= options.frames));
			try
			{
				controller.runFrameRequest();
			}
			catch (...)
			{
				printCurrentException();
				status = 1;
				break;
			}
			if (controller.getFrameCount() != before)
			{
				rate.frameDrawn();
				input.frameDrawn();
				if (options.frames > 0 && controller.getFrameCount() >= options.frames)
					quit = true;
				else
					cap.wait();
			}
		}

		if (status == 0)
		{
			try
			{
				printRunSummary(controller, rate);
				if (options.screenshotPath.length() > 0)
					writeScreenshot(controller, options.screenshotPath);
			}
			catch (...)
			{
				printCurrentException();
				status = 1;
			}
		}
	}

	try
	{
		controller.applicationWillTerminate();
	}
	catch (...)
	{
		printCurrentException();
		status = 1;
	}
	pf::MainThreadQueue::setWakeUp(nullptr);
	// Callbacks still waiting would reach objects that are gone.
	pf::MainThreadQueue::clear();
	return status;
}

} // framework
