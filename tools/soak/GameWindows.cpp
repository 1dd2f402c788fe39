// The soak's X connection: the game's windows on the soak's server, input into them, pings and force-closes.
#include "GameWindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>

namespace soak
{

namespace
{
std::atomic<bool> s_broken(false);

/** Windows vanish between the soak's look and its request: such an error is expected. */
int ignoreError(Display*, XErrorEvent*)
{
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
	m_display(nullptr), m_root(0), m_protocols(0), m_ping(0), m_pid(0)
{
	m_display = XOpenDisplay(display.c_str());
	if (!m_display)
		return;
	XSetErrorHandler(ignoreError);
	XSetIOErrorHandler(noteBroken);
	m_root = DefaultRootWindow(m_display);
	m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
	m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
	m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
	// The answers to pings come to the root.
	XSelectInput(m_display, m_root, SubstructureNotifyMask);
	int event = 0, error = 0, major = 0, minor = 0;
	if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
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

std::vector<GameWindows::Place> GameWindows::viewable()
{
	std::vector<Place> places;
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(m_display, m_root, &root, &parent, &children, &count))
		return places;
	for (unsigned i = 0; i < count; ++i)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable ||
			attributes.c_class != InputOutput)
			continue;
		places.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height});
	}
	if (children)
		XFree(children);
	return places;
}

long GameWindows::pidOf(Window window)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	long pid = 0;
	if (XGetWindowProperty(m_display, window, m_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
			&data) == Success && data && format == 32 && count == 1)
		pid = *reinterpret_cast<long*>(data);
	if (data)
		XFree(data);
	return pid;
}

bool GameWindows::isViewable(Window window)
{
	for (const Place& place : viewable())
	{
		if (place.window == window)
			return true;
	}
	return false;
}

void GameWindows::moveTo(int x, int y)
{
	XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
}

void GameWindows::press(int x, int y)
{
	moveTo(x, y);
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
	XSync(m_display, False);
}

bool GameWindows::ping(Window window, unsigned long serial)
{
	Atom* protocols = nullptr;
	int count = 0;
	bool pings = false;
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
	event.xclient.data.l[0] = static_cast<long>(m_ping);
	event.xclient.data.l[1] = static_cast<long>(serial);
	event.xclient.data.l[2] = static_cast<long>(window);
	XSendEvent(m_display, window, False, NoEventMask, &event);
	XFlush(m_display);
	return true;
}

std::vector<unsigned long> GameWindows::answeredPings()
{
	std::vector<unsigned long> serials;
	while (XPending(m_display) > 0)
	{
		XEvent event;
		XNextEvent(m_display, &event);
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
