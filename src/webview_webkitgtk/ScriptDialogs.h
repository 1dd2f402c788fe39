// A page's own dialogs (alert, confirm, prompt, a leave-page question): each a window over the game until answered.
#pragma once

#include "webview_webkitgtk/ScriptDialogWindow.h"

#include <X11/Xlib.h>
#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <vector>
#include <webkit2/webkit2.h>

/**
 * Shows each dialog a page asks for in a window of its own, modal, over the
 * page's window while that shows and over the game's while it does not (a
 * page loads hidden until the game shows it, and may ask in its head, and
 * the game may fade a page out while it asks): a window manager keeps it
 * over them whatever the player clicks, and gives it the keyboard when the
 * player clicks either. It shows in the middle of the game window, on the
 * screen and no larger than it. It takes the keyboard as it shows where a
 * window of the game's, or none, has it; where another program has it, it
 * asks for the player's attention instead. Return presses its default button
 * (OK, Leave), Escape or a window manager's close its other one; at the
 * answer, the keyboard goes back to the game's window that had it. The page
 * waits meanwhile, its web process running none of its scripts, yet nothing
 * is stuck: onWaiting says when that wait starts and ends.
 */
class ScriptDialogs
{
public:
	/**
	 * page: the page's window. gameWindow: the X id of the game's window,
	 * which the dialogs sit in the middle of; 0 for none (the screen's
	 * middle). onWaiting hears true as the first dialog opens and false once
	 * the last is answered.
	 */
	ScriptDialogs(WebKitWebView* view, GtkWidget* page, unsigned long gameWindow,
		std::function<void(bool waiting)> onWaiting);

	/** The dialogs still open go unanswered: the page hears what their Escape would have said. */
	~ScriptDialogs();

	/** Whether a dialog waits for the player. */
	bool waiting() const { return !m_shown.empty(); }

	/**
	 * The page's window was just shown or raised: the open dialogs belong to
	 * it, are raised over it, and take the keyboard where it is the game's.
	 */
	void pageShown();

	/** The page's window is about to be hidden: the open dialogs belong to the game's window meanwhile. */
	void pageHiding();

private:
	struct Shown;

	WebKitWebView* m_view;
	GtkWidget* m_page;
	unsigned long m_gameWindow;
	std::function<void(bool)> m_onWaiting;
	std::vector<std::unique_ptr<Shown>> m_shown;

	/** The window the dialogs belong to: the page's while it shows, else the game's. */
	unsigned long owner() const;
	/** Where the keyboard goes at shown's answer. */
	Window keyboardBack(const Shown& shown) const;
	void show(WebKitScriptDialog* request);
	void answer(Shown* shown, bool confirmed);

	static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer data);
	static gboolean onMapped(GtkWidget* window, GdkEvent* event, gpointer data);
	static gboolean onFocused(GtkWidget* window, GdkEvent* event, gpointer data);
	static void onResponse(GtkDialog* window, gint response, gpointer data);

	ScriptDialogs(const ScriptDialogs&) = delete;
	ScriptDialogs& operator=(const ScriptDialogs&) = delete;
};
