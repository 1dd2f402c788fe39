// The page program's X windows and the game's: the toolkit's connection, windows' owners, the work area, the keyboard.
#include "webview_webkitgtk/GameWindowX11.h"

#include <X11/Xatom.h>

// Last: the connection's own range of window ids, from a header whose min and max macros would break the rest.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace
{
/** How many owners (WM_TRANSIENT_FOR) are followed from a window to find the game's: a page's dialog's page's game. */
const int OWNER_STEPS = 3;

bool hasWindowManager()
{
	return gdk_x11_screen_supports_net_wm_hint(
		gdk_screen_get_default(), gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

/**
 * The window that the window manager names as its own
 * (_NET_SUPPORTING_WM_CHECK), or 0: openbox gives it the keyboard while no
 * window has it.
 */
Window windowManagersOwn(Display* x11)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* data = nullptr;
	Window found = 0;
	if (XGetWindowProperty(x11, DefaultRootWindow(x11), XInternAtom(x11, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
			False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
		data && count == 1 && format == 32)
		found = *reinterpret_cast<Window*>(data);
	if (data)
		XFree(data);
	return found;
}

Window keyboardFocus(Display* x11)
{
	Window focus = 0;
	int revert = 0;
	XGetInputFocus(x11, &focus, &revert);
	return focus;
}

Window parentOf(Display* x11, Window window)
{
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(x11, window, &root, &parent, &children, &count))
		return 0;
	if (children)
		XFree(children);
	return parent;
}

/**
 * The top-level window that window lies in: the one a window manager manages
 * (it gave it WM_STATE), else the root's child; window itself where gone.
 */
Window topLevelOf(Display* x11, Window window)
{
	const Atom state = XInternAtom(x11, "WM_STATE", False);
	const Window root = DefaultRootWindow(x11);
	Window top = window;
	for (Window at = window; at && at != root; top = at, at = parentOf(x11, at))
	{
		Atom type = None;
		int format = 0;
		unsigned long count = 0, left = 0;
		unsigned char* data = nullptr;
		XGetWindowProperty(x11, at, state, 0, 0, False, AnyPropertyType, &type, &format, &count, &left, &data);
		if (data)
			XFree(data);
		if (type != None)
			return at;
	}
	return top;
}

/** Whether window, or a window it lies in, is the game window or one of this program's, or belongs to one. */
bool isTheGames(Display* x11, Window window, unsigned long gameWindow, int steps)
{
	const Window root = DefaultRootWindow(x11);
	for (Window at = window; at && at != root; at = parentOf(x11, at))
	{
		if ((gameWindow && at == gameWindow) || madeHere(at))
			return true;
		Window owner = 0;
		if (steps > 0 && XGetTransientForHint(x11, at, &owner) && owner &&
			isTheGames(x11, owner, gameWindow, steps - 1))
			return true;
	}
	return false;
}
} // namespace

Display* toolkitXDisplay()
{
	return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

Window xidOf(GtkWidget* window)
{
	return gdk_x11_window_get_xid(gtk_widget_get_window(window));
}

bool madeHere(Window window)
{
	Display* x11 = toolkitXDisplay();
	// Every window this connection made has an id from its own range.
	return (window & ~x11->resource_mask) == x11->resource_base;
}

void belongTo(GtkWidget* window, unsigned long owner)
{
	gtk_widget_realize(window);
	if (owner)
		XSetTransientForHint(toolkitXDisplay(), xidOf(window), owner);
	else
		XDeleteProperty(toolkitXDisplay(), xidOf(window), XA_WM_TRANSIENT_FOR);
}

bool gameWindowMiddle(unsigned long gameWindow, int* x, int* y)
{
	if (!gameWindow)
		return false;
	Display* x11 = toolkitXDisplay();
	// A game window gone meanwhile fails the calls: the toolkit's error trap, which every call here runs under,
	// keeps the error from ending the process.
	XWindowAttributes attributes;
	Window child = 0;
	int left = 0, top = 0;
	if (!XGetWindowAttributes(x11, gameWindow, &attributes) ||
		!XTranslateCoordinates(x11, gameWindow, attributes.root, 0, 0, &left, &top, &child))
		return false;
	*x = left + attributes.width / 2;
	*y = top + attributes.height / 2;
	return true;
}

GdkRectangle workAreaAt(int x, int y)
{
	GdkRectangle area = {0, 0, 0, 0};
	GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y);
	if (monitor)
		gdk_monitor_get_workarea(monitor, &area);
	return area;
}

bool stillShows(Window window)
{
	XWindowAttributes attributes;
	return window == None || window == PointerRoot ||
		(XGetWindowAttributes(toolkitXDisplay(), window, &attributes) && attributes.map_state == IsViewable);
}

Window keyboardTopLevel()
{
	const Window focus = keyboardFocus(toolkitXDisplay());
	return focus == None || focus == PointerRoot ? focus : topLevelOf(toolkitXDisplay(), focus);
}

bool keyboardIsTheGames(unsigned long gameWindow)
{
	Display* x11 = toolkitXDisplay();
	const Window focus = keyboardFocus(x11);
	return focus == None || focus == PointerRoot || focus == DefaultRootWindow(x11) ||
		focus == windowManagersOwn(x11) || isTheGames(x11, focus, gameWindow, OWNER_STEPS);
}

void giveKeyboardTo(Window window, guint32 time)
{
	if (!hasWindowManager())
	{
		XSetInputFocus(toolkitXDisplay(), window, RevertToParent, CurrentTime);
		return;
	}
	if (window == None || window == PointerRoot)
		return;
	// The toolkit asks the window manager to activate it (_NET_ACTIVE_WINDOW), another program's window too.
	GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), window);
	if (!foreign)
		return;
	gdk_window_focus(foreign, time);
	g_object_unref(foreign);
}
