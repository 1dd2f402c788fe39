// Makes the game's web views pages shown by processes of their own (webview-host), placed over the game window.
#include "pf/WebViewHostClient.h"

#include "pf/ChildProgram.h"
#include "pf/MainThreadQueue.h"
#include "pf/WebViewBackend.h"
#include "pf/WebViewHostChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace pf
{

namespace
{
using webviewhost::Event;
using webviewhost::HeldBy;
using webviewhost::MessageReader;
using webviewhost::MessageWriter;
using webviewhost::Request;

typedef std::chrono::steady_clock Clock;
typedef std::chrono::milliseconds Ms;

/** Why a page ends whose process sent what is no message of the protocol. */
const char* const NONSENSE = "it sent a message that makes no sense";

/** One line on standard error: a request to or from the page did not fit in a message, and was dropped alone. */
void sayTooLarge(const char* what)
{
	fprintf(stderr,
		"A web page's %s was dropped: it is larger than the %u MiB a message to or from the page may hold\n", what,
		static_cast<unsigned>(webviewhost::MAX_MESSAGE_BYTES >> 20));
}

/** The page's process and the socket to it; shared with the answers of link decisions, which may come late. */
struct HostConnection
{
	std::unique_ptr<ChildProgram> child;
	webviewhost::Channel channel;
	/** The page ended: the process is gone and the socket closed; nothing more is sent. */
	bool ended = false;

	explicit HostConnection(std::unique_ptr<ChildProgram> program) :
		child(std::move(program)), channel(child->channel())
	{
	}

	/** Sends message unless the page ended; false, sending nothing, when it is over the size limit. */
	bool send(MessageWriter& message)
	{
		if (!message.fits())
			return false;
		if (!ended)
			channel.send(message.take());
		return true;
	}
};

/** One answer to a navigation the page holds; dropped unanswered, it cancels the navigation. */
class DecisionReply
{
public:
	DecisionReply(std::weak_ptr<HostConnection> connection, int32_t id) : m_connection(std::move(connection)), m_id(id)
	{
	}

	~DecisionReply() { answer(false); }

	void answer(bool load)
	{
		if (m_answered)
			return;
		m_answered = true;
		if (std::shared_ptr<HostConnection> connection = m_connection.lock())
		{
			MessageWriter message(static_cast<uint8_t>(Request::DECIDE));
			connection->send(message.add(m_id).add(int32_t(load)));
		}
	}

private:
	std::weak_ptr<HostConnection> m_connection;
	int32_t m_id;
	bool m_answered = false;

	DecisionReply(const DecisionReply&) = delete;
	DecisionReply& operator=(const DecisionReply&) = delete;
};

class HostedWebView : public WebViewBackend
{
public:
	HostedWebView(std::unique_ptr<ChildProgram> child, const WebViewRect& frame, WebViewBackendListener* listener,
		GameWindowPlacement placement, WebViewClock clock) :
		m_connection(std::make_shared<HostConnection>(std::move(child))),
		m_listener(listener),
		m_placement(std::move(placement)),
		m_clock(clock ? std::move(clock) : WebViewClock(Clock::now)),
		m_frame(frame),
		m_lastHeard(m_clock())
	{
		place();
		std::weak_ptr<bool> alive = m_alive;
		MainThreadQueue::addTicker([this, alive]() {
			if (alive.expired())
				return false;
			// The listener only posts: this view is still here after the pass.
			return tick();
		});
	}

	~HostedWebView() override
	{
		m_alive.reset();
		// Killed, not asked: the page's windows go with its X connection, whatever state it is in.
		m_connection->ended = true;
		m_connection->child.reset();
	}

	void loadUrl(const lang::String& url) override
	{
		MessageWriter message(static_cast<uint8_t>(Request::LOAD_URL));
		loadOrFail(message.add(url.c_str(), static_cast<size_t>(url.length())), "address to load");
	}

	void loadHtml(const lang::String& html, const lang::String& baseUrl) override
	{
		MessageWriter message(static_cast<uint8_t>(Request::LOAD_HTML));
		loadOrFail(message.add(html.c_str(), static_cast<size_t>(html.length()))
					   .add(baseUrl.c_str(), static_cast<size_t>(baseUrl.length())),
			"page to load");
	}

	void reload() override
	{
		MessageWriter message(static_cast<uint8_t>(Request::RELOAD));
		m_connection->send(message);
	}

	bool evaluate(const lang::String& script, lang::String* result) override
	{
		if (m_connection->ended || m_closing)
			return false;
		// The page runs one script at a time: one that wants a result would wait behind the stuck one, the
		// game's or the page's own, or behind a dialog's answer, for which the player may take all day.
		if (result && (m_givenUp || m_heldBy != HeldBy::NOTHING || m_dialogShown))
		{
			if (!m_saidBusy)
				fprintf(stderr, "A web page's script gave no result: the page is still busy with an earlier one\n");
			m_saidBusy = true;
			return false;
		}
		const int32_t id = result ? ++m_lastEvaluation : 0;
		MessageWriter message(static_cast<uint8_t>(Request::EVALUATE));
		if (!m_connection->send(message.add(id).add(script.c_str(), static_cast<size_t>(script.length()))))
		{
			sayTooLarge("script");
			return false;
		}
		if (!result)
			return false;
		m_waitingFor = id;
		m_answered = false;
		m_hasValue = false;
		const Clock::time_point asked = m_clock();
		while (!m_answered && !m_connection->ended && !m_closing && !m_dialogShown)
		{
			// A page still starting answers once it is made; it has the limit from its last word. A made one
			// has the limit from the question or its last sign of work since (a large script or result moves
			// for a while), then the script is given up; whether the page still lives, its process's answer to
			// the game's question tells.
			const Clock::time_point deadline = m_ready ? std::max(asked, m_lastHeard) + Ms(EVALUATE_LIMIT_MS)
													   : m_lastHeard + Ms(PAGE_START_LIMIT_MS);
			const auto left = std::chrono::duration_cast<Ms>(deadline - m_clock()).count();
			if (left <= 0)
			{
				if (!m_ready)
					endSilentPage(notStarted());
				break;
			}
			webviewhost::Channel& channel = m_connection->channel;
			pollfd ready = {channel.fd(), static_cast<short>(POLLIN | (channel.hasPending() ? POLLOUT : 0)), 0};
			if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR)
				break;
			// Events that arrive meanwhile go to the listener, which keeps them for after this call.
			exchange();
		}
		m_waitingFor = 0;
		if (!m_answered && !m_connection->ended && !m_closing)
		{
			m_givenUp = id;
			m_givenUpAt = asked;
			m_givenUpEnded = false;
			m_saidBusy = false;
		}
		if (!m_answered || !m_hasValue)
			return false;
		*result = m_value.c_str();
		return true;
	}

	void setAlpha(float alpha, float seconds) override
	{
		MessageWriter message(static_cast<uint8_t>(Request::SET_ALPHA));
		m_connection->send(message.add(alpha).add(seconds));
	}

	void bringToFront() override
	{
		MessageWriter message(static_cast<uint8_t>(Request::BRING_TO_FRONT));
		m_connection->send(message);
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
	std::shared_ptr<HostConnection> m_connection;
	WebViewBackendListener* m_listener;
	GameWindowPlacement m_placement;
	WebViewClock m_clock;
	WebViewRect m_frame;
	WebViewTransform m_transform;
	std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
	/** Why the page's process said it ended, before its socket closed. */
	std::string m_closedWhy;
	int32_t m_lastEvaluation = 0;
	int32_t m_waitingFor = 0;
	bool m_answered = false;
	bool m_hasValue = false;
	std::string m_value;
	/**
	 * The script given up at its limit whose result has not come yet (0:
	 * none), when it was asked, whether the page's process said it has ended
	 * (its result is being made into a message), and whether a later script
	 * heard that the page is busy.
	 */
	int32_t m_givenUp = 0;
	Clock::time_point m_givenUpAt;
	bool m_givenUpEnded = false;
	bool m_saidBusy = false;
	int m_placedX = -1, m_placedY = -1, m_placedWidth = -1, m_placedHeight = -1;
	/** Whether the page's process said that its page is made. */
	bool m_ready = false;
	/** When the page's process last gave a sign of life, and when the game asked it for one (or never). */
	Clock::time_point m_lastHeard;
	bool m_asked = false;
	Clock::time_point m_askedAt;
	/** What the page's process says holds its page's scripts, and since when by the game's clock. */
	HeldBy m_heldBy = HeldBy::NOTHING;
	Clock::time_point m_heldSince;
	/** Whether a dialog of the page's own waits for the player. */
	bool m_dialogShown = false;
	/** The page's socket closed: its process is ending, and the page ends once the game knows how. */
	bool m_closing = false;
	Clock::time_point m_closedAt;

	/** One pass of the shell's loop; false once the page ended. */
	bool tick()
	{
		if (m_connection->ended)
			return false;
		exchange();
		if (m_closing)
			awaitEnd();
		else
			checkLife();
		if (m_connection->ended)
			return false;
		place();
		return true;
	}

	/** Sends a load, or fails it as a load the page could not make when it is too large to send. */
	void loadOrFail(MessageWriter& message, const char* what)
	{
		if (m_connection->send(message))
			return;
		sayTooLarge(what);
		m_listener->didFailLoad(false);
	}

	/**
	 * A process wedged inside the toolkit answers nothing: one that has not
	 * made its page within the start's limit, or that is silent past the
	 * evaluation's limit once asked for a sign of life after a quiet spell,
	 * has ended the page. So has one whose given-up script runs on past the
	 * stuck limit, though its process still answers (once the process says
	 * the script has ended, what is left is making its result's message,
	 * which the process's signs of work show going on), and one held as long.
	 * Until a given-up script has ended, the stuck limit alone judges the
	 * page: the toolkit takes a large result in on the process's main
	 * thread, which then answers nothing for seconds on a busy machine, yet
	 * is no wedged process. While a dialog of the page's waits for the
	 * player, however long, no script of the page is stuck, and none runs
	 * (a given-up one waits for the answer too): the process alone is
	 * judged, as at any other time.
	 */
	void checkLife()
	{
		if (m_connection->ended)
			return;
		const Clock::time_point now = m_clock();
		const bool givenUpRuns = m_givenUp && !m_givenUpEnded;
		const bool stuck = !m_dialogShown &&
			((m_heldBy != HeldBy::NOTHING && now - m_heldSince > Ms(SCRIPT_STUCK_LIMIT_MS)) ||
				(givenUpRuns && now - m_givenUpAt > Ms(SCRIPT_STUCK_LIMIT_MS)));
		if (stuck)
			endPage(stuckWhy());
		else if (givenUpRuns && !m_dialogShown)
			return;
		else if (!m_ready)
		{
			if (now - m_lastHeard > Ms(PAGE_START_LIMIT_MS))
				endSilentPage(notStarted());
		}
		else if (m_asked && now - m_askedAt > Ms(EVALUATE_LIMIT_MS))
			endSilentPage(noAnswer());
		else if (!m_asked && now - m_lastHeard > Ms(PAGE_QUIET_MS))
		{
			m_asked = true;
			m_askedAt = now;
			MessageWriter message(static_cast<uint8_t>(Request::PING));
			m_connection->send(message);
		}
	}

	/**
	 * Why a stuck page ends: what its process says holds it; a given-up
	 * script of the game's where it says nothing (its process may be too
	 * busy taking the result in to say anything).
	 */
	std::string stuckWhy() const
	{
		const std::string limit = " within " + std::to_string(SCRIPT_STUCK_LIMIT_MS / 1000) + " seconds";
		switch (m_heldBy)
		{
		case HeldBy::OWN_SCRIPT:
			return "a script of its own did not end" + limit;
		case HeldBy::NO_ANSWER:
			return "its web process gave no answer" + limit;
		default:
			return "a script of the game's did not end" + limit;
		}
	}

	static std::string notStarted()
	{
		return "it did not start within " + std::to_string(PAGE_START_LIMIT_MS / 1000) + " seconds";
	}

	static std::string noAnswer()
	{
		return "it gave no answer within " + std::to_string(EVALUATE_LIMIT_MS / 1000) + " seconds";
	}

	/**
	 * Sends what waits, takes in what came and hands it on. Any byte moved is
	 * a sign of life; nonsense ends the page, and the socket's end starts
	 * the wait for the process's.
	 */
	void exchange()
	{
		webviewhost::Channel& channel = m_connection->channel;
		channel.flush();
		const bool open = channel.receive();
		if (channel.moved())
		{
			m_lastHeard = m_clock();
			m_asked = false;
		}
		MessageReader message(nullptr, 0);
		while (!m_connection->ended && channel.next(&message))
			if (!dispatch(message))
			{
				endPage(NONSENSE);
				return;
			}
		if (m_connection->ended)
			return;
		if (!m_closedWhy.empty())
			endPage(m_closedWhy);
		else if (channel.unreadable())
			endPage(NONSENSE);
		else if ((!open || channel.failed()) && !m_closing)
		{
			m_closing = true;
			m_closedAt = m_clock();
			awaitEnd();
		}
	}

	bool dispatch(MessageReader& message)
	{
		switch (static_cast<Event>(message.type()))
		{
		case Event::SHOULD_START_LOAD:
		{
			const int32_t id = message.readInt();
			const bool linkClicked = message.readInt() != 0;
			const std::string url = message.readText();
			if (!message.ok())
				return false;
			auto reply = std::make_shared<DecisionReply>(m_connection, id);
			m_listener->shouldStartLoad(url.c_str(), linkClicked, [reply](bool load) { reply->answer(load); });
			return true;
		}
		case Event::DID_FINISH_LOAD:
			m_listener->didFinishLoad();
			return true;
		case Event::DID_FAIL_LOAD:
		{
			const bool cancelled = message.readInt() != 0;
			if (message.ok())
				m_listener->didFailLoad(cancelled);
			return message.ok();
		}
		case Event::EVALUATED:
		{
			const int32_t id = message.readInt();
			const bool hasValue = message.readInt() != 0;
			std::string value = message.readText();
			// An answer the wait gave up on, or one after it, is dropped; the page is free again.
			if (message.ok())
				scriptEnded(id);
			if (message.ok() && id == m_waitingFor && id != 0)
			{
				m_answered = true;
				m_hasValue = hasValue;
				m_value = std::move(value);
			}
			return message.ok();
		}
		case Event::ANSWER:
			return true;
		case Event::WORKING:
		{
			// A sign of work, as bytes on their way are, counted where they are: the script is no longer stuck.
			const int32_t id = message.readInt();
			if (message.ok() && id != 0 && id == m_givenUp)
				m_givenUpEnded = true;
			return message.ok();
		}
		case Event::STARTING:
			// A sign of life, counted where the bytes are: the toolkit's start is at work.
			return true;
		case Event::READY:
			m_ready = true;
			return true;
		case Event::SCRIPTS_HELD:
		{
			const int32_t by = message.readInt();
			if (!message.ok() || by < 0 || by > webviewhost::HELD_BY_LAST)
				return false;
			if (by != 0 && m_heldBy == HeldBy::NOTHING)
				m_heldSince = m_clock();
			m_heldBy = static_cast<HeldBy>(by);
			return true;
		}
		case Event::DIALOG_SHOWN:
		{
			const bool shown = message.readInt() != 0;
			if (!message.ok())
				return false;
			// The player held the page, not its script: the given-up script's limit starts anew at the answer.
			if (m_dialogShown && !shown)
				m_givenUpAt = m_clock();
			m_dialogShown = shown;
			return true;
		}
		case Event::TOO_LARGE:
		{
			const int32_t id = message.readInt();
			if (!message.ok())
				return false;
			sayTooLarge(id != 0 ? "script's result" : "link's address");
			scriptEnded(id);
			// The script waiting for it has no result.
			if (id == m_waitingFor && id != 0)
				m_answered = true;
			return true;
		}
		case Event::CLOSED:
			m_closedWhy = message.readText();
			if (m_closedWhy.empty())
				m_closedWhy = "its process ended it";
			return message.ok();
		}
		return false;
	}

	/** The script id has given its result (or its refusal): a given-up one no longer holds the page's scripts. */
	void scriptEnded(int32_t id)
	{
		if (id != 0 && id == m_givenUp)
			m_givenUp = 0;
	}

	/**
	 * The page's socket closed: once its process has ended, the page ends
	 * saying how; past the limit, saying that the socket broke.
	 */
	void awaitEnd()
	{
		if (m_connection->ended)
			return;
		ChildProgram& child = *m_connection->child;
		if (child.hasEnded())
		{
			const std::string how = child.howItEnded();
			endPage(how.empty() ? "its process ended" : "its process " + how);
		}
		else if (m_clock() - m_closedAt > Ms(PAGE_END_LIMIT_MS))
			endPage("its connection broke");
	}

	/** The page's process gave no answer: it can check nothing, so it goes at once, never waited for. */
	void endSilentPage(const std::string& why)
	{
		if (!m_connection->ended)
			m_connection->child->killNow();
		endPage(why);
	}

	/** The page is gone by accident: its process goes, the game says why once, and the scripts hear it. */
	void endPage(const std::string& why)
	{
		if (m_connection->ended)
			return;
		m_connection->ended = true;
		m_connection->child.reset();
		fprintf(stderr, "A web page closed: %s\n", why.c_str());
		m_listener->didClose();
	}

	/** Keeps the page's window over the view's rectangle of the game window, which may move. */
	void place()
	{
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
		MessageWriter message(static_cast<uint8_t>(Request::PLACE));
		m_connection->send(message.add(int32_t(left)).add(int32_t(top)).add(int32_t(width)).add(int32_t(height)));
	}
};
} // namespace

void useWebKitGtkWebViews(GameWindowPlacement placement, GameWindowId gameWindow, WebViewClock clock)
{
	setWebViewBackendFactory(
		[placement, gameWindow, clock](const WebViewRect& frame,
			WebViewBackendListener* listener) -> std::unique_ptr<WebViewBackend> {
			lang::String error;
			const unsigned long window = gameWindow ? gameWindow() : 0;
			std::unique_ptr<ChildProgram> child = ChildProgram::start(WEBVIEW_HOST_PROGRAM,
				{std::to_string(getpid()), std::to_string(window)}, ChildProgram::Output::DISCARD, &error);
			if (!child)
			{
				fprintf(stderr, "%s: web views load no pages\n", error.c_str());
				return nullptr;
			}
			// Without a display the page could show nothing: the view's loads fail at once, as without the
			// program, rather than when the program has found that out (released, the child is ended).
			const char* display = getenv("DISPLAY");
			if (!display || !*display)
				return nullptr;
			return std::unique_ptr<WebViewBackend>(
				new HostedWebView(std::move(child), frame, listener, placement, clock));
		});
}

} // pf
