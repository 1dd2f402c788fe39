// The game window or its X display going away ends the game as a close does, never inside Xlib.
#pragma once

struct SDL_Window;

namespace framework
{

/**
 * Watches the X display that window lives on; nothing where SDL's video is
 * not X11 (the offscreen driver, Wayland). Xlib's own handlers end the
 * process from inside the failing call with exit(), whose static destructors
 * run while the audio thread still plays: the player's progress is not saved
 * and OpenAL aborts. Instead:
 *
 * - the window destroyed by another client (its DestroyNotify, or an X error
 *   BadWindow or BadDrawable naming it) makes windowGone() true: the shell
 *   loop then ends as on a quit. X errors on the display after that come
 *   from the tear-down's calls on the lost window and are let pass;
 * - the connection to the X server lost (Xlib's IO error handler, which must
 *   not return) makes windowGone() true and runs closeNow there and then,
 *   the shell's terminate that saves and closes the audio (Xlib calls on the
 *   lost display return at once by then), and ends the process with status
 *   0, past the exit handlers but for the sanitizer build's leak check
 *   (framework/LeakCheck.h). Only where a write to the lost connection
 *   fails: the process must ignore SIGPIPE (the game's main does), or
 *   Xlib's write ends it first, unsaved.
 *
 * Once the window is gone, SDL must not be asked to destroy it: it would wait
 * on the display for the window to unmap, for ever. Once the display is lost
 * (displayLost()), nothing may reach it any more, the GL context's release
 * included: Mesa's software swap and flush, handed a broken connection,
 * spin for many seconds.
 *
 * Other X errors go to the handlers that were there before. Main thread
 * only; watching another window replaces the one watched.
 */
void watchWindowDisplay(SDL_Window* window, void (*closeNow)());

/**
 * Whether a swap may go ahead: false once the watched connection is broken,
 * closed by the X server or taking no more writes (true while nothing is
 * watched). A swap that finds the connection broken itself keeps Mesa's
 * software swap spinning for many seconds; skipped, the loop finds the loss
 * instead (noticeBrokenDisplay()). Every swap into the window asks first
 * (the movie's too, through pf::ShellHooks).
 */
bool maySwap();

/**
 * Ends the game as a lost display does where the watched connection is
 * broken (maySwap()): Xlib reports only what its own calls meet, and a
 * connection that takes no more writes while its reads still show nothing
 * is met by no read, and by no write while the skipped swaps were all the
 * game had to send. The shell loop asks between frames, where the display's
 * loss may end the game.
 */
void noticeBrokenDisplay();

/** Stops watching (the window has been torn down). */
void stopWatchingWindowDisplay();

/** Whether the watched window was destroyed from outside, or its display lost. */
bool windowGone();

/** Whether the connection to the watched window's X display was lost. */
bool displayLost();

} // framework
