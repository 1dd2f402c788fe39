// The page program's X windows and the game's: the toolkit's connection, windows' owners, the work area, the keyboard.
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

/** The toolkit's X connection, which the page program's windows are made on. */
Display* toolkitXDisplay();

/** The X id of a realized top-level window of the toolkit's. */
Window xidOf(GtkWidget* window);

/** Whether this program's X connection made the window (the page's, its dialogs, the toolkit's hidden ones). */
bool madeHere(Window window);

/**
 * Makes window, a top-level realized here, owner's (WM_TRANSIENT_FOR), shown
 * or not: a window manager keeps it over that window and in its layer, so
 * over the game filling the screen too, and under other programs' windows.
 * Without a window manager it is over the game because it is shown after it.
 * owner 0: it belongs to no window.
 */
void belongTo(GtkWidget* window, unsigned long owner);

/**
 * The middle of the game's window on the screen, in the X server's pixels;
 * false where there is no game window, or it is gone.
 */
bool gameWindowMiddle(unsigned long gameWindow, int* x, int* y);

/**
 * The screen's work area (where no panel of the desktop's sits) on the
 * monitor at (x, y), or the nearest one: all of the monitor without a window
 * manager.
 */
GdkRectangle workAreaAt(int x, int y);

/**
 * Whether the keyboard is on a window of the game's, or on none: the game
 * window, the page program's windows, a window inside or belonging to one of
 * them (the game's message box, another page's window and its dialogs), or
 * the window manager's own, where it keeps the keyboard while no window has it.
 */
bool keyboardIsTheGames(unsigned long gameWindow);

/**
 * Whether the keyboard may go back to window, a top-level's X id as
 * keyboardTopLevel gives it: it shows on the screen (not destroyed,
 * hidden or minimised since), or it is None or PointerRoot, which are no
 * windows.
 */
bool stillShows(Window window);

/**
 * The top-level window that has the keyboard, or a window inside it (the
 * toolkit gives it to one of its own there): the top-level's X id (the one a
 * window manager manages), or None or PointerRoot.
 */
Window keyboardTopLevel();

/**
 * Gives the keyboard to window (a top-level's X id, or None or PointerRoot),
 * time being the player's deed that asks for it: through the window manager
 * where one runs, which may decline it; else at once.
 */
void giveKeyboardTo(Window window, guint32 time);
