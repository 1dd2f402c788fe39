// The game's entry point: parses the command line and runs the shell with the game's launch hooks.
//
// How the game replaces the shell's demo: main calls configureApp and createApp
// (framework/AppHooks.h). DemoAppHooks.cpp defines both weakly for the shell's
// own demo application; the game host defines them (strongly) in src/gameapp,
// whose library src/CMakeLists.txt links whole into the executable, so its
// definitions win as soon as they exist. Nothing in the shell changes.
#include "framework/AppController.h"
#include "framework/AppHooks.h"
#include "framework/MyEAGLView.h"
#include "framework/ScriptedInput.h"
#include "framework/ShellLoop.h"
#include "framework/WindowPosition.h"
#include "hgr/DefaultResourceManager.h"
#include "pf/ChildProgramReaper.h"
#include "pf/PlatformInfo.h"
#include "pf/WebViewHostClient.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
/** Frames a headless run draws before it writes the last one out. */
const int HEADLESS_FRAMES = 300;
/** The game time of each headless frame: the run is the same however fast the machine draws. */
const float HEADLESS_FRAME_TIME = 1.0f / 60.0f;

void installResourceManager(gr::Context* context)
{
	hgr::ResourceManager::setDefault(new hgr::DefaultResourceManager(context));
}

/**
 * Where the game's frame is on the screen, for the web views laid over it: the window's place and the
 * frame's place in it (the window may show it with bars beside it); 480 points span its long side.
 */
bool placeOverGameWindow(int* x, int* y, float* pixelsPerPoint)
{
	const AppController* controller = AppController::getShared();
	if (!controller || !controller->getWindow() || !controller->getView())
		return false;
	SDL_Window* window = controller->getWindow();
	int width = 0, height = 0;
	SDL_GetWindowSize(window, &width, &height);
	const framework::FrameFit fit = controller->getView()->fitIn(width, height);
	framework::windowPosition(window, x, y);
	*x += fit.x();
	*y += fit.y();
	*pixelsPerPoint = std::max(fit.width(), fit.height()) / 480.f;
	return true;
}

/** The X id of the game window, which the web views' windows belong to; 0 where it is not on X. */
unsigned long gameWindowId()
{
	const AppController* controller = AppController::getShared();
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!controller || !controller->getWindow() || !SDL_GetWindowWMInfo(controller->getWindow(), &info) ||
		info.subsystem != SDL_SYSWM_X11)
		return 0;
	return info.info.x11.window;
}

void usage(const char* program)
{
	fprintf(stderr,
		"usage: %s [--frames N] [--screenshot FILE.png] [--input FILE] [BUNDLE_FOLDER]\n"
		"  BUNDLE_FOLDER  the folder that holds the game's data folder\n"
		"  --frames N     stop after N frames (headless default %d, each 1/60 s of game time drawn as fast as\n"
		"                 the machine can; with a window: run until closed)\n"
		"  --screenshot F write the last frame to F (headless default: last-frame.png in the documents folder)\n"
		"  --input FILE   play back the mouse steps in FILE (framework/ScriptedInput.h has the format)\n",
		program, HEADLESS_FRAMES);
}

bool parseCount(const char* text, int& value)
{
	char* end = nullptr;
	errno = 0;
	const long n = strtol(text, &end, 10);
	if (errno != 0 || !end || *end != 0 || n <= 0 || n > INT_MAX)
		return false;
	value = static_cast<int>(n);
	return true;
}
} // namespace

int main(int argc, char** argv)
{
	// A launcher may leave SIGCHLD ignored; the system would then reap every process the game and its
	// libraries start, and a wait for one of them would fail instead of telling how it ended.
	signal(SIGCHLD, SIG_DFL);
	// A write to a connection whose other end is gone fails with EPIPE instead of ending the game: the X
	// display's connection, killed as the game writes to it, then ends the game as a lost display does,
	// saved. The programs the game starts get every signal back at its default (pf/SpawnAttributes.h).
	signal(SIGPIPE, SIG_IGN);
	framework::ShellOptions options;
	options.headless = framework::isHeadlessDesktop();
	bool framesGiven = false;
	const char* bundle = nullptr;
	framework::ScriptedInput input;
	for (int i = 1; i < argc; ++i)
	{
		if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
		{
			if (!parseCount(argv[++i], options.frames))
			{
				fprintf(stderr, "--frames needs a positive whole number, not \"%s\"\n", argv[i]);
				return 2;
			}
			framesGiven = true;
		}
		else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
			options.screenshotPath = argv[++i];
		else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc)
		{
			lang::String error;
			if (!input.load(argv[++i], error))
			{
				fprintf(stderr, "The input steps cannot be read: %s\n", error.c_str());
				return 2;
			}
			options.input = &input;
		}
		else if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-' || bundle)
		{
			usage(argv[0]);
			return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
		}
		else
			bundle = argv[i];
	}

	pf::PlatformInfo platform = pf::PlatformInfo::get();
	if (bundle)
	{
		char* absolute = realpath(bundle, nullptr);
		if (!absolute)
		{
			fprintf(stderr, "The bundle folder %s cannot be opened: %s\n", bundle, strerror(errno));
			return 2;
		}
		platform.bundlePath = absolute;
		free(absolute);
		pf::PlatformInfo::set(platform);
	}
	if (options.headless)
	{
		if (!framesGiven)
			options.frames = HEADLESS_FRAMES;
		options.frameTime = HEADLESS_FRAME_TIME;
		if (options.screenshotPath.length() == 0)
			options.screenshotPath = platform.documentsPath + "/last-frame.png";
	}

	// With a desktop, pages open in WebKitGTK windows of processes of their own, kept over the game window;
	// headless there is no toolkit display, so the scripts' web views report that their pages failed to load.
	if (!options.headless)
		pf::useWebKitGtkWebViews(placeOverGameWindow, gameWindowId);

	AppController::Hooks hooks;
	hooks.configureApp = configureApp;
	hooks.createApp = createApp;
	hooks.installResourceManager = installResourceManager;
	hooks.releaseResourceManager = hgr::ResourceManager::releaseDefault;
	const int status = framework::runApplication(hooks, options);
	// The programs let go of at the close may still check their leaks (the sanitizer build), which the
	// game's end would cut short: they end with it.
	pf::ChildProgramReaper::awaitAll();
	return status;
}
