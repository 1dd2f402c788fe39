// A page's own dialogs (alert, confirm, prompt, a leave-page question): each a window over the game until answered.
#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <vector>
#include <webkit2/webkit2.h>

/**
 * Shows each dialog a page asks for in a window of its own over the game's
 * window, whatever the page's window does: a page loads hidden until the
 * game shows it, and may ask in its head, and the game may fade a page out
 * while it asks. The dialog takes the keyboard: Return presses its default
 * button (OK, Leave), Escape or a window manager's close its other one. The
 * page waits meanwhile, its web process running none of its scripts, yet
 * nothing is stuck: onWaiting says when that wait starts and ends.
 */
class ScriptDialogs
{
public:
	/**
	 * gameWindow: the X id of the game's window, which the dialogs belong to
	 * and sit in the middle of; 0 for none (the screen's middle). onWaiting
	 * hears true as the first dialog opens and false once the last is answered.
	 */
	ScriptDialogs(WebKitWebView* view, unsigned long gameWindow, std::function<void(bool waiting)> onWaiting);

	/** The dialogs still open go unanswered: the page hears what their Escape would have said. */
	~ScriptDialogs();

	/** Whether a dialog waits for the player. */
	bool waiting() const { return !m_shown.empty(); }

	/** Raises the open dialogs over the page's window, which was just shown or raised, and gives them the keyboard. */
	void keepInFront();

private:
	struct Shown;

	WebKitWebView* m_view;
	unsigned long m_gameWindow;
	std::function<void(bool)> m_onWaiting;
	std::vector<std::unique_ptr<Shown>> m_shown;

	void show(WebKitScriptDialog* request);
	void answer(Shown* shown, bool confirmed);

	static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer data);
	static gboolean onMapped(GtkWidget* window, GdkEvent* event, gpointer data);
	static void onResponse(GtkDialog* window, gint response, gpointer data);

	ScriptDialogs(const ScriptDialogs&) = delete;
	ScriptDialogs& operator=(const ScriptDialogs&) = delete;
};
