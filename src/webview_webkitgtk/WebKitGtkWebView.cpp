// The web view module: a WebKitGTK browser view in an undecorated window over the game window.
#include "pf/MainThreadQueue.h"
#include "pf/WebViewBackend.h"
#include "pf/WebViewModuleLoader.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <type_traits>

namespace pf
{

namespace
{
/** How long a script evaluation that wants its result may hold the main thread. */
const unsigned EVALUATE_LIMIT_MS = 5000;
/** Most toolkit events handled in one pass of the shell's loop, so a busy page cannot stall frames. */
const int MAX_EVENTS_PER_PASS = 200;

typedef std::chrono::steady_clock Clock;

/** Starts GTK once; false where it finds no display (a later call tries again). */
bool gtkReady()
{
	static bool s_ready = false;
	if (!s_ready)
	{
		// The game reads and writes numbers with the C locale (Lua's "%.6g" and strtof): the toolkit must
		// not switch the process to the user's locale, where the decimal point may be a comma.
		gtk_disable_setlocale();
		s_ready = gtk_init_check(nullptr, nullptr) != FALSE;
	}
	return s_ready;
}

/**
 * While it lives, X errors of the toolkit's requests are kept from GDK's own
 * handler, which ends the process at any error it did not expect: another
 * program may destroy the view's windows at any time, and the calls on them
 * then fail. Every call into the toolkit runs under one, so no request is
 * made outside; GDK keeps a lifted trap until the server has answered its
 * requests, so errors that arrive later are held too.
 */
class ToolkitErrorTrap
{
public:
	ToolkitErrorTrap() : m_display(gdk_display_get_default())
	{
		if (m_display && !GDK_IS_X11_DISPLAY(m_display))
			m_display = nullptr;
		if (m_display)
			gdk_x11_display_error_trap_push(m_display);
	}

	~ToolkitErrorTrap()
	{
		if (m_display)
			gdk_x11_display_error_trap_pop_ignored(m_display);
	}

	ToolkitErrorTrap(const ToolkitErrorTrap&) = delete;
	ToolkitErrorTrap& operator=(const ToolkitErrorTrap&) = delete;

private:
	GdkDisplay* m_display;
};

void pumpGtk()
{
	ToolkitErrorTrap trap;
	for (int i = 0; i < MAX_EVENTS_PER_PASS && g_main_context_pending(nullptr); ++i)
		g_main_context_iteration(nullptr, FALSE);
}

/**
 * The context every view's page runs in: it keeps its data, cache and
 * cookies in memory only, so nothing of a page is written anywhere (the
 * toolkit's default would be folders named after the executable in the
 * user's data and cache folders).
 */
WebKitWebContext* pageContext()
{
	static WebKitWebContext* const s_context = webkit_web_context_new_ephemeral();
	return s_context;
}

/** A navigation decision held until the game answers; unanswered, it is cancelled when dropped. */
class PendingDecision
{
public:
	explicit PendingDecision(WebKitPolicyDecision* decision) : m_decision(decision) { g_object_ref(decision); }

	~PendingDecision()
	{
		answer(false);
		g_object_unref(m_decision);
	}

	void answer(bool load)
	{
		if (m_answered)
			return;
		m_answered = true;
		if (load)
			webkit_policy_decision_use(m_decision);
		else
			webkit_policy_decision_ignore(m_decision);
	}

private:
	WebKitPolicyDecision* m_decision;
	bool m_answered = false;
};

/** The answer of one evaluation; shared with the toolkit's callback, which may come after the wait gave up. */
struct Evaluation
{
	bool done = false;
	bool hasValue = false;
	lang::String value;
};

class WebKitGtkWebView : public WebViewBackend
{
public:
	WebKitGtkWebView(const WebViewRect& frame, WebViewBackendListener* listener, GameWindowPlacement placement) :
		m_listener(listener), m_placement(std::move(placement)), m_frame(frame)
	{
		{
			ToolkitErrorTrap trap;
			m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
			gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
			gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), TRUE);
			gtk_window_set_keep_above(GTK_WINDOW(m_window), TRUE);
			gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_UTILITY);
			m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(pageContext()));
			// Pages are drawn without GL in this process, so the toolkit never takes over the game's GL context.
			webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(m_view),
				WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
			const GdkRGBA clear = {0, 0, 0, 0};
			webkit_web_view_set_background_color(m_view, &clear);
			gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
			gtk_widget_show(GTK_WIDGET(m_view));
			g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
			g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
			g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
			g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(onPageProcessEnded), this);
			// GTK destroys a top-level window whose X window another program destroyed.
			g_signal_connect(m_window, "destroy", G_CALLBACK(onWindowDestroyed), this);
			gdk_window_add_filter(nullptr, onXEvent, this);
		}
		place();

		std::weak_ptr<bool> alive = m_alive;
		MainThreadQueue::addTicker([this, alive]() {
			if (alive.expired())
				return false;
			pumpGtk();
			// Pumping runs no game code, so this view is still here.
			tick();
			return true;
		});
	}

	~WebKitGtkWebView() override
	{
		m_alive.reset();
		{
			ToolkitErrorTrap trap;
			gdk_window_remove_filter(nullptr, onXEvent, this);
			destroyWindow();
		}
		// The window goes from the screen only when the toolkit runs; with this view's ticker gone,
		// nothing else may run it while no other view is open.
		pumpGtk();
	}

	void loadUrl(const lang::String& url) override
	{
		ToolkitErrorTrap trap;
		if (m_view)
			webkit_web_view_load_uri(m_view, url.c_str());
	}

	void loadHtml(const lang::String& html, const lang::String& baseUrl) override
	{
		ToolkitErrorTrap trap;
		if (m_view)
			webkit_web_view_load_html(m_view, html.c_str(), baseUrl.c_str());
	}

	void reload() override
	{
		ToolkitErrorTrap trap;
		if (m_view)
			webkit_web_view_reload(m_view);
	}

	bool evaluate(const lang::String& script, lang::String* result) override
	{
		ToolkitErrorTrap trap;
		if (!m_view)
			return false;
		if (!result)
		{
			webkit_web_view_evaluate_javascript(m_view, script.c_str(), script.length(), nullptr, nullptr, nullptr,
				nullptr, nullptr);
			return false;
		}
		auto evaluation = std::make_shared<Evaluation>();
		webkit_web_view_evaluate_javascript(m_view, script.c_str(), script.length(), nullptr, nullptr, nullptr,
			onEvaluated, new std::shared_ptr<Evaluation>(evaluation));
		// Only GTK's own context runs while waiting: its handlers post to the main-thread queue and
		// never enter the game, so the caller is not re-entered.
		bool timedOut = false;
		const guint timer = g_timeout_add(EVALUATE_LIMIT_MS, onEvaluateTimeout, &timedOut);
		// The view may go meanwhile (its window destroyed by another program): its answer never comes then.
		while (!evaluation->done && !timedOut && m_view)
			g_main_context_iteration(nullptr, TRUE);
		if (!timedOut)
			g_source_remove(timer);
		if (!evaluation->hasValue)
			return false;
		*result = evaluation->value;
		return true;
	}

	void setAlpha(float alpha, float seconds) override
	{
		ToolkitErrorTrap trap;
		m_alphaFrom = currentAlpha();
		m_alphaTo = alpha;
		m_fadeStart = Clock::now();
		m_fadeSeconds = seconds;
		applyAlpha();
	}

	void bringToFront() override
	{
		ToolkitErrorTrap trap;
		if (m_window && gtk_widget_get_visible(m_window))
			gtk_window_present(GTK_WINDOW(m_window));
	}

	void setFrame(const WebViewRect& frame) override
	{
		m_frame = frame;
		place();
	}

	// The desktop display does not turn: the view stays upright over its rectangle, as the
	// turned handset shows it, so the transform is only kept.
	void setTransform(const WebViewTransform& transform) override { m_transform = transform; }

private:
	WebViewBackendListener* m_listener;
	GameWindowPlacement m_placement;
	WebViewRect m_frame;
	WebViewTransform m_transform;
	GtkWidget* m_window;
	WebKitWebView* m_view;
	std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
	bool m_loadFailed = false;
	/** Another program destroyed one of the view's windows, or the page's process ended. */
	bool m_pageLost = false;
	bool m_closeReported = false;
	float m_alphaFrom = 0;
	float m_alphaTo = 0;
	float m_fadeSeconds = 0;
	Clock::time_point m_fadeStart;
	int m_placedX = -1, m_placedY = -1, m_placedWidth = -1, m_placedHeight = -1;

	float currentAlpha() const
	{
		if (m_fadeSeconds <= 0)
			return m_alphaTo;
		const float t = std::chrono::duration<float>(Clock::now() - m_fadeStart).count() / m_fadeSeconds;
		return t >= 1 ? m_alphaTo : m_alphaFrom + (m_alphaTo - m_alphaFrom) * t;
	}

	/** Invisible means unmapped: without a compositor an X window cannot be see-through. */
	void applyAlpha()
	{
		const float alpha = currentAlpha();
		if (!m_window)
			return;
		if (alpha <= 0)
		{
			gtk_widget_hide(m_window);
			return;
		}
		if (!gtk_widget_get_visible(m_window))
			gtk_widget_show(m_window);
		gtk_widget_set_opacity(m_window, alpha);
	}

	/**
	 * Keeps the window over the view's rectangle of the game window, which may
	 * move. The placement is asked outside any error trap: it may put the game's
	 * own X error handlers back in, which must not happen while GDK holds one.
	 */
	void place()
	{
		if (!m_window)
			return;
		int x = 0, y = 0;
		float scale = 1;
		if (!m_placement || !m_placement(&x, &y, &scale))
			x = y = 0, scale = 1;
		const int left = x + static_cast<int>(m_frame.x * scale);
		const int top = y + static_cast<int>(m_frame.y * scale);
		const int width = static_cast<int>(m_frame.width * scale);
		const int height = static_cast<int>(m_frame.height * scale);
		if (left == m_placedX && top == m_placedY && width == m_placedWidth && height == m_placedHeight)
			return;
		m_placedX = left, m_placedY = top, m_placedWidth = width, m_placedHeight = height;
		ToolkitErrorTrap trap;
		gtk_window_move(GTK_WINDOW(m_window), left, top);
		gtk_window_resize(GTK_WINDOW(m_window), width > 0 ? width : 1, height > 0 ? height : 1);
	}

	void tick()
	{
		if (m_pageLost)
		{
			endPage();
			return;
		}
		place();
		if (m_fadeSeconds <= 0)
			return;
		ToolkitErrorTrap trap;
		applyAlpha();
		if (Clock::now() - m_fadeStart >= std::chrono::duration<float>(m_fadeSeconds))
			m_fadeSeconds = 0;
	}

	void destroyWindow()
	{
		if (!m_window)
			return;
		g_signal_handlers_disconnect_by_data(m_view, this);
		g_signal_handlers_disconnect_by_data(m_window, this);
		gtk_widget_destroy(m_window);
		m_window = nullptr;
		m_view = nullptr;
	}

	/** The page is gone with its window: what is left of the window goes, and the game hears it once. */
	void endPage()
	{
		if (m_closeReported)
			return;
		m_closeReported = true;
		{
			ToolkitErrorTrap trap;
			destroyWindow();
		}
		m_listener->didClose();
	}

	/** Whether the X window is this view's window or one inside it, not already being destroyed by GDK itself. */
	bool isOwnWindow(Window xid) const
	{
		GdkWindow* top = m_window ? gtk_widget_get_window(m_window) : nullptr;
		if (!top)
			return false;
		GdkWindow* window = gdk_x11_window_lookup_for_display(gdk_window_get_display(top), xid);
		return window && !gdk_window_is_destroyed(window) && gdk_window_get_toplevel(window) == top;
	}

	/** Sees every X event before GDK does: a window of this view destroyed by another program ends the page. */
	static GdkFilterReturn onXEvent(GdkXEvent* native, GdkEvent*, gpointer data)
	{
		auto self = static_cast<WebKitGtkWebView*>(data);
		const XEvent* event = static_cast<const XEvent*>(native);
		if (event->type == DestroyNotify && self->isOwnWindow(event->xdestroywindow.window))
			self->m_pageLost = true;
		return GDK_FILTER_CONTINUE;
	}

	/** GTK destroyed the top-level window after another program destroyed its X window. */
	static void onWindowDestroyed(GtkWidget*, gpointer data)
	{
		auto self = static_cast<WebKitGtkWebView*>(data);
		self->m_window = nullptr;
		self->m_view = nullptr;
		self->m_pageLost = true;
	}

	static void onPageProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
	{
		static_cast<WebKitGtkWebView*>(data)->m_pageLost = true;
	}

	static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
		gpointer data)
	{
		if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
			return FALSE;
		WebKitNavigationAction* action =
			webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
		const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
		const bool linkClicked =
			webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
		auto pending = std::make_shared<PendingDecision>(decision);
		static_cast<WebKitGtkWebView*>(data)->m_listener->shouldStartLoad(
			lang::String(uri ? uri : ""), linkClicked, [pending](bool load) { pending->answer(load); });
		return TRUE;
	}

	static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
	{
		auto self = static_cast<WebKitGtkWebView*>(data);
		if (event == WEBKIT_LOAD_STARTED)
			self->m_loadFailed = false;
		// A failed load still ends with "finished": it was reported as failed already.
		else if (event == WEBKIT_LOAD_FINISHED && !self->m_loadFailed)
			self->m_listener->didFinishLoad();
	}

	static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
	{
		auto self = static_cast<WebKitGtkWebView*>(data);
		self->m_loadFailed = true;
		// A navigation the game cancelled is no failed load.
		if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
			self->m_listener->didFailLoad(g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED));
		// Handled: no error page of the toolkit's own is loaded (and reported) after it.
		return TRUE;
	}

	static void onEvaluated(GObject* object, GAsyncResult* result, gpointer data)
	{
		std::unique_ptr<std::shared_ptr<Evaluation>> holder(static_cast<std::shared_ptr<Evaluation>*>(data));
		Evaluation& evaluation = **holder;
		evaluation.done = true;
		JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
		if (!value)
			return;
		if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value))
		{
			gchar* text = jsc_value_to_string(value);
			if (text)
			{
				evaluation.value = lang::String(text);
				evaluation.hasValue = true;
				g_free(text);
			}
		}
		g_object_unref(value);
	}

	static gboolean onEvaluateTimeout(gpointer data)
	{
		*static_cast<bool*>(data) = true;
		return G_SOURCE_REMOVE;
	}
};
} // namespace

} // pf

/** The module's one entry point (pf::CreateWebKitGtkWebView). */
extern "C" __attribute__((visibility("default"))) pf::WebViewBackend* engineCreateWebKitGtkWebView(
	const pf::WebViewRect& frame, pf::WebViewBackendListener* listener, const pf::GameWindowPlacement& placement)
{
	if (!pf::gtkReady())
		return nullptr;
	return new pf::WebKitGtkWebView(frame, listener, placement);
}

static_assert(std::is_same<decltype(&engineCreateWebKitGtkWebView), pf::CreateWebKitGtkWebView>::value,
	"the entry point has the type the engine calls it through");
