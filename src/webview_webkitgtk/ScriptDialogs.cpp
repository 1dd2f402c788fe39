// A page's own dialogs (alert, confirm, prompt, a leave-page question): each a window over the game until answered.
#include "webview_webkitgtk/ScriptDialogs.h"

#include "webview_webkitgtk/GameWindowX11.h"

#include <algorithm>

namespace
{
/** What the dialog asks of a page that wants the player to stay; the page's own words, if any, follow. */
const char* const LEAVE_QUESTION = "Leave this page?";

/** Raises the dialog's window and gives it the keyboard. */
void present(GtkWidget* window)
{
	gtk_window_present_with_time(GTK_WINDOW(window), gdk_x11_get_server_time(gtk_widget_get_window(window)));
}

const char* textOr(const char* text, const char* otherwise)
{
	return text && *text ? text : otherwise;
}

/**
 * The dialog's window, not yet shown: the page's message as plain text
 * (never markup: the page chooses it), a text field for a prompt, and
 * modal, so the page takes no input meanwhile. entry: the prompt's text
 * field, or null.
 */
GtkWidget* makeWindow(WebKitWebView* view, WebKitScriptDialog* request, GtkWidget** entry)
{
	const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
	const char* message = textOr(webkit_script_dialog_get_message(request), "");
	const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
	GtkWidget* window = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
		type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
		leaving ? LEAVE_QUESTION : message);
	if (leaving && *message)
		gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(window), "%s", message);
	if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
		gtk_dialog_add_button(GTK_DIALOG(window), leaving ? "Stay" : "Cancel", GTK_RESPONSE_CANCEL);
	GtkWidget* confirm = gtk_dialog_add_button(GTK_DIALOG(window), leaving ? "Leave" : "OK", GTK_RESPONSE_OK);
	gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
	*entry = nullptr;
	if (type == WEBKIT_SCRIPT_DIALOG_PROMPT)
	{
		*entry = gtk_entry_new();
		gtk_entry_set_text(GTK_ENTRY(*entry), textOr(webkit_script_dialog_prompt_get_default_text(request), ""));
		gtk_entry_set_activates_default(GTK_ENTRY(*entry), TRUE);
		gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window))), *entry);
		gtk_widget_show(*entry);
	}
	// Return presses the default button, in the prompt's field too.
	gtk_widget_grab_focus(*entry ? *entry : confirm);
	gtk_window_set_title(GTK_WINDOW(window), textOr(webkit_web_view_get_title(view), ""));
	gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
	return window;
}
} // namespace

/** One dialog shown: the toolkit's request, held until answered, and its window. */
struct ScriptDialogs::Shown
{
	ScriptDialogs* owner;
	WebKitScriptDialog* request;
	GtkWidget* window;
	/** The prompt's text field; null for the other kinds. */
	GtkWidget* entry;
	/** Where the keyboard was before the dialog took it: it goes back there at the answer. */
	Window focusBefore;
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view, unsigned long gameWindow, std::function<void(bool)> onWaiting) :
	m_view(view), m_gameWindow(gameWindow), m_onWaiting(std::move(onWaiting))
{
	g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
}

ScriptDialogs::~ScriptDialogs()
{
	g_signal_handlers_disconnect_by_data(m_view, this);
	for (const std::unique_ptr<Shown>& shown : m_shown)
	{
		g_signal_handlers_disconnect_by_data(shown->window, shown.get());
		gtk_widget_destroy(shown->window);
		webkit_script_dialog_close(shown->request);
		webkit_script_dialog_unref(shown->request);
	}
}

void ScriptDialogs::keepInFront()
{
	for (const std::unique_ptr<Shown>& shown : m_shown)
		present(shown->window);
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
	std::unique_ptr<Shown> shown(new Shown{this, webkit_script_dialog_ref(request), nullptr, nullptr, 0});
	shown->window = makeWindow(m_view, request, &shown->entry);
	g_signal_connect(shown->window, "response", G_CALLBACK(onResponse), shown.get());
	g_signal_connect(shown->window, "map-event", G_CALLBACK(onMapped), shown.get());
	belongToGameWindow(shown->window, m_gameWindow);
	placeInGameWindowMiddle(shown->window, m_gameWindow);
	int revert = 0;
	XGetInputFocus(toolkitXDisplay(), &shown->focusBefore, &revert);
	gtk_widget_show(shown->window);
	m_shown.push_back(std::move(shown));
	if (m_shown.size() == 1)
		m_onWaiting(true);
}

/**
 * Viewable now, under a window manager's frame too: the dialog takes the
 * keyboard, so Return answers it at once. Without a window manager nobody
 * else would give it; with one, the request is the manager's to grant.
 */
gboolean ScriptDialogs::onMapped(GtkWidget* window, GdkEvent*, gpointer)
{
	present(window);
	return FALSE;
}

/** Return, a button, Escape or a window manager's close: only the default button confirms. */
void ScriptDialogs::onResponse(GtkDialog*, gint response, gpointer data)
{
	auto shown = static_cast<Shown*>(data);
	shown->owner->answer(shown, response == GTK_RESPONSE_OK);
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
			webkit_script_dialog_prompt_set_text(request, gtk_entry_get_text(GTK_ENTRY(shown->entry)));
		break;
	default:
		break;
	}
	// Without a window manager the keyboard would go wherever the pointer happens to be.
	Window focus = 0;
	int revert = 0;
	XGetInputFocus(toolkitXDisplay(), &focus, &revert);
	if (focus == xidOf(shown->window))
		XSetInputFocus(toolkitXDisplay(), shown->focusBefore, RevertToParent, CurrentTime);
	webkit_script_dialog_close(request);
	webkit_script_dialog_unref(request);
	GtkWidget* window = shown->window;
	g_signal_handlers_disconnect_by_data(window, shown);
	m_shown.erase(std::find_if(m_shown.begin(), m_shown.end(),
		[shown](const std::unique_ptr<Shown>& open) { return open.get() == shown; }));
	// The wait's end is told before the window goes: once it is seen gone, the game has been told.
	if (m_shown.empty())
		m_onWaiting(false);
	gtk_widget_destroy(window);
}
