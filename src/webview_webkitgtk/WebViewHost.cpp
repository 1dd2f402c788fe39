// The page's process (webview-host): one WebKitGTK page in an undecorated window, driven by the game over a socket.
//
// The game starts it (pf/ChildProgram.h) with two arguments, its own pid and the X id of its window (0:
// none), and the socket at ChildProgram::CHANNEL_FD; the messages are pf/WebViewHostProtocol.h's.
// Whatever ends this process (another program destroying its windows or closing its X connection, a crash
// in the toolkit) ends the page only: the game hears it at the socket's end.
#include "pf/ChildProgram.h"
#include "pf/ProgramTestHooks.h"
#include "pf/WebViewHostChannel.h"
#include "webview_webkitgtk/GameWindowX11.h"
#include "webview_webkitgtk/ScriptDialogs.h"
#include "webview_webkitgtk/WebProcessWork.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
using pf::webviewhost::Event;
using pf::webviewhost::MessageReader;
using pf::webviewhost::MessageWriter;
using pf::webviewhost::Request;

/** How often a fade changes the window's opacity. */
const unsigned FADE_STEP_MS = 16;
/** Most toolkit events handled between two looks at the socket, so the game's requests are not starved. */
const int MAX_EVENTS_PER_PASS = 200;
/** Exit statuses the game need not read: the socket tells it the page is gone. */
const int EXIT_GAME_GONE = 0;
const int EXIT_PAGE_ENDED = 1;
const int EXIT_USAGE = 2;
/** The largest X id: ids have 29 bits. */
const unsigned long MAX_X_ID = 0x1FFFFFFF;
/** The script world of the looks at the web process: the page's own scripts neither see nor change it. */
const char* const LOOK_WORLD = "engine-look";
/** Why a page ends whose window a window manager or another program asked to close. */
const char* const CLOSE_ASKED = "another program or the window manager asked to close it";
/** Why a page ends whose X window another program destroyed. */
const char* const WINDOW_DESTROYED = "another program destroyed one of its windows";
/** Where the web view keeps its page, for the answers of the scripts sent to it. */
const char* const PAGE_KEY = "engine-page";

typedef std::chrono::steady_clock Clock;

/**
 * The windows this process destroyed itself (the toolkit destroys some it
 * never shows): their end is no loss. Kept for the process's life, since
 * the server reports an end once for the window and once for its parent.
 */
std::set<Window> s_destroyedHere;

pf::webviewhost::Channel s_channel(pf::ChildProgram::CHANNEL_FD);

/** Held while a message goes out: the start's watch sends from a thread of its own. */
std::mutex s_sending;

/** Sends message, waiting until the game has taken it; false, sending nothing, when it is over the size limit. */
bool send(MessageWriter& message)
{
	if (!message.fits())
		return false;
	std::lock_guard<std::mutex> sending(s_sending);
	// The game reads every pass of its loop; when it is gone, nothing is left to do.
	if (!s_channel.send(message.take()) || !s_channel.flushAll())
		pf::ChildProgram::exitChecked(EXIT_GAME_GONE);
	return true;
}

/** The ids of the scripts whose results are being made into messages on threads of their own. */
std::multiset<int32_t> s_building;
/** The timer that says WORKING for them while there are any; 0 when none runs. */
guint s_workingTimer = 0;
/** Tests only: how much longer each result takes to make into a message (pf/ProgramTestHooks.h). */
unsigned long s_slowResultMs = 0;

/** The game hears that what it would have had (a script's result, id; a navigation's address, 0) was too large. */
void sendTooLarge(int32_t id)
{
	MessageWriter message(static_cast<uint8_t>(Event::TOO_LARGE));
	send(message.add(id));
}

/**
 * The page ended by accident: the game hears why, and the process ends with everything the toolkit held.
 * Its leaks are checked first, as the game ends the process once it has heard.
 */
[[noreturn]] void endPage(const char* why)
{
	pf::ChildProgram::checkLeaksNow();
	MessageWriter message(static_cast<uint8_t>(Event::CLOSED));
	send(message.add(std::string(why)));
	_exit(EXIT_PAGE_ENDED);
}

/** Tells the game that the script id has ended and its result is on its way, a sign of work it counts. */
void sayWorking(int32_t id)
{
	MessageWriter message(static_cast<uint8_t>(Event::WORKING));
	send(message.add(id));
}

gboolean onWorkingBeat(gpointer)
{
	for (int32_t id : std::set<int32_t>(s_building.begin(), s_building.end()))
		sayWorking(id);
	if (!s_building.empty())
		return G_SOURCE_CONTINUE;
	s_workingTimer = 0;
	return G_SOURCE_REMOVE;
}

/** A script's result made into a message, handed from its thread to the main thread, which alone sends. */
struct BuiltResult
{
	int32_t id;
	MessageWriter message;
};

gboolean onResultBuilt(gpointer data)
{
	std::unique_ptr<BuiltResult> built(static_cast<BuiltResult*>(data));
	s_building.erase(s_building.find(built->id));
	if (!send(built->message))
		sendTooLarge(built->id);
	return G_SOURCE_REMOVE;
}

/**
 * Makes the result text (g_malloc'd, taken over) of the script id into a
 * message on a thread of its own: tens of MiB take seconds on a busy
 * machine, during which the main thread goes on answering the game and
 * says WORKING, so the game neither gives the script up nor takes the
 * process for a stuck one.
 */
void buildResult(int32_t id, gchar* text)
{
	sayWorking(id);
	s_building.insert(id);
	if (!s_workingTimer)
		s_workingTimer = g_timeout_add(pf::webviewhost::WORKING_BEAT_MS, onWorkingBeat, nullptr);
	const unsigned long slowMs = s_slowResultMs;
	std::thread([id, text, slowMs]() {
		if (slowMs)
			std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
		auto built = new BuiltResult{id, MessageWriter(static_cast<uint8_t>(Event::EVALUATED))};
		built->message.add(id).add(int32_t(1)).add(text, strlen(text));
		g_free(text);
		g_idle_add(onResultBuilt, built);
	}).detach();
}

/**
 * While the main thread starts the toolkit and makes the page, says
 * STARTING each beat in which that thread has been at work (its processor
 * time moved), until it has spent START_PROCESSOR_LIMIT_MS: a start blocked
 * for good, or stuck in a loop, falls silent and the game ends the page; a
 * slow one on a busy machine goes on.
 */
class StartWatch
{
public:
	StartWatch()
	{
		clockid_t mainThread;
		if (pthread_getcpuclockid(pthread_self(), &mainThread) == 0)
			m_thread = std::thread([this, mainThread] { watch(mainThread); });
	}

	~StartWatch()
	{
		{
			std::lock_guard<std::mutex> lock(m_lock);
			m_done = true;
		}
		m_wake.notify_one();
		if (m_thread.joinable())
			m_thread.join();
	}

	StartWatch(const StartWatch&) = delete;
	StartWatch& operator=(const StartWatch&) = delete;

private:
	std::mutex m_lock;
	std::condition_variable m_wake;
	bool m_done = false;
	std::thread m_thread;

	static long long processorMs(clockid_t clock)
	{
		timespec used = {0, 0};
		clock_gettime(clock, &used);
		return used.tv_sec * 1000LL + used.tv_nsec / 1000000;
	}

	void watch(clockid_t mainThread)
	{
		long long before = processorMs(mainThread);
		std::unique_lock<std::mutex> lock(m_lock);
		while (!m_wake.wait_for(lock, std::chrono::milliseconds(pf::webviewhost::WORKING_BEAT_MS), [this] { return m_done; }))
		{
			const long long used = processorMs(mainThread);
			if (used != before && used < pf::webviewhost::START_PROCESSOR_LIMIT_MS)
			{
				MessageWriter starting(static_cast<uint8_t>(Event::STARTING));
				send(starting);
			}
			before = used;
		}
	}
};

/** Lost X connection: GDK would exit quietly; the game hears why first. */
int onXConnectionLost(Display*)
{
	endPage("its connection to the X display was closed");
}

/**
 * While it lives, X errors of the toolkit's requests are kept from GDK's own
 * handler, which ends the process at any error it did not expect: another
 * program may destroy the page's windows at any time, and the calls on them
 * then fail. The toolkit runs under one; GDK keeps a lifted trap until the
 * server has answered its requests, so errors that arrive later are held too.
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

	PendingDecision(const PendingDecision&) = delete;
	PendingDecision& operator=(const PendingDecision&) = delete;
};

/**
 * The page: its context keeps data, cache and cookies in memory only, so
 * nothing of a page is written anywhere (the toolkit's default would be
 * folders named after the executable in the user's data and cache folders).
 */
class Page
{
public:
	/** gameWindow: the X id of the game's window, which the page's window belongs to; 0 for none. */
	explicit Page(Window gameWindow) : m_context(webkit_web_context_new_ephemeral())
	{
		m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
		gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
		gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), TRUE);
		gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_UTILITY);
		if (gameWindow)
			belongTo(m_window, gameWindow);
		m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(m_context));
		// Pages are drawn without GL, as they were in the game's process, where GL was the game's.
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
		g_signal_connect(m_view, "print", G_CALLBACK(onPrint), nullptr);
		g_object_set_data(G_OBJECT(m_view), PAGE_KEY, this);
		m_dialogs.reset(
			new ScriptDialogs(m_view, m_window, gameWindow, [this](bool waiting) { dialogWaiting(waiting); }));
		// A window manager's close (or another program's request for one) comes as a delete event.
		g_signal_connect(m_window, "delete-event", G_CALLBACK(onCloseAsked), this);
		// GTK destroys a top-level window whose X window another program destroyed.
		g_signal_connect(m_window, "destroy", G_CALLBACK(onWindowDestroyed), this);
		gdk_window_add_filter(nullptr, onXEvent, this);
		watchTopLevels();
		g_timeout_add(pf::webviewhost::SCRIPTS_LOOK_MS, onScriptsLook, this);
	}

	/** Why the page ended by accident, or null while it lives. */
	const char* lost() const { return m_lost; }

	/** Carries out one request of the game; false when it makes no sense (the stream is broken). */
	bool handle(MessageReader& message)
	{
		switch (static_cast<Request>(message.type()))
		{
		case Request::LOAD_URL:
		{
			const std::string url = message.readText();
			if (message.ok())
				webkit_web_view_load_uri(m_view, url.c_str());
			break;
		}
		case Request::LOAD_HTML:
		{
			const std::string html = message.readText();
			const std::string baseUrl = message.readText();
			if (message.ok())
				webkit_web_view_load_html(m_view, html.c_str(), baseUrl.c_str());
			break;
		}
		case Request::RELOAD:
			webkit_web_view_reload(m_view);
			break;
		case Request::EVALUATE:
		{
			const int32_t id = message.readInt();
			const std::string script = message.readText();
			if (message.ok())
				evaluate(id, script);
			break;
		}
		case Request::SET_ALPHA:
		{
			const float alpha = message.readFloat();
			const float seconds = message.readFloat();
			if (message.ok())
				setAlpha(alpha, seconds);
			break;
		}
		case Request::BRING_TO_FRONT:
			if (gtk_widget_get_visible(m_window))
			{
				gtk_window_present(GTK_WINDOW(m_window));
				m_dialogs->pageShown();
			}
			break;
		case Request::PLACE:
		{
			const int32_t x = message.readInt(), y = message.readInt();
			const int32_t width = message.readInt(), height = message.readInt();
			if (message.ok())
			{
				gtk_window_move(GTK_WINDOW(m_window), x, y);
				gtk_window_resize(GTK_WINDOW(m_window), width > 0 ? width : 1, height > 0 ? height : 1);
			}
			break;
		}
		case Request::DECIDE:
		{
			const int32_t id = message.readInt();
			const int32_t load = message.readInt();
			auto found = m_decisions.find(id);
			if (message.ok() && found != m_decisions.end())
			{
				found->second->answer(load != 0);
				m_decisions.erase(found);
			}
			break;
		}
		case Request::PING:
		{
			MessageWriter answer(static_cast<uint8_t>(Event::ANSWER));
			send(answer);
			break;
		}
		default:
			return false;
		}
		return message.ok();
	}

private:
	WebKitWebContext* m_context;
	GtkWidget* m_window;
	WebKitWebView* m_view;
	const char* m_lost = nullptr;
	bool m_loadFailed = false;
	int32_t m_lastDecision = 0;
	std::map<int32_t, std::unique_ptr<PendingDecision>> m_decisions;
	float m_alphaFrom = 0;
	float m_alphaTo = 0;
	float m_fadeSeconds = 0;
	Clock::time_point m_fadeStart;
	guint m_fadeTimer = 0;
	/** Whether a look at the web process is unanswered, since when, and what the game last heard holds it. */
	bool m_looking = false;
	Clock::time_point m_lookedAt;
	pf::webviewhost::HeldBy m_heldBy = pf::webviewhost::HeldBy::NOTHING;
	/** Whether the web processes spend processor time while a look is unanswered. */
	WebProcessWork m_work{std::chrono::milliseconds(pf::webviewhost::SCRIPTS_UNANSWERED_MS)};
	std::unique_ptr<ScriptDialogs> m_dialogs;
	/**
	 * The game's scripts sent to the web process whose answer has not come,
	 * by serial: the EVALUATE's id, and whether the web process has reached
	 * the script (answered the look sent just before it).
	 */
	struct SentScript
	{
		int32_t id;
		bool reached;
	};
	std::map<uint32_t, SentScript> m_sent;
	uint32_t m_lastSent = 0;

	/**
	 * Runs a script of the game's. A look goes just before it: the web
	 * process runs what it is sent in order, so once the look is answered
	 * and until the script's own answer comes, the script runs, and a web
	 * process held meanwhile is held by the game's script, not the page's.
	 */
	void evaluate(int32_t id, const std::string& script)
	{
		const uint32_t serial = ++m_lastSent;
		m_sent[serial] = SentScript{id, false};
		const gpointer data = reinterpret_cast<gpointer>(static_cast<uintptr_t>(serial));
		webkit_web_view_evaluate_javascript(m_view, "0", -1, LOOK_WORLD, nullptr, nullptr, onScriptReached, data);
		webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr,
			nullptr, nullptr, onEvaluated, data);
	}

	static Page* pageOf(GObject* view) { return static_cast<Page*>(g_object_get_data(view, PAGE_KEY)); }

	static void onScriptReached(GObject* object, GAsyncResult* result, gpointer data)
	{
		JSCValue* js = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
		if (js)
			g_object_unref(js);
		std::map<uint32_t, SentScript>& sent = pageOf(object)->m_sent;
		const auto reached = sent.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
		if (reached != sent.end())
			reached->second.reached = true;
	}

	/**
	 * Looks whether the toolkit's web process still serves the page's
	 * scripts: a trivial script in a world of its own, answered as soon as
	 * the page's own scripts let that process's main thread go. A page
	 * looping in its own script (after its load, or in its head, so that it
	 * never loads) leaves the look unanswered, and the game hears it is held;
	 * a long script that ends, or a large page loading, answers in time.
	 */
	static gboolean onScriptsLook(gpointer data)
	{
		auto self = static_cast<Page*>(data);
		// While a dialog waits for the player, the web process runs no script however long the answer takes.
		if (self->m_dialogs->waiting())
			return G_SOURCE_CONTINUE;
		if (!self->m_looking)
		{
			self->m_looking = true;
			self->m_lookedAt = Clock::now();
			self->m_work.clear();
			webkit_web_view_evaluate_javascript(self->m_view, "0", -1, LOOK_WORLD, nullptr, nullptr, onLookAnswered, self);
			return G_SOURCE_CONTINUE;
		}
		self->m_work.sample();
		if (Clock::now() - self->m_lookedAt >= std::chrono::milliseconds(pf::webviewhost::SCRIPTS_UNANSWERED_MS))
			self->sayScriptsHeld(self->heldBy());
		return G_SOURCE_CONTINUE;
	}

	/** What holds the web process that left a look unanswered: a script running, whose, or nothing at all. */
	pf::webviewhost::HeldBy heldBy() const
	{
		using pf::webviewhost::HeldBy;
		if (!m_work.atWork())
			return HeldBy::NO_ANSWER;
		for (const auto& sent : m_sent)
			if (sent.second.reached)
				return HeldBy::GAME_SCRIPT;
		return HeldBy::OWN_SCRIPT;
	}

	static void onLookAnswered(GObject* object, GAsyncResult* result, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		JSCValue* js = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
		if (js)
			g_object_unref(js);
		self->m_looking = false;
		self->sayScriptsHeld(pf::webviewhost::HeldBy::NOTHING);
	}

	/** Tells the game what holds the page's scripts, when that changed. */
	void sayScriptsHeld(pf::webviewhost::HeldBy by)
	{
		if (by == m_heldBy)
			return;
		m_heldBy = by;
		MessageWriter message(static_cast<uint8_t>(Event::SCRIPTS_HELD));
		send(message.add(static_cast<int32_t>(by)));
	}

	/**
	 * A dialog of the page's started or stopped waiting for the player: the
	 * page is not held meanwhile, and a look left unanswered counts from the
	 * answer on.
	 */
	void dialogWaiting(bool waiting)
	{
		if (waiting)
			sayScriptsHeld(pf::webviewhost::HeldBy::NOTHING);
		m_lookedAt = Clock::now();
		m_work.clear();
		MessageWriter message(static_cast<uint8_t>(Event::DIALOG_SHOWN));
		send(message.add(int32_t(waiting)));
	}

	float currentAlpha() const
	{
		if (m_fadeSeconds <= 0)
			return m_alphaTo;
		const float t = std::chrono::duration<float>(Clock::now() - m_fadeStart).count() / m_fadeSeconds;
		return t >= 1 ? m_alphaTo : m_alphaFrom + (m_alphaTo - m_alphaFrom) * t;
	}

	void setAlpha(float alpha, float seconds)
	{
		m_alphaFrom = currentAlpha();
		m_alphaTo = alpha;
		m_fadeStart = Clock::now();
		m_fadeSeconds = seconds;
		applyAlpha();
		if (seconds > 0 && !m_fadeTimer)
			m_fadeTimer = g_timeout_add(FADE_STEP_MS, onFadeStep, this);
	}

	/** Invisible means unmapped: without a compositor an X window cannot be see-through. */
	void applyAlpha()
	{
		const float alpha = currentAlpha();
		if (alpha <= 0)
		{
			// A dialog of the page's stays before the player, over the game, while the page is hidden.
			if (gtk_widget_get_visible(m_window))
				m_dialogs->pageHiding();
			gtk_widget_hide(m_window);
			return;
		}
		if (!gtk_widget_get_visible(m_window))
		{
			gtk_widget_show(m_window);
			m_dialogs->pageShown();
		}
		gtk_widget_set_opacity(m_window, alpha);
	}

	static gboolean onFadeStep(gpointer data)
	{
		auto self = static_cast<Page*>(data);
		self->applyAlpha();
		if (self->m_fadeSeconds > 0 && Clock::now() - self->m_fadeStart < std::chrono::duration<float>(self->m_fadeSeconds))
			return G_SOURCE_CONTINUE;
		self->m_fadeSeconds = 0;
		self->m_fadeTimer = 0;
		return G_SOURCE_REMOVE;
	}

	/**
	 * Whether the X window is one of this process's that it did not destroy
	 * itself: the page's window and those inside it, and the toolkit's hidden
	 * ones (its client leader and its windows for selections and drags),
	 * which it keeps process-wide state about that it cannot repair once
	 * another program destroyed them (a later drag crashes it).
	 */
	static bool isOwnWindow(Window xid)
	{
		return madeHere(xid) && s_destroyedHere.count(xid) == 0;
	}

	/** Sees every X event before GDK does: a window of this process destroyed by another program ends the page. */
	static GdkFilterReturn onXEvent(GdkXEvent* native, GdkEvent*, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		const XEvent* event = static_cast<const XEvent*>(native);
		if (!self->m_lost && event->type == DestroyNotify && isOwnWindow(event->xdestroywindow.window))
			self->m_lost = WINDOW_DESTROYED;
		return GDK_FILTER_CONTINUE;
	}

	/** Hears of every top-level window destroyed, the toolkit's hidden ones too, whose events it does not ask for. */
	static void watchTopLevels()
	{
		Display* x = toolkitXDisplay();
		const Window root = DefaultRootWindow(x);
		XWindowAttributes attributes;
		if (XGetWindowAttributes(x, root, &attributes))
			XSelectInput(x, root, attributes.your_event_mask | SubstructureNotifyMask);
	}

	static void onWindowDestroyed(GtkWidget*, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		if (!self->m_lost)
			self->m_lost = WINDOW_DESTROYED;
	}

	/** The page's window is the game's to close: asked by anyone else, the page ends saying so. */
	static gboolean onCloseAsked(GtkWidget*, GdkEvent*, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		if (!self->m_lost)
			self->m_lost = CLOSE_ASKED;
		return TRUE;
	}

	/** A page's print request is declined, as on the handset: no dialog, and its script goes on at once. */
	static gboolean onPrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

	static void onPageProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		if (!self->m_lost)
			self->m_lost = "the toolkit's web process ended";
	}

	static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
		gpointer data)
	{
		if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
			return FALSE;
		auto self = static_cast<Page*>(data);
		WebKitNavigationAction* action =
			webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
		const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
		const bool linkClicked =
			webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
		// Kept until the game's answer comes: the toolkit waits for it meanwhile.
		const int32_t id = ++self->m_lastDecision;
		self->m_decisions[id].reset(new PendingDecision(decision));
		MessageWriter message(static_cast<uint8_t>(Event::SHOULD_START_LOAD));
		if (!send(message.add(id).add(int32_t(linkClicked)).add(std::string(uri ? uri : ""))))
		{
			// Dropped unanswered, the navigation is cancelled: the game cannot be asked about it.
			self->m_decisions.erase(id);
			sendTooLarge(0);
		}
		return TRUE;
	}

	static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
	{
		auto self = static_cast<Page*>(data);
		if (event == WEBKIT_LOAD_STARTED)
			self->m_loadFailed = false;
		// A failed load still ends with "finished": it was reported as failed already.
		else if (event == WEBKIT_LOAD_FINISHED && !self->m_loadFailed)
		{
			pf::programtest::leakAsAsked();
			MessageWriter message(static_cast<uint8_t>(Event::DID_FINISH_LOAD));
			send(message);
		}
	}

	static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
	{
		static_cast<Page*>(data)->m_loadFailed = true;
		// A navigation the game cancelled is no failed load.
		if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
		{
			const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
			MessageWriter message(static_cast<uint8_t>(Event::DID_FAIL_LOAD));
			send(message.add(int32_t(cancelled)));
		}
		// Handled: no error page of the toolkit's own is loaded (and reported) after it.
		return TRUE;
	}

	/**
	 * The toolkit's text of a value is made here, on the main thread, as
	 * the toolkit wants; the message is made apart, the game hearing that
	 * the script has ended meanwhile. Until then the game judges a script
	 * it gave up on by the stuck limit alone, as taking a large value in
	 * holds this thread for seconds.
	 */
	static void onEvaluated(GObject* object, GAsyncResult* result, gpointer data)
	{
		Page* self = pageOf(object);
		const auto sent = self->m_sent.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
		const int32_t id = sent != self->m_sent.end() ? sent->second.id : 0;
		if (sent != self->m_sent.end())
			self->m_sent.erase(sent);
		gchar* text = nullptr;
		JSCValue* js = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
		// Id 0 wants no result: nothing is sent back.
		if (id == 0)
		{
			if (js)
				g_object_unref(js);
			return;
		}
		if (js && !jsc_value_is_undefined(js) && !jsc_value_is_null(js))
			text = jsc_value_to_string(js);
		if (js)
			g_object_unref(js);
		if (text)
		{
			buildResult(id, text);
			return;
		}
		MessageWriter message(static_cast<uint8_t>(Event::EVALUATED));
		send(message.add(id).add(int32_t(0)).add(std::string()));
	}
};

/** The game's requests, as they come. */
gboolean onChannel(gint, GIOCondition, gpointer data)
{
	auto page = static_cast<Page*>(data);
	const bool open = s_channel.receive();
	MessageReader message(nullptr, 0);
	// Once the page is lost its window may be gone: the loop ends the page before anything else is done.
	while (!page->lost() && s_channel.next(&message))
	{
		ToolkitErrorTrap trap;
		if (!page->handle(message))
			pf::ChildProgram::exitChecked(EXIT_GAME_GONE);
	}
	// The game closed the page, or ended: this process goes with it, its leaks checked, which the game
	// gives it a moment for.
	if (!open || s_channel.failed())
		pf::ChildProgram::exitChecked(EXIT_GAME_GONE);
	return G_SOURCE_CONTINUE;
}

} // namespace

/**
 * The address sanitizer's options where the sanitizer build runs this
 * program: a crash ends the page at once, as without the sanitizer. Its
 * report goes to the discarded standard error (or where the soak asks, to a
 * file of its own: pf/ChildProgram.h), and symbolizing the toolkit's
 * libraries for it would hold up the process's end by seconds on a busy
 * machine, long enough to be taken for a page that no longer answers.
 */
extern "C" const char* __asan_default_options()
{
	return "symbolize=0";
}

/** Every window the toolkit destroys passes here on its way to Xlib's own XDestroyWindow. */
extern "C" int XDestroyWindow(Display* display, Window window)
{
	typedef int (*Destroy)(Display*, Window);
	static const Destroy s_xlibs = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "XDestroyWindow"));
	s_destroyedHere.insert(window);
	return s_xlibs(display, window);
}

int main(int argc, char** argv)
{
	pf::ChildProgram::sendSanitizerReportsToFolder();
	pf::programtest::leakAsAsked();
	unsigned long game = 0, gameWindow = 0;
	if (argc != 3 || !pf::ChildProgram::readArgument(argv[1], INT_MAX, &game) ||
		!pf::ChildProgram::readArgument(argv[2], MAX_X_ID, &gameWindow))
		return EXIT_USAGE;
	if (!pf::programtest::readSlowResultAsAsked(&s_slowResultMs))
		return EXIT_USAGE;
	pf::ChildProgram::endWithParent(static_cast<pid_t>(game));
	pf::ChildProgram::closeChannelOnExec();
	// The game places the page in X's screen coordinates; the toolkit must draw on the same display, and
	// count a window's place and size in the same pixels: at a desktop scale of 2 (GDK_SCALE, or the
	// desktop's own setting) the toolkit would double them, and put the page beside the game, twice its size.
	setenv("GDK_BACKEND", "x11", 1);
	setenv("GDK_SCALE", "1", 1);
	std::unique_ptr<Page> page;
	{
		StartWatch starting;
		pf::programtest::holdStartAsAsked();
		if (!gtk_init_check(nullptr, nullptr))
			endPage("the toolkit finds no display");
		XSetIOErrorHandler(onXConnectionLost);
		ToolkitErrorTrap trap;
		page.reset(new Page(static_cast<Window>(gameWindow)));
	}
	MessageWriter ready(static_cast<uint8_t>(Event::READY));
	send(ready);
	g_unix_fd_add(pf::ChildProgram::CHANNEL_FD, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onChannel,
		page.get());
	for (;;)
	{
		{
			ToolkitErrorTrap trap;
			g_main_context_iteration(nullptr, TRUE);
			for (int i = 0; i < MAX_EVENTS_PER_PASS && g_main_context_pending(nullptr); ++i)
				g_main_context_iteration(nullptr, FALSE);
		}
		if (page->lost())
			endPage(page->lost());
	}
}
