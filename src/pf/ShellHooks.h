// What the platform services need of the application shell above them, as hooks the shell installs.
#pragma once

namespace pf
{

/**
 * The services sit below the shell and the graphics context, so the shell
 * hands them these calls at launch (and clears them at tear-down). Every
 * hook is optional: a missing one does nothing or answers the default, so
 * the services also run without a shell (tests, tools). Main thread only.
 */
struct ShellHooks
{
	/** Stops the frame pump (the shell's pauseUpdates): a movie owns the window meanwhile. */
	void (*pauseUpdates)() = nullptr;
	/** Starts it again (the shell's resumeUpdates; it restarts only when the application is active). */
	void (*resumeUpdates)() = nullptr;
	/** The graphics context's orientation, 0 to 3; 3 (landscape) without a hook. */
	int (*contextOrientation)() = nullptr;
	/** Turns the status bar to one of the handset's values (1 portrait, 2 upside down, 3 right, 4 left). */
	void (*setStatusBarOrientation)(int statusBarOrientation) = nullptr;
	/** Whether a swap into the game window may go ahead (not once its display is lost); yes without a hook. */
	bool (*windowCanSwap)() = nullptr;
	/** Whether the process's one look for a sound device found one; yes without a hook (a movie tries itself). */
	bool (*soundDeviceFound)() = nullptr;

	/** Replaces the hooks in use. */
	static void install(const ShellHooks& hooks);
	/** The hooks in use. */
	static const ShellHooks& get();

	static void pause();
	static void resume();
	static int orientation();
	static void setStatusBar(int statusBarOrientation);
	static bool maySwap();
	static bool hasSoundDevice();
	/** The status-bar value for a context orientation: 0->1, 1->3, 2->2, 3->4, anything else 1. */
	static int statusBarFor(int contextOrientation);
};

} // pf
