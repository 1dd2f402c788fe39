// A page's own dialogs (alert, confirm, prompt, a leave-page question): each a window over the game until answered.
#include "webview_webkitgtk/ScriptDialogs.h"

#include "webview_webkitgtk/GameWindowX11.h"

#include <algorithm>

namespace
{
/** Raises the dialog's window and gives it the keyboard. */
void present(GtkWidget* window)
{
	gtk_window_present_with_time(GTK_WINDOW(window), gdk_x11_get_server_time(gtk_widget_get_window(window)));
}
} // namespace

/** One dialog shown: the toolkit's request, held until answered, and its window. */
struct ScriptDialogs::Shown
{
	ScriptDialogs* dialogs;
	WebKitScriptDialog* request;
	ScriptDialogWindow dialog;
	/** Where its middle stays: the game window's as it was asked for. */
	GdkPoint middle;
	/** Whether it was fitted with a window manager's frame counted, once shown. */
	bool framed;
	/** Whether the keyboard was the game's as the dialog showed, and where it was then. */
	bool tookKeyboard;
	Window keyboardBefore;
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view, GtkWidget* page, unsigned long gameWindow,
	std::function<void(bool)> onWaiting) :
	m_view(view), m_page(page), m_gameWindow(gameWindow), m_onWaiting(std::move(onWaiting))
{
	g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
}

ScriptDialogs::~ScriptDialogs()
{
	g_signal_handlers_disconnect_by_data(m_view, this);
	for (const std::unique_ptr<Shown>& shown : m_shown)
	{
		g_signal_handlers_disconnect_by_data(shown->dialog.window, shown.get());
		gtk_widget_destroy(shown->dialog.window);
		webkit_script_dialog_close(shown->request);
		webkit_script_dialog_unref(shown->request);
	}
}

void ScriptDialogs::pageShown()
{
	const bool gamesKeyboard = keyboardIsTheGames(m_gameWindow);
	const unsigned long belongsTo = owner();
	for (const std::unique_ptr<Shown>& shown : m_shown)
	{
		belongTo(shown->dialog.window, belongsTo);
		// Without a window manager, stacking is each program's own doing.
		gdk_window_raise(gtk_widget_get_window(shown->dialog.window));
		if (gamesKeyboard)
			present(shown->dialog.window);
	}
}

void ScriptDialogs::pageHiding()
{
	for (const std::unique_ptr<Shown>& shown : m_shown)
		belongTo(shown->dialog.window, m_gameWindow);
}

unsigned long ScriptDialogs::owner() const
{
	return gtk_widget_get_visible(m_page) ? xidOf(m_page) : m_gameWindow;
}

/**
 * The window of the game's that had the keyboard as the dialog took it,
 * while it still shows; where it had not (the player came back to the game
 * later, clicking the game or the page, which the window manager gives the
 * dialog), or it is gone from the screen since (the page hidden, the game's
 * message box closed), the page's while it shows, else the game's.
 */
Window ScriptDialogs::keyboardBack(const Shown& shown) const
{
	if (shown.tookKeyboard && stillShows(shown.keyboardBefore))
		return shown.keyboardBefore;
	return gtk_widget_get_visible(m_page) ? xidOf(m_page) : m_gameWindow;
}

/**
 * Held by its reference, the toolkit's request waits for the answer, the
 * page with it, however long the player takes, until it is closed.
 */
gboolean ScriptDialogs::onScriptDialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data)
{
	static_cast<ScriptDialogs*>(data)->show(request);
	// Shown: the toolkit's own dialog, inside the page's window, is not.
	return TRUE;
}

void ScriptDialogs::show(WebKitScriptDialog* request)
{
	std::unique_ptr<Shown> shown(
		new Shown{this, webkit_script_dialog_ref(request), makeScriptDialogWindow(m_view, request),
			scriptDialogMiddle(m_gameWindow), false, false, None});
	GtkWidget* window = shown->dialog.window;
	g_signal_connect(window, "response", G_CALLBACK(onResponse), shown.get());
	g_signal_connect(window, "map-event", G_CALLBACK(onMapped), shown.get());
	g_signal_connect(window, "focus-in-event", G_CALLBACK(onFocused), shown.get());
	belongTo(window, owner());
	fitScriptDialogWindow(shown->dialog, shown->middle);
	// Keys the player types in another program must not answer a question the player has not seen there: the
	// window manager is asked not to give it the keyboard, and to draw the player's attention to it.
	shown->tookKeyboard = keyboardIsTheGames(m_gameWindow);
	if (shown->tookKeyboard)
		shown->keyboardBefore = keyboardTopLevel();
	else
	{
		gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
		gtk_window_set_urgency_hint(GTK_WINDOW(window), TRUE);
	}
	gtk_widget_show(window);
	m_shown.push_back(std::move(shown));
	if (m_shown.size() == 1)
		m_onWaiting(true);
}

/**
 * Viewable now, under a window manager's frame too: the first time, the frame
 * is fitted onto the screen about the same middle (mapped again as the game
 * is restored, the dialog keeps its place: the game window is then still on
 * its way back). The dialog takes the keyboard where it is still the game's,
 * so Return answers it at once. Without a window manager nobody else would
 * give it; with one, the request is the manager's to grant.
 */
gboolean ScriptDialogs::onMapped(GtkWidget* window, GdkEvent*, gpointer data)
{
	auto shown = static_cast<Shown*>(data);
	if (!shown->framed)
	{
		shown->framed = true;
		fitScriptDialogWindow(shown->dialog, shown->middle);
	}
	if (shown->tookKeyboard && keyboardIsTheGames(shown->dialogs->m_gameWindow))
		present(window);
	return FALSE;
}

/** The player is at the dialog: it no longer asks for attention. */
gboolean ScriptDialogs::onFocused(GtkWidget* window, GdkEvent*, gpointer)
{
	gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
	return FALSE;
}

/** Return, a button, Escape or a window manager's close: only the default button confirms. */
void ScriptDialogs::onResponse(GtkDialog*, gint response, gpointer data)
{
	auto shown = static_cast<Shown*>(data);
	shown->dialogs->answer(shown, response == GTK_RESPONSE_OK);
}

void ScriptDialogs::answer(Shown* shown, bool confirmed)
{
	WebKitScriptDialog* request = shown->request;
	switch (webkit_script_dialog_get_dialog_type(request))
	{
	case WEBKIT_SCRIPT_DIALOG_CONFIRM:
	case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
		webkit_script_dialog_confirm_set_confirmed(request, confirmed);
		break;
	case WEBKIT_SCRIPT_DIALOG_PROMPT:
		// Left unset, the page's prompt gives null, as a cancelled one does.
		if (confirmed)
			webkit_script_dialog_prompt_set_text(request, gtk_entry_get_text(GTK_ENTRY(shown->dialog.entry)));
		break;
	default:
		break;
	}
	GtkWidget* window = shown->dialog.window;
	const bool hadKeyboard = keyboardTopLevel() == xidOf(window);
	const Window back = keyboardBack(*shown);
	// The player's answer: the window manager gives the keyboard back for it, as for the player's own click.
	const guint32 answeredAt = gtk_get_current_event_time();
	webkit_script_dialog_close(request);
	webkit_script_dialog_unref(request);
	g_signal_handlers_disconnect_by_data(window, shown);
	m_shown.erase(std::find_if(m_shown.begin(), m_shown.end(),
		[shown](const std::unique_ptr<Shown>& open) { return open.get() == shown; }));
	// The wait's end is told before the window goes: once it is seen gone, the game has been told.
	if (m_shown.empty())
		m_onWaiting(false);
	gtk_widget_destroy(window);
	// Asked after the window went, so that a window manager's own choice as it goes comes first and gives way.
	if (hadKeyboard && back != None)
		giveKeyboardTo(back, answeredAt);
}
