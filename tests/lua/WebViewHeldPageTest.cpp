// Real pages held in a script of their own, with no call of the game waiting, or by a web process stopped: the game
// ends them at the stuck limit of its own clock, which the test moves, saying which, and no process of theirs
// outlives them; a deleted one goes at once too.
#include "WebViewHeldPageFixture.h"
#include "pf/ChildProgramReaper.h"
#include "pf/WebViewHostProtocol.h"
#include "support/Processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace webkitgtktest;

struct HeldPage
{
	const char* name;
	const char* html;
	/**
	 * What the game asks the page once it has loaded (and the scripts have
	 * its title), wanting no result: it sets off the page's own loop. Null:
	 * the page loops by itself.
	 */
	const char* setOff;
	/** Whether the page's web process is stopped once the page has loaded, rather than looping. */
	bool stopped;
	/** What the scripts hear of the page's loads before its end, and with it. */
	const char* loaded;
	const char* ended;
	/** What the game's line says is stuck. */
	const char* said;
};

void PrintTo(const HeldPage& page, std::ostream* out)
{
	*out << page.name;
}

/** A page that loads and waits. */
const char* const LOADS_PAGE = "<html><head><title>Held</title></head><body><p>held</p></body></html>\n";

const HeldPage HELD_PAGES[] = {
	{"held after its load", LOADS_PAGE, SET_OFF_LOOP, false, "true,Held", "true,Held;false,", OWN_SCRIPT_STUCK},
	{"held in its head", HELD_IN_HEAD_PAGE, nullptr, false, "", "false,", OWN_SCRIPT_STUCK},
	{"its web process stopped", LOADS_PAGE, nullptr, true, "true,Held", "true,Held;false,",
		"its web process gave no answer"},
};

class WebViewHeldPageTest : public WebViewHeldPageFixture, public ::testing::WithParamInterface<HeldPage>
{
};

TEST_P(WebViewHeldPageTest, EndsAtTheStuckLimitSayingSoWithEveryProcessOfIt)
{
	pid_t page = 0;
	ASSERT_NO_FATAL_FAILURE(openHeld(GetParam().html, GetParam().setOff, GetParam().stopped, &page));
	std::vector<pid_t> processes = descendantsOf(page);
	processes.push_back(page);
	testing::internal::CaptureStderr();
	const std::string heardBeforeTheLimit = global("table.concat(loads, ';')");
	ahead += std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS + 1);
	const bool ended = pumpUntil("table.concat(loads, ';') ~= '" + std::string(GetParam().loaded) + "'");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(ended);
	EXPECT_EQ(GetParam().loaded, heardBeforeTheLimit);
	EXPECT_EQ(GetParam().ended, global("table.concat(loads, ';')"));
	EXPECT_EQ(stuckLine(GetParam().said), said);
	// Its program, let go of, ends apart from the game.
	pf::ChildProgramReaper::awaitAll();
	EXPECT_EQ("", outliving(processes));
	// The scripts can open a new page at once.
	run(*state, "v:delete() v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html')");
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'Bridge'"));
}

INSTANTIATE_TEST_SUITE_P(Pages, WebViewHeldPageTest, ::testing::ValuesIn(HELD_PAGES));

TEST_F(WebViewHeldPageFixture, ADeletedOneLeavesNoProcessOfItsOwn)
{
	pid_t page = 0;
	ASSERT_NO_FATAL_FAILURE(openHeld(HELD_AFTER_LOAD_PAGE, nullptr, false, &page));
	std::vector<pid_t> processes = descendantsOf(page);
	processes.push_back(page);
	run(*state, "v:delete() v = nil");
	pump();
	pf::ChildProgramReaper::awaitAll();
	EXPECT_EQ("", outliving(processes));
}

} // namespace
