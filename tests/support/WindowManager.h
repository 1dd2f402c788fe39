// A window manager of the test's own (openbox): starting it, asking it as a player would, reading its lists.
#pragma once

#include "support/ScratchDir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "support/PrivateXServer.h"
#include <X11/Xatom.h>

namespace windowmanager
{

/** How long the window manager may take to start. */
const int START_MS = 60000;
/** The X screen of the test's server. */
const int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 1024;

/** Waits up to ms for the test to hold; whether it did. */
inline bool waitUntil(int ms, const std::function<bool()>& test)
{
	for (int waited = 0; waited < ms; waited += 50)
	{
		if (test())
			return true;
		usleep(50 * 1000);
	}
	return test();
}

/** The ids a list property of window holds (windows or atoms, as kind says), in its order. */
inline std::vector<unsigned long> listProperty(Display* display, Window window, const char* property, Atom kind)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* data = nullptr;
	std::vector<unsigned long> ids;
	if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, kind, &type,
			&format, &count, &left, &data) == Success &&
		data && format == 32)
	{
		const unsigned long* listed = reinterpret_cast<const unsigned long*>(data);
		ids.assign(listed, listed + count);
	}
	if (data)
		XFree(data);
	return ids;
}

/** The windows a window property of the root lists (_NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING), in its order. */
inline std::vector<Window> rootList(Display* display, const char* property)
{
	return listProperty(display, DefaultRootWindow(display), property, XA_WINDOW);
}

/** Whether the window manager lists state among the window's (_NET_WM_STATE). */
inline bool hasState(Display* display, Window window, const char* state)
{
	const std::vector<unsigned long> states = listProperty(display, window, "_NET_WM_STATE", XA_ATOM);
	return std::count(states.begin(), states.end(), XInternAtom(display, state, False)) > 0;
}

/** Whether the window manager has said it runs (its check window on the root). */
inline bool managed(Display* display)
{
	return rootList(display, "_NET_SUPPORTING_WM_CHECK").size() == 1;
}

/** The client window titled title among those the window manager lists, or 0. */
inline Window managedWindowNamed(Display* display, const std::string& title)
{
	for (Window window : rootList(display, "_NET_CLIENT_LIST"))
	{
		XTextProperty name;
		if (XGetWMName(display, window, &name) && name.value)
		{
			const bool named = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
			XFree(name.value);
			if (named)
				return window;
		}
	}
	return 0;
}

/** Whether the window manager stacks upper above lower (both clients it manages). */
inline bool stackedAbove(Display* display, Window upper, Window lower)
{
	const std::vector<Window> bottomToTop = rootList(display, "_NET_CLIENT_LIST_STACKING");
	const auto u = std::find(bottomToTop.begin(), bottomToTop.end(), upper);
	const auto l = std::find(bottomToTop.begin(), bottomToTop.end(), lower);
	return u != bottomToTop.end() && l != bottomToTop.end() && u > l;
}

/** Sends the window manager a message about window with up to five numbers, as the root's listeners take it (EWMH). */
inline void tellWindowManager(Display* display, Window window, const char* what, std::initializer_list<long> data)
{
	XEvent event;
	std::memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, what, False);
	event.xclient.format = 32;
	std::copy(data.begin(), data.begin() + std::min<size_t>(data.size(), 5), event.xclient.data.l);
	XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
	XFlush(display);
}

/** Activates the window (raised, given the keyboard) as a player does by choosing it in a task list. */
inline void activate(Display* display, Window window)
{
	tellWindowManager(display, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime}); // 2: a pager's, the player's choice
}

/**
 * Returns once the window manager has handled what the server sent it
 * before, such as a click the test made (it handles its events in turn, and
 * then answers a request for a window's frame extents); false when it did
 * not answer within ms.
 */
inline bool caughtUp(Display* display, int ms)
{
	const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
	XSelectInput(display, probe, PropertyChangeMask);
	tellWindowManager(display, probe, "_NET_REQUEST_FRAME_EXTENTS", {});
	XEvent event;
	const bool answered = waitUntil(ms, [&] { return XCheckTypedWindowEvent(display, probe, PropertyNotify, &event); });
	XDestroyWindow(display, probe);
	XFlush(display);
	return answered;
}

/** Asks the window manager to add or remove one or two states of the window (_NET_WM_STATE), as a player would. */
inline void changeStates(Display* display, Window window, bool add, const char* first, const char* second = nullptr)
{
	// 1 or 0: _NET_WM_STATE_ADD or _REMOVE; the last 1: a normal application's request.
	tellWindowManager(display, window, "_NET_WM_STATE",
		{add ? 1 : 0, static_cast<long>(XInternAtom(display, first, False)),
			second ? static_cast<long>(XInternAtom(display, second, False)) : 0, 1});
}

/** Starts openbox on server with its files in scratch; its output, when it failed, is in scratch's openbox.txt. */
inline testsupport::OwnedProcess startOpenbox(const testsupport::PrivateXServer& server,
	const testsupport::ScratchDir& scratch)
{
	return testsupport::OwnedProcess(server.startClient({"/bin/sh", "-c", "exec openbox --sm-disable"},
		{"HOME=" + scratch.path(), "XDG_CONFIG_HOME=" + scratch.file("config")}, scratch.file("openbox.txt")));
}

} // windowmanager
