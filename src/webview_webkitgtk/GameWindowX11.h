// The page program's windows and the game's: owned by the game's window, and placed over it.
#pragma once

#include <gtk/gtk.h>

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
