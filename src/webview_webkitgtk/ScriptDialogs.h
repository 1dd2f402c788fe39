// A page's own dialogs (alert, confirm, prompt, a leave-page question): shown by the toolkit, watched while open.
#pragma once

#include <functional>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/**
 * Shows each dialog a page asks for as the toolkit shows it, a widget
 * inside the view, and says when the page starts and stops waiting for the
 * player's answer: meanwhile the toolkit's web process runs none of the
 * page's scripts, yet nothing is stuck.
 */
class ScriptDialogs
{
public:
	/** onWaiting hears true as the first dialog opens and false once the last one is gone. */
	ScriptDialogs(WebKitWebView* view, std::function<void(bool waiting)> onWaiting);

	/** Whether a dialog waits for the player. */
	bool waiting() const { return m_open > 0; }

private:
	std::function<void(bool)> m_onWaiting;
	int m_open = 0;

	static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);
	static void onDialogGone(GtkWidget* dialog, gpointer data);

	ScriptDialogs(const ScriptDialogs&) = delete;
	ScriptDialogs& operator=(const ScriptDialogs&) = delete;
};
