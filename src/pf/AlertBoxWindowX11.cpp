// The alert box's window on an X display, run by a process forked for it that leaves only through _exit.
#include "pf/AlertBoxWindowX11.h"

#include "pf/AlertBoxLookX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pf
{

namespace
{
/**
 * How the box's process ends: a pressed button as STATUS_PRESSED plus its index, far from the statuses a
 * stray exit would give; the game takes any other as closed without a button.
 */
const int STATUS_PRESSED = 80;
const int STATUS_CLOSED = 64;        // its close asked for, its window or the one it sits over destroyed
const int STATUS_X_ERROR = 65;
const int STATUS_DISPLAY_LOST = 66;
const int STATUS_NO_DISPLAY = 67;
const int STATUS_FAILED = 68;        // no font, or anything thrown

/** What the box shows, copied before the fork. */
struct Request
{
	std::string display;
	unsigned long parent;
	std::string title;
	std::string message;
	std::vector<std::string> buttons;
	pid_t game;
};

int onBoxXError(Display*, XErrorEvent*)
{
	_exit(STATUS_X_ERROR);
}

int onBoxIOError(Display*)
{
	_exit(STATUS_DISPLAY_LOST);
}

void setText(Display* display, Window window, const char* property, const std::string& text)
{
	XChangeProperty(display, window, XInternAtom(display, property, False), XInternAtom(display, "UTF8_STRING", False),
		8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

/** The box's process: shows the box and leaves with one of the statuses above. */
[[noreturn]] void runBox(const Request& request)
{
	// First of all: what this copy of the game inherited must not end it through exit() or a game's handler.
	XSetErrorHandler(onBoxXError);
	XSetIOErrorHandler(onBoxIOError);
	for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
		std::signal(signal, SIG_DFL);
	// Ends with the game, however the game ends; the game may have ended before this was set.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	if (getppid() != request.game)
		_exit(STATUS_CLOSED);

	Display* display = XOpenDisplay(request.display.c_str());
	if (!display)
		_exit(STATUS_NO_DISPLAY);
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	const int screenWidth = DisplayWidth(display, screen);
	const int screenHeight = DisplayHeight(display, screen);
	const AlertBoxLookX11 look(display, request.message, request.buttons);
	if (!look.ok())
		_exit(STATUS_FAILED);

	// Over the window it belongs to; where that is gone, an X error ends the box.
	XWindowAttributes parent;
	XGetWindowAttributes(display, request.parent, &parent);
	int parentX = 0, parentY = 0;
	Window child = 0;
	XTranslateCoordinates(display, request.parent, root, 0, 0, &parentX, &parentY, &child);
	const int x = std::max(0, std::min(parentX + (parent.width - look.width()) / 2, screenWidth - look.width()));
	const int y = std::max(0, std::min(parentY + (parent.height - look.height()) / 3, screenHeight - look.height()));
	// Its destruction ends the box as a close does.
	XSelectInput(display, request.parent, StructureNotifyMask);

	const Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(look.width()),
		static_cast<unsigned>(look.height()), 0, look.background(), look.background());
	setText(display, window, "WM_NAME", request.title);
	setText(display, window, "_NET_WM_NAME", request.title);
	XSetTransientForHint(display, window, request.parent);
	Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
		PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
	Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
	const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
	XSetWMProtocols(display, window, &deleteWindow, 1);
	// Placed where it was put and never resized, with a window manager too.
	XSizeHints hints;
	hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
	hints.x = x;
	hints.y = y;
	hints.min_width = hints.max_width = look.width();
	hints.min_height = hints.max_height = look.height();
	XSetWMNormalHints(display, window, &hints);
	XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
		StructureNotifyMask);
	XMapRaised(display, window);

	int pressed = -1;
	for (;;)
	{
		XEvent event;
		XNextEvent(display, &event);
		switch (event.type)
		{
		case Expose:
			if (event.xexpose.count == 0)
				look.draw(window, pressed);
			break;
		case ButtonPress:
			if (event.xbutton.button == Button1)
			{
				pressed = look.buttonAt(event.xbutton.x, event.xbutton.y);
				look.draw(window, pressed);
			}
			break;
		case ButtonRelease:
			if (event.xbutton.button == Button1 && pressed >= 0)
			{
				if (look.buttonAt(event.xbutton.x, event.xbutton.y) == pressed)
					_exit(STATUS_PRESSED + pressed);
				pressed = -1;
				look.draw(window, pressed);
			}
			break;
		case KeyPress:
		{
			// Return presses the first button, Escape the last.
			const KeySym key = XLookupKeysym(&event.xkey, 0);
			if (key == XK_Return || key == XK_KP_Enter)
				_exit(STATUS_PRESSED);
			if (key == XK_Escape)
				_exit(STATUS_PRESSED + static_cast<int>(request.buttons.size()) - 1);
			break;
		}
		case ClientMessage:
			if (event.xclient.message_type == protocols &&
				static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
				_exit(STATUS_CLOSED);
			break;
		case DestroyNotify:
			// Its own window, or the one it sits over.
			_exit(STATUS_CLOSED);
		default:
			break;
		}
	}
}
} // namespace

lang::Ptr<AlertBoxWindowX11> AlertBoxWindowX11::open(const std::string& display, unsigned long parent,
	const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
	if (buttons.empty() || buttons.size() > static_cast<size_t>(MAX_BUTTONS))
		return nullptr;
	const Request request{display, parent, title, message, buttons, getpid()};
	const pid_t pid = fork();
	if (pid < 0)
		return nullptr;
	if (pid == 0)
	{
		try
		{
			runBox(request);
		}
		catch (...)
		{
		}
		_exit(STATUS_FAILED);
	}
	return new AlertBoxWindowX11(pid, static_cast<int>(buttons.size()));
}

AlertBoxWindowX11::AlertBoxWindowX11(pid_t pid, int buttons) : m_pid(pid), m_buttons(buttons), m_answer(OPEN)
{
}

AlertBoxWindowX11::~AlertBoxWindowX11()
{
	if (m_pid <= 0)
		return;
	kill(m_pid, SIGKILL);
	while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}

int AlertBoxWindowX11::answer()
{
	if (m_pid <= 0)
		return m_answer;
	int status = 0;
	const pid_t ended = waitpid(m_pid, &status, WNOHANG);
	if (ended == 0 || (ended < 0 && errno == EINTR))
		return OPEN;
	m_pid = 0;
	// Reaped by someone else, killed, or any status past the buttons: closed without a button.
	const int index = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) - STATUS_PRESSED : -1;
	m_answer = index >= 0 && index < m_buttons ? index : CLOSED;
	return m_answer;
}

} // pf
