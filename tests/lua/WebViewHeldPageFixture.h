// Real pages on a game clock the test moves: opened held in a loop of their own or with their web process stopped.
#pragma once

#include "WebViewWebKitGtkFixture.h"
#include "pf/WebViewHostProtocol.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace webkitgtktest
{

/**
 * Processor time the page's web process spends in its loop before the test
 * moves the game's clock past the stuck limit: by then the page's process
 * has long said that the page is held, however busy the machine. Were it
 * not so, the page would end a limit of real time later.
 */
inline constexpr long long HELD_PROCESSOR_MS =
	pf::webviewhost::SCRIPTS_LOOK_MS + pf::webviewhost::SCRIPTS_UNANSWERED_MS + 1000;

/** What the game asks of a loaded page to set off a loop of the page's own. */
inline const char* const SET_OFF_LOOP = "setTimeout(function() { for (;;) {} }, 0)";
inline const char* const OWN_SCRIPT_STUCK = "a script of its own did not end";

/** The game's line for a page stuck past the limit, after what is stuck. */
inline std::string stuckLine(const std::string& what)
{
	return "A web page closed: " + what + " within " + std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) +
		" seconds\n";
}

/**
 * How long the test lets a page be, once its web process runs nothing, for
 * the page's process to find that out (a look left unanswered for its
 * limit) on a busy machine. Found out later, the page only ends later.
 */
inline const std::chrono::milliseconds LOOKS_SPELL(
	2 * (pf::webviewhost::SCRIPTS_LOOK_MS + pf::webviewhost::SCRIPTS_UNANSWERED_MS));

/** Real pages on the game's clock, which runs with the steady clock but ahead of it as far as the test moves it. */
class WebViewHeldPageFixture : public WebViewHeldClockTest
{
protected:
	std::chrono::steady_clock::duration ahead{};

	std::chrono::steady_clock::time_point gameTime() override { return std::chrono::steady_clock::now() + ahead; }

	/**
	 * Opens the page as v, the page's process in page, sets off its loop once
	 * loaded where setOff says how, and waits until its web process has
	 * looped a while; or, where stop says so, stops its web process once
	 * loaded and lets the page be for a while.
	 */
	void openHeld(const char* html, const char* setOff, bool stop, pid_t* page)
	{
		testsupport::writeFile(scratch.file("pages/held.html"), html);
		run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/held.html')");
		if (setOff || stop)
			ASSERT_TRUE(pumpUntil("#loads >= 1"));
		if (setOff)
			run(*state, std::string("v:asyncExecuteJavaScript('") + setOff + "')");
		if (!stop)
		{
			ASSERT_NO_FATAL_FAILURE(waitUntilLooped(0, page));
			return;
		}
		const std::vector<pid_t> pages = pageProcesses();
		ASSERT_EQ(1u, pages.size());
		*page = pages[0];
		const pid_t web = webProcessOf(*page);
		ASSERT_NE(0, web);
		ASSERT_EQ(0, kill(web, SIGSTOP));
		pumpFor(LOOKS_SPELL);
	}

	/** Waits until the web process of the only page's process (page) has spent HELD_PROCESSOR_MS more than from. */
	void waitUntilLooped(long long fromMs, pid_t* page)
	{
		pid_t web = 0;
		ASSERT_TRUE(pumpUntilTrue([&] {
			const std::vector<pid_t> pages = pageProcesses();
			*page = pages.size() == 1 ? pages[0] : 0;
			web = *page ? webProcessOf(*page) : 0;
			return web && processorMs(web) - fromMs >= HELD_PROCESSOR_MS;
		})) << "the page's web process never looped";
	}

	/** Runs passes of the loop for a spell of real time. */
	void pumpFor(std::chrono::milliseconds spell)
	{
		for (const auto end = std::chrono::steady_clock::now() + spell; std::chrono::steady_clock::now() < end;)
		{
			pump();
			usleep(2000);
		}
	}

	bool pumpUntilTrue(const std::function<bool()>& condition)
	{
		return testsupport::pumpWebViewsUntil(condition, STEP_LIMIT);
	}
};

} // webkitgtktest
