// The shell's one event loop on the main thread: platform events, queued callbacks, then one frame.
#pragma once

#include "framework/AppController.h"
#include "lang/String.h"

namespace framework
{

class ScriptedInput;

/** How the shell runs. */
struct ShellOptions
{
	/** Stop after this many frames; 0 runs until the window closes. */
	int frames = 0;
	/** Headless: no lifecycle events, active from launch to quit. */
	bool headless = false;
	/** Where the last frame goes as a PNG at the end; empty writes none. */
	lang::String screenshotPath;
	/** Mouse steps played back while the frame pump runs; null plays none. */
	ScriptedInput* input = nullptr;
	/**
	 * Seconds each frame passes to the application whatever time it took, with
	 * no frame cap: a scripted run then plays the same on every machine, as
	 * fast as it can. 0 takes the frame time from the clock.
	 */
	float frameTime = 0.0f;
};

/** No display (neither DISPLAY nor WAYLAND_DISPLAY), or SDL's offscreen video driver asked for. */
bool isHeadlessDesktop();

/**
 * Starts SDL's video once for the process (the offscreen driver when
 * headless), with SDL's own touch-to-mouse and mouse-to-touch events off,
 * and loads the GL library. False with SDL's reason when it cannot.
 */
bool startShellVideo(lang::String& error);

/**
 * Launches the application through a controller made with hooks, runs the
 * loop and terminates. Each pass handles SDL's events (input, minimise and
 * restore as resign and become active, focus likewise behind the setting
 * "focus-activates", quit), runs the main-thread queue's callbacks and
 * tickers, then the frame the pump asked for, then waits out the frame cap
 * (vsync, else a sleep to the setting "frame-rate", 60 by default; 0 runs
 * uncapped). Scripted input steps join SDL's events at their frames; input
 * that would begin or end a touch a second time between two frames waits for
 * the next frame (ShellInput), so every touch is seen by one. The game
 * window destroyed by another program ends the loop as a quit does (the
 * controller terminates from inside Xlib when the X display itself is lost,
 * DisplayLoss.h). At the end it prints the run's summary (frames, frames a
 * second and the application's App::describeRun). Returns 0 after a quit;
 * non-zero when the video, window or context cannot be made, launch fails or
 * an exception escapes a frame (each printed first).
 */
int runApplication(const AppController::Hooks& hooks, const ShellOptions& options);

/**
 * Prints the exception being handled, which ends the run: engine exceptions with their own print to
 * standard output and the same line to standard error (once where both are the same file), others
 * with what() to standard error.
 */
void printCurrentException();

} // framework
