// The alert box's window on an X display: shown, run until it closes, its pressed button answered to the game.
#include "alertbox_dialog/AlertBoxDialog.h"

#include "alertbox_dialog/AlertBoxLookX11.h"
#include "pf/AlertBoxDialogStatus.h"
#include "pf/ChildProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace pf
{

namespace
{
/** The name the box's window gives window managers (WM_CLASS), with the class of the window it sits over. */
const char* const CLASS_NAME = "alertbox-dialog";
/** _NET_ACTIVE_WINDOW's source: a request from an application. */
const long SOURCE_APPLICATION = 1;
/** Set while the box reads a window that another program may have destroyed: an error then only says so. */
bool g_windowMayBeGone = false;

int onXError(Display*, XErrorEvent* error)
{
	// Taking the focus fails where the window is no longer viewable at that moment: nothing to end the box for.
	if (error->request_code == X_SetInputFocus || g_windowMayBeGone)
		return 0;
	ChildProgram::exitChecked(DIALOG_X_ERROR);
}

int onIOError(Display*)
{
	ChildProgram::exitChecked(DIALOG_DISPLAY_LOST);
}

Atom atom(Display* display, const char* name)
{
	return XInternAtom(display, name, False);
}

void setText(Display* display, Window window, const char* property, const std::string& text)
{
	XChangeProperty(display, window, atom(display, property), atom(display, "UTF8_STRING"), 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

/**
 * Asks a window manager to activate window (_NET_ACTIVE_WINDOW) for the player's deed at time: it raises
 * the window and gives it the keyboard, or the dialog that the window holds modal.
 */
void askToActivate(Display* display, Window window, Time time)
{
	XEvent activate;
	memset(&activate, 0, sizeof(activate));
	activate.xclient.type = ClientMessage;
	activate.xclient.window = window;
	activate.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
	activate.xclient.format = 32;
	activate.xclient.data.l[0] = SOURCE_APPLICATION;
	activate.xclient.data.l[1] = static_cast<long>(time);
	XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
		&activate);
}

/** The window a window property of window names, or None. */
Window windowProperty(Display* display, Window window, Atom property)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* data = nullptr;
	Window found = None;
	if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
			&data) == Success && data && count == 1 && format == 32)
		found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
	if (data)
		XFree(data);
	return found;
}

/**
 * Whether a window manager runs: the root names its check window, which names itself (a manager that
 * ended without a word leaves the root's name behind, its window gone).
 */
bool hasWindowManager(Display* display)
{
	const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
	const Window named = windowProperty(display, DefaultRootWindow(display), check);
	if (named == None)
		return false;
	XSync(display, False);
	g_windowMayBeGone = true;
	const bool runs = windowProperty(display, named, check) == named;
	g_windowMayBeGone = false;
	return runs;
}

/**
 * Hands the keyboard back to the game where the box has it, as the box closes for the player's deed at
 * time. Without a window manager nobody else would, and the game's keys would go wherever the pointer
 * happens to be: it goes to the game's window. With one, the manager is asked to activate the game's
 * window, and gives the keyboard to a dialog that the game holds modal (a page's still waiting) where
 * there is one, else to the game's window. It is asked once the box's window is gone, so that the
 * manager's own choice as it goes comes first and gives way.
 */
void giveFocusBack(Display* display, Window window, Window parent, Time time)
{
	Window focus = 0;
	int revert = 0;
	XGetInputFocus(display, &focus, &revert);
	if (focus == window)
	{
		if (hasWindowManager(display))
		{
			XDestroyWindow(display, window);
			askToActivate(display, parent, time);
		}
		else
			XSetInputFocus(display, parent, RevertToParent, CurrentTime);
	}
	XSync(display, False);
}

/** Tells the game the button pressed at time and leaves. */
[[noreturn]] void answer(Display* display, Window window, Window parent, int channel, int index, Time time)
{
	giveFocusBack(display, window, parent, time);
	const unsigned char byte = static_cast<unsigned char>(index);
	// Its leaks are checked before the game hears the answer: the game then ends it.
	ChildProgram::checkLeaksNow();
	// No SIGPIPE where the game let go meanwhile: the box ends all the same.
	while (send(channel, &byte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR)
	{
	}
	_exit(DIALOG_ANSWERED);
}

/**
 * Whose window it is: this process's (_NET_WM_PID, with the machine it runs on as that property asks),
 * of the class of the game's window it sits over, so window managers group the two.
 */
void nameOwner(Display* display, Window window, Window parent)
{
	const long pid = static_cast<long>(getpid());
	XChangeProperty(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(&pid), 1);
	char host[HOST_NAME_MAX + 1] = {};
	if (gethostname(host, sizeof(host) - 1) == 0)
	{
		char* hosts[] = {host};
		XTextProperty machine;
		if (XStringListToTextProperty(hosts, 1, &machine))
		{
			XSetWMClientMachine(display, window, &machine);
			XFree(machine.value);
		}
	}
	XClassHint game = {nullptr, nullptr};
	const bool gameHasClass = XGetClassHint(display, parent, &game) && game.res_class;
	XClassHint hint;
	hint.res_name = const_cast<char*>(CLASS_NAME);
	hint.res_class = gameHasClass ? game.res_class : const_cast<char*>(CLASS_NAME);
	XSetClassHint(display, window, &hint);
	if (game.res_name)
		XFree(game.res_name);
	if (game.res_class)
		XFree(game.res_class);
}

/**
 * Takes the keyboard focus, so Return and Escape work at once. Without a window manager nobody else
 * gives it; with one, the request through _NET_ACTIVE_WINDOW is the manager's to grant.
 */
void takeFocus(Display* display, Window window, Time time)
{
	XSetInputFocus(display, window, RevertToParent, time);
	askToActivate(display, window, time);
}

/** Waits until the X connection has an event or the channel has news (the game let go, or ended). */
void waitForEvent(Display* display, int channel)
{
	while (!XPending(display))
	{
		pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0}, {channel, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0 && errno != EINTR)
			ChildProgram::exitChecked(DIALOG_FAILED);
		// The game sends nothing after the request: anything readable is its end.
		if (fds[1].revents != 0)
			ChildProgram::exitChecked(DIALOG_CLOSED);
	}
}
} // namespace

void runAlertBoxDialog(const AlertBoxRequest& request, int channel)
{
	XSetErrorHandler(onXError);
	XSetIOErrorHandler(onIOError);
	Display* display = XOpenDisplay(request.display.c_str());
	if (!display)
		ChildProgram::exitChecked(DIALOG_NO_DISPLAY);
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	const int screenWidth = DisplayWidth(display, screen);
	const int screenHeight = DisplayHeight(display, screen);
	const AlertBoxLookX11 look(display, request.message, request.buttons);
	if (!look.ok())
		ChildProgram::exitChecked(DIALOG_FAILED);

	// Over the window it belongs to; where that is gone, an X error ends the box.
	const Window parent = request.parent;
	XWindowAttributes parentAttributes;
	XGetWindowAttributes(display, parent, &parentAttributes);
	int parentX = 0, parentY = 0;
	Window child = 0;
	XTranslateCoordinates(display, parent, root, 0, 0, &parentX, &parentY, &child);
	const int x = std::max(0, std::min(parentX + (parentAttributes.width - look.width()) / 2,
		screenWidth - look.width()));
	const int y = std::max(0, std::min(parentY + (parentAttributes.height - look.height()) / 3,
		screenHeight - look.height()));
	// Its destruction ends the box as a close does.
	XSelectInput(display, parent, StructureNotifyMask);

	const Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(look.width()),
		static_cast<unsigned>(look.height()), 0, look.background(), look.background());
	setText(display, window, "WM_NAME", request.title);
	setText(display, window, "_NET_WM_NAME", request.title);
	nameOwner(display, window, parent);
	XSetTransientForHint(display, window, parent);
	Atom dialog = atom(display, "_NET_WM_WINDOW_TYPE_DIALOG");
	XChangeProperty(display, window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&dialog), 1);
	const Atom protocols = atom(display, "WM_PROTOCOLS");
	const Atom deleteWindow = atom(display, "WM_DELETE_WINDOW");
	const Atom takeFocusAtom = atom(display, "WM_TAKE_FOCUS");
	Atom handled[] = {deleteWindow, takeFocusAtom};
	XSetWMProtocols(display, window, handled, 2);
	// It takes keyboard input; a window manager that asks first (WM_TAKE_FOCUS) is answered below.
	XWMHints wmHints = {};
	wmHints.flags = InputHint;
	wmHints.input = True;
	XSetWMHints(display, window, &wmHints);
	// Placed where it was put and never resized, with a window manager too.
	XSizeHints hints = {};
	hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
	hints.x = x;
	hints.y = y;
	hints.min_width = hints.max_width = look.width();
	hints.min_height = hints.max_height = look.height();
	XSetWMNormalHints(display, window, &hints);
	XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
		StructureNotifyMask | VisibilityChangeMask);
	XMapRaised(display, window);

	int pressed = -1;
	bool focused = false;
	for (;;)
	{
		waitForEvent(display, channel);
		XEvent event;
		XNextEvent(display, &event);
		switch (event.type)
		{
		case VisibilityNotify:
			// Viewable at last, under a window manager's frame too: the focus can go to it now.
			if (!focused && event.xvisibility.window == window)
			{
				takeFocus(display, window, CurrentTime);
				focused = true;
			}
			break;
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
					answer(display, window, parent, channel, pressed, event.xbutton.time);
				pressed = -1;
				look.draw(window, pressed);
			}
			break;
		case KeyPress:
		{
			// Return presses the first button, Escape the last.
			const KeySym key = XLookupKeysym(&event.xkey, 0);
			if (key == XK_Return || key == XK_KP_Enter)
				answer(display, window, parent, channel, 0, event.xkey.time);
			if (key == XK_Escape)
			{
				const int last = static_cast<int>(request.buttons.size()) - 1;
				answer(display, window, parent, channel, last, event.xkey.time);
			}
			break;
		}
		case ClientMessage:
			if (event.xclient.message_type != protocols)
				break;
			if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
			{
				giveFocusBack(display, window, parent, static_cast<Time>(event.xclient.data.l[1]));
				ChildProgram::exitChecked(DIALOG_CLOSED);
			}
			if (static_cast<Atom>(event.xclient.data.l[0]) == takeFocusAtom)
				XSetInputFocus(display, window, RevertToParent, static_cast<Time>(event.xclient.data.l[1]));
			break;
		case DestroyNotify:
			// Its own window, or the one it sits over.
			ChildProgram::exitChecked(DIALOG_CLOSED);
		default:
			break;
		}
	}
}

} // pf
