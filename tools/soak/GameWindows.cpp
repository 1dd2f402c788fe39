// The soak's X connection: the game's windows on the soak's server, input into them, pings and force-closes.
#include "GameWindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>

namespace soak
{

namespace
{
// Atomic because the I/O error handler sets it and broken() reads it.
std::atomic<bool> s_broken(false);

/** Windows vanish between the soak's look and its request: such an error is expected. */
int ignoreError(Display*, XErrorEvent*)
{
	// Returning 0 drops the error, where the default handler would end the process.
	return 0;
}

int noteBroken(Display*)
{
	s_broken = true;
	fputs("soak: the connection to the X server broke\n", stderr);
	// Xlib ends the process once this returns; the report has been printed where it could be.
	return 0;
}
} // namespace

GameWindows::GameWindows(const std::string& display) :
	m_display(nullptr), m_root(0), m_protocols(0), m_ping(0)
{
	m_display = XOpenDisplay(display.c_str());
	if (!m_display)
		return;
	// Both handlers are process-wide; they serve every display connection, not only this one.
	XSetErrorHandler(ignoreError);
	XSetIOErrorHandler(noteBroken);
	m_root = DefaultRootWindow(m_display);
	m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
	m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
	// The answers to pings come to the root.
	XSelectInput(m_display, m_root, SubstructureNotifyMask);
	int event = 0, error = 0, major = 0, minor = 0;
	// The process of a client is known from version 1.2 of the X-Resource extension.
	int resMajor = 0, resMinor = 0;
	// The version is compared as major × 100 + minor: 1.2 gives 102 and passes, while 1.1 gives
	// 101 and fails. On failure the connection is closed and m_display is left null, which the
	// destructor checks.
	if (!XTestQueryExtension(m_display, &event, &error, &major, &minor) ||
		!XResQueryExtension(m_display, &event, &error) || !XResQueryVersion(m_display, &resMajor, &resMinor) ||
		resMajor * 100 + resMinor < 102)
	{
		XCloseDisplay(m_display);
		m_display = nullptr;
	}
}

GameWindows::~GameWindows()
{
	if (m_display)
		XCloseDisplay(m_display);
}

bool GameWindows::broken()
{
	return s_broken;
}

pid_t GameWindows::ownerOf(Window window)
{
	// Asks the server only for the process id of the client that owns the window.
	XResClientIdSpec spec = {window, XRES_CLIENT_ID_PID_MASK};
	long count = 0;
	XResClientIdValue* values = nullptr;
	pid_t pid = 0;
	if (XResQueryClientIds(m_display, 1, &spec, &count, &values) != Success)
		return 0;
	// Keeps the last positive process id the server reports; 0 when it reports none or the query
	// fails.
	for (long i = 0; i < count; ++i)
	{
		if (XResGetClientPid(&values[i]) > 0)
			pid = XResGetClientPid(&values[i]);
	}
	XResClientIdsDestroy(count, values);
	return pid;
}

std::vector<GameWindows::Place> GameWindows::windows()
{
	std::vector<Place> places;
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	// Only the direct children of the root, the top-level windows, are listed.
	if (!XQueryTree(m_display, m_root, &root, &parent, &children, &count))
		return places;
	for (unsigned i = 0; i < count; ++i)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(m_display, children[i], &attributes))
			continue;
		const pid_t owner = ownerOf(children[i]);
		// The window counts as on screen when its rectangle overlaps the screen's; x = -50 with
		// width 40 has its right edge at -10, so it is off screen.
		const bool onScreen = attributes.x + attributes.width > 0 && attributes.y + attributes.height > 0 &&
			attributes.x < attributes.screen->width && attributes.y < attributes.screen->height;
		// Shown means mapped and viewable, InputOutput rather than InputOnly, and on screen.
		const bool shown = attributes.map_state == IsViewable && attributes.c_class == InputOutput && onScreen;
		places.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height, owner, shown});
	}
	if (children)
		XFree(children);
	return places;
}

void GameWindows::moveTo(int x, int y)
{
	// Screen -1 means the pointer's current screen; CurrentTime sends the motion without a delay.
	XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
}

void GameWindows::press(int x, int y)
{
	moveTo(x, y);
	// Leaves the button held down; release() ends the press, so the two together make a drag.
	XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
}

void GameWindows::release(int x, int y)
{
	moveTo(x, y);
	XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
}

void GameWindows::click(int x, int y, int button)
{
	moveTo(x, y);
	XTestFakeButtonEvent(m_display, button, True, CurrentTime);
	XTestFakeButtonEvent(m_display, button, False, CurrentTime);
}

void GameWindows::key(KeySym symbol)
{
	const KeyCode code = XKeysymToKeycode(m_display, symbol);
	// A keycode of 0 means the keysym is not in the current keymap, and nothing is sent.
	if (code == 0)
		return;
	XTestFakeKeyEvent(m_display, code, True, CurrentTime);
	XTestFakeKeyEvent(m_display, code, False, CurrentTime);
}

void GameWindows::resize(Window window, int width, int height)
{
	XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void GameWindows::destroy(Window window)
{
	XDestroyWindow(m_display, window);
	// XSync waits until the server has handled the request, so an error for a window that is
	// already gone reaches ignoreError now.
	XSync(m_display, False);
}

void GameWindows::killClient(Window window)
{
	// XKillClient closes the connection of the client that created the window.
	XKillClient(m_display, window);
	XSync(m_display, False);
}

bool GameWindows::ping(Window window, unsigned long serial)
{
	Atom* protocols = nullptr;
	int count = 0;
	bool pings = false;
	// A ping is sent only to a window whose WM_PROTOCOLS lists _NET_WM_PING.
	if (XGetWMProtocols(m_display, window, &protocols, &count))
	{
		for (int i = 0; i < count; ++i)
			pings = pings || protocols[i] == m_ping;
		XFree(protocols);
	}
	if (!pings)
		return false;
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = m_protocols;
	event.xclient.format = 32;
	// The data follows _NET_WM_PING: the protocol atom, the timestamp slot (here carrying the
	// serial), and the window.
	event.xclient.data.l[0] = static_cast<long>(m_ping);
	event.xclient.data.l[1] = static_cast<long>(serial);
	event.xclient.data.l[2] = static_cast<long>(window);
	// With an empty event mask, the event goes to the client that created the window.
	XSendEvent(m_display, window, False, NoEventMask, &event);
	// Flushed so the ping leaves at once rather than waiting in Xlib's buffer.
	XFlush(m_display);
	return true;
}

std::vector<unsigned long> GameWindows::answeredPings()
{
	std::vector<unsigned long> serials;
	// Drains every queued event; anything that is not a ping reply is dropped.
	while (XPending(m_display) > 0)
	{
		XEvent event;
		XNextEvent(m_display, &event);
		// Replies arrive as events on the root, which the constructor selected with
		// SubstructureNotifyMask.
		if (event.type == ClientMessage && event.xclient.message_type == m_protocols &&
			static_cast<Atom>(event.xclient.data.l[0]) == m_ping)
			serials.push_back(static_cast<unsigned long>(event.xclient.data.l[1]));
	}
	return serials;
}

void GameWindows::flush()
{
	XFlush(m_display);
}

} // soak
