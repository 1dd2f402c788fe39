// The page program's X windows and the game's: the toolkit's connection; windows the game's owns, placed over it.
#include "webview_webkitgtk/GameWindowX11.h"

namespace
{
/** The middle of the game's window on the screen, in the X server's pixels; false where it is not known. */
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
} // namespace

Display* toolkitXDisplay()
{
	return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

Window xidOf(GtkWidget* window)
{
	return gdk_x11_window_get_xid(gtk_widget_get_window(window));
}

void belongToGameWindow(GtkWidget* window, unsigned long gameWindow)
{
	if (!gameWindow)
		return;
	gtk_widget_realize(window);
	XSetTransientForHint(toolkitXDisplay(), xidOf(window), gameWindow);
}

void placeInGameWindowMiddle(GtkWidget* window, unsigned long gameWindow)
{
	int x = 0, y = 0;
	if (!gameWindowMiddle(gameWindow, &x, &y))
	{
		gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
		return;
	}
	GtkRequisition size;
	gtk_widget_get_preferred_size(window, nullptr, &size);
	gtk_window_move(GTK_WINDOW(window), x - size.width / 2, y - size.height / 2);
}
