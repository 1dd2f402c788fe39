// A request to or from a real page over the messages' size limit fails alone, with a line saying why: the page goes on.
#include "WebViewWebKitGtkFixture.h"
#include "pf/WebViewHostProtocol.h"

#include <gtest/gtest.h>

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
		const bool done = pumpUntil(c.done);
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(done) << c.what;
		EXPECT_EQ(c.loads, global("table.concat(loads, ';')")) << c.what;
		EXPECT_EQ("", global("answer or ''")) << c.what;
		EXPECT_EQ("A web page's " + std::string(c.what) + " was dropped: it is larger than the " +
				std::to_string(pf::webviewhost::MAX_MESSAGE_BYTES >> 20) +
				" MiB a message to or from the page may hold\n",
			said);
		// The page goes on: it answers, and loads anew.
		EXPECT_EQ("42", global("v:executeJavaScript('6*7')")) << c.what;
		run(*state, "heard = #loads v:loadLocalPage('pages/bridge.html')");
		EXPECT_TRUE(pumpUntil("#loads > heard")) << c.what;
		EXPECT_EQ("true,Bridge", global("loads[#loads]")) << c.what;
		run(*state, "v:delete() v = nil");
	}
}

} // namespace
