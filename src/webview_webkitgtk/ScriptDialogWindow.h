// The window of one of a page's own dialogs: its message, a prompt's field, its buttons; fitted onto the screen.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/**
 * The most characters of a page's message a dialog shows: the rest is cut,
 * an ellipsis in its place, as browsers bound their dialogs' text. The
 * toolkit lays a message out whole, several times over, as it sizes the
 * window: 10,000 characters took half a second, hundreds of thousands held
 * the page's process for longer than the game waits for it.
 */
const long SCRIPT_DIALOG_MESSAGE_LIMIT = 3000;

/** A page dialog's window, not yet shown, modal, so the page takes no input meanwhile. */
struct ScriptDialogWindow
{
	GtkWidget* window;
	/** Where the message scrolls, when it is taller than the screen leaves it room. */
	GtkWidget* message;
	/** The prompt's text field; null for the other kinds. */
	GtkWidget* entry;
};

/**
 * Makes the dialog's window for the toolkit's request: the page's message
 * as plain text (never markup: the page chooses it), up to
 * SCRIPT_DIALOG_MESSAGE_LIMIT characters, a text field for a prompt, and
 * its buttons, the confirming one the default, so that Return presses it,
 * in the prompt's field too. The window's title is the page's.
 */
ScriptDialogWindow makeScriptDialogWindow(WebKitWebView* view, WebKitScriptDialog* request);

/**
 * Where a dialog's middle goes: the game window's middle where it has one,
 * else the middle of the screen's work area. Read as the dialog is asked
 * for, and kept: the game window is not always where the player sees it
 * (a window manager moves it about while it animates its minimise and
 * restore).
 */
GdkPoint scriptDialogMiddle(unsigned long gameWindow);

/**
 * Sizes the dialog no larger than the screen's work area, the message
 * scrolling in what room is left, and places it with its middle at middle,
 * moved onto the work area as far as that would put any of it off. A window
 * manager's frame counts once the window shows: it is fitted again then.
 */
void fitScriptDialogWindow(const ScriptDialogWindow& dialog, GdkPoint middle);
