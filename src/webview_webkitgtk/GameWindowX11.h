// The page program's X windows and the game's: the toolkit's connection; windows the game's owns, placed over it.
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

/** The toolkit's X connection, which the page program's windows are made on. */
Display* toolkitXDisplay();

/** The X id of a realized top-level window of the toolkit's. */
Window xidOf(GtkWidget* window);

/**
 * Makes window, a top-level realized here, the game window's (WM_TRANSIENT_FOR)
 * before it is ever shown: a window manager keeps it over that window and in
 * its layer, so over the game filling the screen too, and under other
 * programs' windows. Without a window manager it is over the game because it
 * is shown after it. gameWindow 0: no game window, nothing done.
 */
void belongToGameWindow(GtkWidget* window, unsigned long gameWindow);

/**
 * Places window, not yet shown, in the middle of the game's window; in the
 * screen's where there is no game window, or it is gone.
 */
void placeInGameWindowMiddle(GtkWidget* window, unsigned long gameWindow);
