// The page's program slowed or leaking on purpose: a start at work outlasts the game's start limit, and the
// program's leaks are checked however its page ends, let go of by the game or ended by itself.
#include "WebViewWebKitGtkFixture.h"
#include "pf/ChildProgram.h"
#include "pf/ChildProgramReaper.h"
#include "pf/ProgramTestHooks.h"
#include "support/ProgramLeaks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace webkitgtktest;

typedef std::chrono::steady_clock Clock;

/** How many of the game's start limits a held start outlasts. */
const int ROUNDS = 3;

/** This process's sockets, by descriptor. */
std::set<int> sockets()
{
	std::set<int> found;
	for (const std::string& fd : testsupport::listFolder("/proc/self/fd"))
	{
		char target[PATH_MAX] = {};
		const std::string link = "/proc/self/fd/" + fd;
		if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 && strncmp(target, "socket:", 7) == 0)
			found.insert(atoi(fd.c_str()));
	}
	return found;
}

/** Real pages whose program's start the test may hold (while the file held exists), on a clock the test moves. */
class WebViewPageProgramTest : public WebViewHeldClockTest
{
protected:
	Clock::time_point now = Clock::now();
	std::string held;

	Clock::time_point gameTime() override { return now; }

	void SetUp() override
	{
		WebViewHeldClockTest::SetUp();
		if (IsSkipped())
			return;
		held = scratch.file("start-held");
		setenv(pf::programtest::HELD_START_VARIABLE, held.c_str(), 1);
	}

	void TearDown() override
	{
		unlink(held.c_str());
		WebViewHeldClockTest::TearDown();
		unsetenv(pf::programtest::HELD_START_VARIABLE);
	}

	/**
	 * Opens the view v on the bridge page; the game's end of the socket to
	 * the page's program (the one socket the view added), or -1.
	 */
	int open()
	{
		const std::set<int> before = sockets();
		run(*state, "loads = {} v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/bridge.html')");
		std::set<int> added = sockets();
		for (int fd : before)
			added.erase(fd);
		return added.size() == 1 ? *added.begin() : -1;
	}

	/** Waits until the page's program has said something that the game has yet to read; false when it did not. */
	static bool heardFrom(int game)
	{
		pollfd said = {game, POLLIN, 0};
		return poll(&said, 1, static_cast<int>(STEP_LIMIT.count() * 1000)) == 1;
	}

	/** Moves the clock by ms and runs one pass of the shell's loop. */
	void pass(int ms)
	{
		now += std::chrono::milliseconds(ms);
		pump();
	}
};

TEST_F(WebViewPageProgramTest, AStartAtWorkOutlastsTheStartLimitAndItsPageLoads)
{
	ASSERT_TRUE(testsupport::writeFile(held, ""));
	const int game = open();
	ASSERT_GE(game, 0) << "the game started no page";
	testing::internal::CaptureStderr();
	// Held for several of the game's start limits, the start says within each that it is at work.
	int rounds = 0;
	for (; rounds < ROUNDS && heardFrom(game); ++rounds)
		pass(pf::PAGE_START_LIMIT_MS - 1);
	unlink(held.c_str());
	const bool loaded = pumpUntil("#loads >= 1");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_EQ(ROUNDS, rounds) << "the page's start said nothing of its work";
	EXPECT_TRUE(loaded);
	EXPECT_EQ("true,Bridge", global("table.concat(loads, ';')"));
	EXPECT_EQ("", said);
}

TEST_F(WebViewPageProgramTest, ItsLeaksAreCheckedHoweverItsPageEnds)
{
	if (!pf::ChildProgram::checksLeaks())
		GTEST_SKIP() << "this build checks no leaks";
	const struct
	{
		const char* name;
		bool starting;    // its start held: the page is never made
		bool toolkitEnds; // the toolkit's web process ends, and the page's program ends the page itself
		int leaks;        // one as it starts, one at its load
	} cases[] = {
		{"let go of by the game", false, false, 2},
		{"let go of by the game while it starts", true, false, 1},
		{"ended by itself", false, true, 2},
	};
	for (const auto& c : cases)
	{
		const testsupport::LeakingPrograms leaking(scratch.file(c.name));
		if (c.starting)
			ASSERT_TRUE(testsupport::writeFile(held, ""));
		const int game = open();
		ASSERT_GE(game, 0) << c.name << ": the game started no page";
		// Past the leak of its start: at work on it, or loaded.
		ASSERT_TRUE(c.starting ? heardFrom(game) : pumpUntil("#loads >= 1")) << c.name;
		if (c.toolkitEnds)
		{
			const std::vector<pid_t> pages = pageProcesses();
			ASSERT_EQ(1u, pages.size()) << c.name;
			const std::vector<pid_t> toolkit = webProcessesOf(pages[0]);
			ASSERT_EQ(1u, toolkit.size()) << c.name;
			testing::internal::CaptureStderr();
			kill(toolkit[0], SIGKILL);
			const bool ended = pumpUntil("#loads >= 2");
			const std::string said = testing::internal::GetCapturedStderr();
			EXPECT_TRUE(ended) << c.name;
			EXPECT_EQ("A web page closed: the toolkit's web process ended\n", said) << c.name;
		}
		run(*state, "v:delete() v = nil");
		unlink(held.c_str());
		// Let go of, the page's program ends apart from the game.
		pf::ChildProgramReaper::awaitAll();
		EXPECT_NE(std::string::npos, leaking.reports().find(leaking.leakLine(c.leaks)))
			<< c.name << ": its leaks went unreported:\n" << leaking.reports();
	}
}

} // namespace
