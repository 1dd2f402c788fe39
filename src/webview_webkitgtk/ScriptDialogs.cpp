// A page's own dialogs (alert, confirm, prompt, a leave-page question): shown by the toolkit, watched while open.
#include "webview_webkitgtk/ScriptDialogs.h"

#include <algorithm>
#include <vector>

namespace
{
/** The widgets inside the view, the toolkit's own among them. */
std::vector<GtkWidget*> childrenOf(WebKitWebView* view)
{
	std::vector<GtkWidget*> found;
	gtk_container_forall(GTK_CONTAINER(view),
		[](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); }, &found);
	return found;
}
} // namespace

ScriptDialogs::ScriptDialogs(WebKitWebView* view, std::function<void(bool)> onWaiting) :
	m_onWaiting(std::move(onWaiting))
{
	g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
}

/**
 * The toolkit's own handler shows the dialog, a widget it adds inside the
 * view, which it destroys once the player has answered (or the page went):
 * that end is the end of the wait. A dialog shown no such way leaves the
 * page judged as any other, as the end of its wait could not be told.
 */
gboolean ScriptDialogs::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data)
{
	auto self = static_cast<ScriptDialogs*>(data);
	const std::vector<GtkWidget*> before = childrenOf(view);
	WEBKIT_WEB_VIEW_GET_CLASS(view)->script_dialog(view, dialog);
	for (GtkWidget* child : childrenOf(view))
	{
		if (std::find(before.begin(), before.end(), child) != before.end())
			continue;
		g_signal_connect(child, "destroy", G_CALLBACK(onDialogGone), self);
		if (self->m_open++ == 0)
			self->m_onWaiting(true);
	}
	// Shown: the toolkit's handler is not run a second time.
	return TRUE;
}

void ScriptDialogs::onDialogGone(GtkWidget* dialog, gpointer data)
{
	auto self = static_cast<ScriptDialogs*>(data);
	g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(onDialogGone), self);
	if (--self->m_open == 0)
		self->m_onWaiting(false);
}
