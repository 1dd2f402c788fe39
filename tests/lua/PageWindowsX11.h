// The X windows of this process's pages, as another program on the display sees them.
#pragma once

#include "support/Processes.h"
#include "support/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace webkitgtktest
{

/** The process that made an X window (_NET_WM_PID), or 0 when it does not say. */
inline pid_t windowProcess(Display* display, Window window)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* data = nullptr;
	pid_t pid = 0;
	if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
			&type, &format, &count, &left, &data) == Success && data && count == 1 && format == 32)
		pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
	if (data)
		XFree(data);
	return pid;
}

/** The window's children, bottom to top; its parent too where asked (0 where it is gone). */
inline std::vector<Window> childrenOf(Display* display, Window window, Window* parent = nullptr)
{
	Window root = 0, up = 0;
	Window* children = nullptr;
	unsigned count = 0;
	std::vector<Window> found;
	if (XQueryTree(display, window, &root, &up, &children, &count))
		found.assign(children, children + count);
	if (children)
		XFree(children);
	if (parent)
		*parent = up;
	return found;
}

/** The window's parent, or 0 where it is gone. */
inline Window parentWindowOf(Display* display, Window window)
{
	Window parent = 0;
	childrenOf(display, window, &parent);
	return parent;
}

inline bool viewable(Display* display, Window window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

/**
 * The top-level windows that show of this process's pages, each made by a
 * page's process of its own: the root's children, or under a window manager,
 * which puts each in a frame of its own, the windows it manages.
 */
inline std::vector<Window> shownTopLevels(Display* display)
{
	std::vector<Window> topLevels = windowmanager::rootList(display, "_NET_CLIENT_LIST");
	if (!windowmanager::managed(display))
		topLevels = childrenOf(display, DefaultRootWindow(display));
	std::vector<Window> shown;
	for (Window window : topLevels)
		if (testsupport::parentOf(windowProcess(display, window)) == getpid() && viewable(display, window))
			shown.push_back(window);
	return shown;
}

} // webkitgtktest
