// The window of one of a page's own dialogs: its message, a prompt's field, its buttons; fitted onto the screen.
#include "webview_webkitgtk/ScriptDialogWindow.h"

#include "webview_webkitgtk/GameWindowX11.h"

#include <algorithm>
#include <string>

namespace
{
/** What the dialog asks of a page that wants the player to stay; the page's own words, if any, follow. */
const char* const LEAVE_QUESTION = "Leave this page?";
/** The room around the dialog's text and between its parts, in pixels. */
const int MARGIN = 12;
/** The message's lines, in characters: as wide as a line reads well. */
const int MESSAGE_LINE_CHARS = 60;
/** The least room the message keeps each way, in pixels, on the smallest screen. */
const int MESSAGE_MIN_ROOM = 32;

const char* textOr(const char* text, const char* otherwise)
{
	return text && *text ? text : otherwise;
}

/** The message, cut after SCRIPT_DIALOG_MESSAGE_LIMIT characters. */
std::string shownPart(const char* message)
{
	if (g_utf8_strlen(message, -1) <= SCRIPT_DIALOG_MESSAGE_LIMIT)
		return message;
	const char* end = g_utf8_offset_to_pointer(message, SCRIPT_DIALOG_MESSAGE_LIMIT);
	return std::string(message, end) + "\u2026";
}

GtkWidget* plainLabel(const std::string& text)
{
	GtkWidget* label = gtk_label_new(nullptr);
	gtk_label_set_text(GTK_LABEL(label), text.c_str());
	gtk_label_set_xalign(GTK_LABEL(label), 0);
	gtk_label_set_yalign(GTK_LABEL(label), 0);
	gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
	// A word longer than a line (an address, a run with no blank) breaks too.
	gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
	gtk_label_set_max_width_chars(GTK_LABEL(label), MESSAGE_LINE_CHARS);
	return label;
}

/**
 * The message in a view that takes it whole where it fits, and scrolls
 * down it where it does not: lines wrap, so it never scrolls across.
 */
GtkWidget* scrollingMessage(const std::string& text)
{
	GtkWidget* view = gtk_scrolled_window_new(nullptr, nullptr);
	// EXTERNAL across, not NEVER: only then does its width follow the room it is given rather than the text's.
	gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
	gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(view), TRUE);
	gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(view), TRUE);
	gtk_container_add(GTK_CONTAINER(view), plainLabel(text));
	return view;
}

/** What a window manager's frame adds on each side of the shown window; nothing before it shows, or without one. */
struct FrameExtents
{
	int left = 0, right = 0, top = 0, bottom = 0;

	explicit FrameExtents(GtkWidget* window)
	{
		GdkWindow* shown = gtk_widget_get_window(window);
		if (!shown || !gtk_widget_get_mapped(window))
			return;
		GdkRectangle frame;
		gdk_window_get_frame_extents(shown, &frame);
		int x = 0, y = 0;
		gdk_window_get_origin(shown, &x, &y);
		left = std::max(0, x - frame.x);
		top = std::max(0, y - frame.y);
		right = std::max(0, frame.x + frame.width - x - gdk_window_get_width(shown));
		bottom = std::max(0, frame.y + frame.height - y - gdk_window_get_height(shown));
	}
};

/**
 * Fits the message into what a window of roomWidth by roomHeight pixels
 * leaves it besides the dialog's other parts: whole, with no scroll bar,
 * where it fits; else scrolling, as tall as fits. The other parts' width is
 * the window's less the message's (more where the buttons are wider: room to
 * spare); their height, the window's with the message held to a pixel, less
 * the message's then.
 */
void fitMessage(const ScriptDialogWindow& dialog, int roomWidth, int roomHeight)
{
	GtkScrolledWindow* message = GTK_SCROLLED_WINDOW(dialog.message);
	gtk_scrolled_window_set_max_content_width(message, -1);
	gtk_scrolled_window_set_max_content_height(message, -1);
	int windowWidth = 0, messageWidth = 0;
	gtk_widget_get_preferred_width(dialog.window, nullptr, &windowWidth);
	gtk_widget_get_preferred_width(dialog.message, nullptr, &messageWidth);
	gtk_scrolled_window_set_max_content_width(
		message, std::max(MESSAGE_MIN_ROOM, roomWidth - (windowWidth - messageWidth)));
	// A scroll bar that may show asks for its own least height, taller than a line of text.
	gtk_scrolled_window_set_policy(message, GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
	GtkRequisition window;
	gtk_widget_get_preferred_size(dialog.window, nullptr, &window);
	if (window.height <= roomHeight)
		return;
	gtk_scrolled_window_set_policy(message, GTK_POLICY_EXTERNAL, GTK_POLICY_AUTOMATIC);
	gtk_scrolled_window_set_max_content_height(message, 1);
	GtkRequisition held;
	gtk_widget_get_preferred_size(dialog.window, nullptr, &window);
	gtk_widget_get_preferred_size(dialog.message, nullptr, &held);
	gtk_scrolled_window_set_max_content_height(
		message, std::max(MESSAGE_MIN_ROOM, roomHeight - (window.height - held.height)));
}

/** Where a side of length size starts to be wholly within [start, start + room), centred on middle as far as it can. */
int onArea(int middle, int size, int start, int room)
{
	return std::max(start, std::min(middle - size / 2, start + room - size));
}
} // namespace

ScriptDialogWindow makeScriptDialogWindow(WebKitWebView* view, WebKitScriptDialog* request)
{
	const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
	const char* message = textOr(webkit_script_dialog_get_message(request), "");
	const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
	ScriptDialogWindow dialog = {gtk_dialog_new(), nullptr, nullptr};
	GtkWindow* window = GTK_WINDOW(dialog.window);
	gtk_window_set_modal(window, TRUE);
	// Sized by what it holds, so that it grows and shrinks with the room the screen leaves its message.
	gtk_window_set_resizable(window, FALSE);
	gtk_window_set_title(window, textOr(webkit_web_view_get_title(view), ""));
	gtk_window_set_skip_taskbar_hint(window, TRUE);

	GtkWidget* parts = gtk_box_new(GTK_ORIENTATION_VERTICAL, MARGIN);
	g_object_set(parts, "margin", MARGIN, nullptr);
	if (leaving)
		gtk_container_add(GTK_CONTAINER(parts), plainLabel(LEAVE_QUESTION));
	if (*message)
	{
		dialog.message = scrollingMessage(shownPart(message));
		gtk_container_add(GTK_CONTAINER(parts), dialog.message);
	}
	if (type == WEBKIT_SCRIPT_DIALOG_PROMPT)
	{
		dialog.entry = gtk_entry_new();
		gtk_entry_set_text(GTK_ENTRY(dialog.entry), textOr(webkit_script_dialog_prompt_get_default_text(request), ""));
		gtk_entry_set_activates_default(GTK_ENTRY(dialog.entry), TRUE);
		gtk_container_add(GTK_CONTAINER(parts), dialog.entry);
	}
	gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog.window))), parts);
	gtk_widget_show_all(parts);

	if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
		gtk_dialog_add_button(GTK_DIALOG(dialog.window), leaving ? "Stay" : "Cancel", GTK_RESPONSE_CANCEL);
	GtkWidget* confirm = gtk_dialog_add_button(GTK_DIALOG(dialog.window), leaving ? "Leave" : "OK", GTK_RESPONSE_OK);
	gtk_dialog_set_default_response(GTK_DIALOG(dialog.window), GTK_RESPONSE_OK);
	// Return presses the default button, in the prompt's field too.
	gtk_widget_grab_focus(dialog.entry ? dialog.entry : confirm);
	return dialog;
}

GdkPoint scriptDialogMiddle(unsigned long gameWindow)
{
	GdkPoint middle = {0, 0};
	if (!gameWindowMiddle(gameWindow, &middle.x, &middle.y))
	{
		const GdkRectangle area = workAreaAt(0, 0);
		middle = {area.x + area.width / 2, area.y + area.height / 2};
	}
	return middle;
}

void fitScriptDialogWindow(const ScriptDialogWindow& dialog, GdkPoint middle)
{
	const GdkRectangle area = workAreaAt(middle.x, middle.y);
	const FrameExtents frame(dialog.window);
	const int roomWidth = area.width - frame.left - frame.right;
	const int roomHeight = area.height - frame.top - frame.bottom;
	if (dialog.message)
		fitMessage(dialog, roomWidth, roomHeight);
	GtkRequisition size;
	gtk_widget_get_preferred_size(dialog.window, nullptr, &size);
	const int width = size.width + frame.left + frame.right, height = size.height + frame.top + frame.bottom;
	// The corner of the frame, where there is one.
	gtk_window_move(GTK_WINDOW(dialog.window), onArea(middle.x, width, area.x, area.width),
		onArea(middle.y, height, area.y, area.height));
}
