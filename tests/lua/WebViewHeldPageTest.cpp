// Real pages held in a script of their own, with no call of the game waiting: the game ends them at the stuck limit
// of its own clock, which the test moves, and no process of theirs outlives them; a deleted one goes at once too.
#include "WebViewWebKitGtkFixture.h"
#include "pf/ChildProgramReaper.h"
#include "pf/WebViewHostProtocol.h"
#include "support/Processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace webkitgtktest;

/** The name the toolkit's web process shows in /proc (cut to 15 characters). */
const char* const WEB_PROCESS_NAME = "WebKitWebProces";

/**
 * Processor time the page's web process spends in its loop before the test
 * moves the game's clock past the stuck limit: by then the page's process
 * has long said that the page is held, however busy the machine. Were it
 * not so, the page would end a limit of real time later.
 */
const long long HELD_PROCESSOR_MS = pf::webviewhost::SCRIPTS_LOOK_MS + pf::webviewhost::SCRIPTS_UNANSWERED_MS + 1000;

/** The toolkit's web process of the page's process page, or 0 while it has none. */
pid_t webProcessOf(pid_t page)
{
	for (pid_t pid : descendantsOf(page))
		if (testsupport::readFile("/proc/" + std::to_string(pid) + "/comm") == std::string(WEB_PROCESS_NAME) + "\n")
			return pid;
	return 0;
}

/** The processor time the process has used, in milliseconds; 0 when it is gone. */
long long processorMs(pid_t pid)
{
	const std::vector<std::string> fields = testsupport::statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
	// User and system time are the 14th and 15th fields of the line, the 12th and 13th after the name.
	if (fields.size() < 13)
		return 0;
	return (std::stoll(fields[11]) + std::stoll(fields[12])) * 1000 / sysconf(_SC_CLK_TCK);
}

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
	/** What the scripts hear of the page's loads before its end, and with it. */
	const char* loaded;
	const char* ended;
};

void PrintTo(const HeldPage& page, std::ostream* out)
{
	*out << page.name;
}

/** A page that loads and waits. */
const char* const LOADS_PAGE = "<html><head><title>Held</title></head><body><p>held</p></body></html>\n";

const HeldPage HELD_PAGES[] = {
	{"held after its load", LOADS_PAGE, "setTimeout(function() { for (;;) {} }, 0)", "true,Held", "true,Held;false,"},
	{"held in its head", HELD_IN_HEAD_PAGE, nullptr, "", "false,"},
};

/** Real pages on the game's clock, which runs with the steady clock but ahead of it as far as the test moves it. */
class WebViewHeldPageFixture : public WebViewHeldClockTest
{
protected:
	std::chrono::steady_clock::duration ahead{};

	std::chrono::steady_clock::time_point gameTime() override { return std::chrono::steady_clock::now() + ahead; }

	/**
	 * Opens the page as v, the page's process in page, sets off its loop once
	 * loaded where setOff says how, and waits until its web process has
	 * looped a while.
	 */
	void openHeld(const char* html, const char* setOff, pid_t* page)
	{
		testsupport::writeFile(scratch.file("pages/held.html"), html);
		run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/held.html')");
		if (setOff)
		{
			ASSERT_TRUE(pumpUntil("#loads >= 1"));
			run(*state, std::string("v:asyncExecuteJavaScript('") + setOff + "')");
		}
		pid_t web = 0;
		ASSERT_TRUE(pumpUntilTrue([&] {
			const std::vector<pid_t> pages = pageProcesses();
			*page = pages.size() == 1 ? pages[0] : 0;
			web = *page ? webProcessOf(*page) : 0;
			return web && processorMs(web) >= HELD_PROCESSOR_MS;
		})) << "the page's web process never looped";
	}

	bool pumpUntilTrue(const std::function<bool()>& condition)
	{
		return testsupport::pumpWebViewsUntil(condition, STEP_LIMIT);
	}
};

class WebViewHeldPageTest : public WebViewHeldPageFixture, public ::testing::WithParamInterface<HeldPage>
{
};

TEST_P(WebViewHeldPageTest, EndsAtTheStuckLimitSayingSoWithEveryProcessOfIt)
{
	pid_t page = 0;
	ASSERT_NO_FATAL_FAILURE(openHeld(GetParam().html, GetParam().setOff, &page));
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
	EXPECT_EQ("A web page closed: a script of its own did not end within " +
			std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) + " seconds\n",
		said);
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
	ASSERT_NO_FATAL_FAILURE(openHeld(HELD_AFTER_LOAD_PAGE, nullptr, &page));
	std::vector<pid_t> processes = descendantsOf(page);
	processes.push_back(page);
	run(*state, "v:delete() v = nil");
	pump();
	pf::ChildProgramReaper::awaitAll();
	EXPECT_EQ("", outliving(processes));
}

} // namespace
