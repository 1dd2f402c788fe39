// A request to or from a real page over the messages' size limit fails alone, with a line saying why: the page goes on;
// one near the limit that the page's process is slow to make into a message does not end the page meanwhile.
#include "WebViewWebKitGtkFixture.h"
#include "pf/ProgramTestHooks.h"
#include "pf/WebViewHostProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

using namespace webkitgtktest;

/** The length of a text one MiB over what a message may hold. */
const std::string OVERSIZED_LENGTH = std::to_string(pf::webviewhost::MAX_MESSAGE_BYTES + (1 << 20));
/** Such a text, in Lua and in the page's JavaScript. */
const std::string OVERSIZED = "string.rep('x', " + OVERSIZED_LENGTH + ")";
const std::string OVERSIZED_IN_PAGE = "'x'.repeat(" + OVERSIZED_LENGTH + ")";

TEST_F(WebViewWebKitGtkTest, ARequestOverTheSizeLimitFailsAloneAndThePageGoesOn)
{
	const struct
	{
		const char* what; // as the game's line names it
		std::string request;
		const char* loads; // what the scripts heard of loads, the page's own first
		const char* done;  // true once the request had its effect
	} cases[] = {
		{"address to load", "v:loadPage(" + OVERSIZED + ")", "true,Bridge;false,", "#loads >= 2"},
		{"script", "answer = v:executeJavaScript(" + OVERSIZED + ")", "true,Bridge", "answer ~= nil"},
		{"script's result", "answer = v:executeJavaScript(\"" + OVERSIZED_IN_PAGE + "\")", "true,Bridge",
			"answer ~= nil"},
	};
	for (const auto& c : cases)
	{
		run(*state, "loads = {} answer = nil v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/bridge.html')");
		ASSERT_TRUE(pumpUntil("#loads >= 1")) << c.what;
		testing::internal::CaptureStderr();
		run(*state, c.request);
		const std::string line = "A web page's " + std::string(c.what) + " was dropped: it is larger than the " +
			std::to_string(pf::webviewhost::MAX_MESSAGE_BYTES >> 20) + " MiB a message to or from the page may hold\n";
		// The page's process may make and refuse a large result after the script's wait gave it up: the line
		// comes when the refusal does.
		const bool done = pumpUntil(c.done) && pumpUntilSaid(line);
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(done) << c.what;
		EXPECT_EQ(c.loads, global("table.concat(loads, ';')")) << c.what;
		EXPECT_EQ("", global("answer or ''")) << c.what;
		EXPECT_EQ(line, said);
		// The page goes on: it answers, and loads anew.
		EXPECT_EQ("42", global("v:executeJavaScript('6*7')")) << c.what;
		run(*state, "heard = #loads v:loadLocalPage('pages/bridge.html')");
		EXPECT_TRUE(pumpUntil("#loads > heard")) << c.what;
		EXPECT_EQ("true,Bridge", global("loads[#loads]")) << c.what;
		run(*state, "v:delete() v = nil");
	}
}

/**
 * Longer than a page's process may be silent once asked after a quiet
 * spell: a process that cannot answer while it makes a message is ended.
 */
const int SLOW_RESULT_MS = pf::PAGE_QUIET_MS + pf::EVALUATE_LIMIT_MS + 1000;

/** Real pages whose process takes SLOW_RESULT_MS longer to make each script's result into a message. */
class WebViewSlowResultTest : public WebViewHeldClockTest
{
protected:
	/** How far the game's clock is ahead of the steady clock. */
	std::chrono::steady_clock::duration ahead{};

	std::chrono::steady_clock::time_point gameTime() override { return std::chrono::steady_clock::now() + ahead; }

	void SetUp() override
	{
		setenv(pf::programtest::SLOW_RESULT_VARIABLE, std::to_string(SLOW_RESULT_MS).c_str(), 1);
		WebViewHeldClockTest::SetUp();
	}

	void TearDown() override
	{
		WebViewHeldClockTest::TearDown();
		unsetenv(pf::programtest::SLOW_RESULT_VARIABLE);
	}
};

TEST_F(WebViewSlowResultTest, APageMakingALargeResultSlowlyIsNotEndedMeanwhile)
{
	const std::string length = std::to_string(pf::webviewhost::MAX_MESSAGE_BYTES - (1 << 20));
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	testing::internal::CaptureStderr();
	// The script's wait gives up at once, past its first look at the clock, so the game plays on meanwhile.
	int looks = 0;
	onClock = [&] {
		if (looks++ > 0)
			ahead += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS + 1);
	};
	run(*state, "answer = v:executeJavaScript(\"'x'.repeat(" + length + ")\")");
	onClock = nullptr;
	// Free again once its result is made and sent, the page answers; ended meanwhile, its load fails.
	const bool done = pumpUntil("#loads > 1 or v:executeJavaScript('6*7') == '42'");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(done);
	EXPECT_EQ("", global("answer"));
	EXPECT_EQ("true,Bridge", global("table.concat(loads, ';')"));
	// Neither closed nor refused: the only line is the one for the scripts asked while the page was busy.
	EXPECT_EQ(BUSY_LINE, said);
}

} // namespace
