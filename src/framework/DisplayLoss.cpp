// The game window or its X display going away ends the game as a close does, never inside Xlib.
#include "framework/DisplayLoss.h"
#include "framework/LeakCheck.h"
#include "pf/ChildProgramReaper.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace framework
{

namespace
{
/** The status a process forked to show a message box ends with when it loses the display. */
const int FORKED_CHILD_STATUS = 1;

Display* s_display = nullptr;
Window s_window = 0;
void (*s_closeNow)() = nullptr;
/** The process that watches: a child forked for a message box inherits the handlers, not the game. */
pid_t s_watcher = 0;
bool s_gone = false;
/** The connection itself was lost (the IO error handler ran). */
bool s_lost = false;
bool s_installed = false;
XErrorHandler s_previousError = nullptr;
XIOErrorHandler s_previousIOError = nullptr;

bool watching()
{
	return s_window != 0 && getpid() == s_watcher;
}

void noteGone(const char* how)
{
	if (!s_gone)
		fprintf(stderr, "The game window was destroyed by another program (%s): the game closes\n", how);
	s_gone = true;
}

int onXError(Display* display, XErrorEvent* error)
{
	if (watching())
	{
		// SDL reaches the window through a second connection of its own too (to wake a waiting loop).
		const bool namesWindow = error->resourceid == s_window;
		if (namesWindow && (error->error_code == BadWindow || error->error_code == BadDrawable))
		{
			noteGone(error->error_code == BadWindow ? "BadWindow" : "BadDrawable");
			return 0;
		}
		// The tear-down still calls on the lost window.
		if (s_gone && (namesWindow || display == s_display))
			return 0;
	}
	return s_previousError ? s_previousError(display, error) : 0;
}

[[noreturn]] void endProcess(int status)
{
	fflush(nullptr);
	// Not exit(): static destructors and exit handlers are no part of a shutdown that already ran. The
	// sanitizer build's leak checks at exit are: an exit past them would leave the game's leaks unjudged,
	// and cut short those of the programs it let go of, which end with it.
	pf::ChildProgramReaper::awaitAll();
	checkLeaksNow();
	_exit(status);
}

int onXIOError(Display* display)
{
	// A child forked for a message box: its stdio buffers are copies of the game's, which writes them itself.
	if (s_window != 0 && getpid() != s_watcher)
		_exit(FORKED_CHILD_STATUS);
	if (!watching())
		return s_previousIOError ? s_previousIOError(display) : 0;
	// A second loss while closing (the toolkit's own display, say) cuts the close short: Xlib must not get
	// control back.
	if (s_lost)
		endProcess(0);
	s_lost = true;
	s_gone = true;
	fprintf(stderr, "The connection to the X display %s was lost: the game saves and closes\n",
		DisplayString(display));
	if (s_closeNow)
		s_closeNow();
	endProcess(0);
}

/** Whether the watched connection is broken: the X server closed it, or it takes no more writes. */
bool connectionBroken()
{
	const int fd = ConnectionNumber(s_display);
	pollfd connection = {fd, POLLRDHUP, 0};
	if (poll(&connection, 1, 0) > 0 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
		return true;
	// Writing nothing sends nothing, and fails where the other end reads no more while its reads still
	// show nothing (a connection half closed, as a relay in front of the server may leave it).
	return send(fd, nullptr, 0, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && (errno == EPIPE || errno == ECONNRESET);
}

int watchEvents(void*, SDL_Event* event)
{
	if (event->type != SDL_SYSWMEVENT)
		return 1;
	const SDL_SysWMmsg* message = event->syswm.msg;
	if (watching() && message && message->subsystem == SDL_SYSWM_X11 &&
		message->msg.x11.event.type == DestroyNotify && message->msg.x11.event.xdestroywindow.window == s_window)
		noteGone("DestroyNotify");
	// Nothing else wants the display's own events: they are not queued.
	return 0;
}
} // namespace

void watchWindowDisplay(SDL_Window* window, void (*closeNow)())
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	if (!s_installed)
	{
		// Once for the process: Xlib's handlers are the process's, and other code sets its own around
		// single calls and puts back what it found.
		s_installed = true;
		s_previousError = XSetErrorHandler(onXError);
		s_previousIOError = XSetIOErrorHandler(onXIOError);
		// A window destroyed from outside says so only in the display's own events.
		SDL_SetEventFilter(watchEvents, nullptr);
		SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
	}
	s_display = info.info.x11.display;
	s_window = info.info.x11.window;
	s_closeNow = closeNow;
	s_watcher = getpid();
	s_gone = false;
	s_lost = false;
}

bool maySwap()
{
	// Only the game's process swaps: the process check of the handlers is not needed here.
	return s_window == 0 || !connectionBroken();
}

void noticeBrokenDisplay()
{
	if (!watching() || s_lost || !connectionBroken())
		return;
	// Xlib's flush meets the broken connection, and its IO error handler above ends the game.
	XNoOp(s_display);
	XFlush(s_display);
}

void stopWatchingWindowDisplay()
{
	s_display = nullptr;
	s_window = 0;
	s_closeNow = nullptr;
	s_gone = false;
	s_lost = false;
}

bool windowGone()
{
	return s_gone;
}

bool displayLost()
{
	return s_lost;
}

} // framework
