// The demo's help page in a real page over the game at the smallest and usual window sizes: it reads there.
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/PlatformInfo.h"
#include "support/Tools.h"
#include "support/WebViewLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "support/PrivateXServer.h"

#ifdef ENGINE_GAME_EXE

namespace
{

/** The help page's rectangle in the game's points, as the demo's scripts open it (WebView.new(40, 20, 280, 400)). */
const int PAGE_X = 40, PAGE_Y = 20, PAGE_WIDTH = 400, PAGE_HEIGHT = 280;
/** The game's picture in points; a window shows it scaled to fit. */
const int GAME_WIDTH = 480;
/** Longest wait for one step of a page (its process started, the page loaded and laid out); each takes seconds. */
const std::chrono::seconds STEP_LIMIT(60);
/** The smallest text a player can read on the page, in pixels. */
const double LEAST_TEXT_PIXELS = 10;

/**
 * What the player sees once every part of the page that scrolls is scrolled to its end, measured in the
 * page: its size, its content's width, whether the way back to the game lies wholly in view and the text's
 * last line shows uncovered, and the smallest text's size; then, for a failure's message, where the button
 * is. Separated by commas.
 */
const char* const MEASURE_AT_END =
	"(function () {\n"
	"  var all = [document.scrollingElement].concat(Array.prototype.slice.call(document.querySelectorAll('*')));\n"
	"  all.forEach(function (e) { e.scrollTop = e.scrollHeight; });\n"
	"  function shows(e, y) {\n"
	"    var r = e.getBoundingClientRect();\n"
	"    var hit = document.elementFromPoint((r.left + r.right) / 2, y(r));\n"
	"    return hit !== null && (hit === e || e.contains(hit)) ? 1 : 0;\n"
	"  }\n"
	"  function whole(e) {\n"
	"    var r = e.getBoundingClientRect();\n"
	"    return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight ? 1 : 0;\n"
	"  }\n"
	"  var middle = function (r) { return (r.top + r.bottom) / 2; };\n"
	"  var close = document.getElementById('close');\n"
	"  var texts = document.querySelectorAll('h1, p, li');\n"
	"  var last = texts[texts.length - 1];\n"
	"  var least = Infinity;\n"
	"  texts.forEach(function (e) { least = Math.min(least, parseFloat(getComputedStyle(e).fontSize)); });\n"
	"  return [innerWidth, innerHeight, document.scrollingElement.scrollWidth,\n"
	"    whole(close) * shows(close, middle), shows(last, function (r) { return r.bottom - 2; }),\n"
	"    least, 'the button from', close.getBoundingClientRect().top, 'to', close.getBoundingClientRect().bottom,\n"
	"    'in a page of', document.scrollingElement.scrollHeight].join(',');\n"
	"})()";

/** What MEASURE_AT_END found. */
struct PageFit
{
	int width = 0, height = 0, contentWidth = 0;
	int closeShows = 0, lastLineShows = 0;
	double leastText = 0;
};

bool parse(const std::string& text, PageFit& fit)
{
	std::istringstream in(text);
	char comma[5];
	in >> fit.width >> comma[0] >> fit.height >> comma[1] >> fit.contentWidth >> comma[2] >> fit.closeShows >>
		comma[3] >> fit.lastLineShows >> comma[4] >> fit.leastText;
	return !in.fail();
}

/** A window size of the game and the page's size over it. */
struct WindowSize
{
	int width, height;
	int pageWidth() const { return PAGE_WIDTH * width / GAME_WIDTH; }
	int pageHeight() const { return PAGE_HEIGHT * width / GAME_WIDTH; }
};

std::ostream& operator<<(std::ostream& out, const WindowSize& size)
{
	return out << size.width << "x" << size.height << " window";
}

/** The folder of the game's own programs: the page's program is built beside the game. */
std::string programFolder()
{
	const std::string game = ENGINE_GAME_EXE;
	return game.substr(0, game.rfind('/'));
}

/**
 * The demo's data set, an X server of the test's own, pages placed as over a game window in the screen's
 * corner whose picture is `scale` pixels a point, and the shell's loop pumped by hand.
 */
class HelpPageFitTest : public ::testing::TestWithParam<WindowSize>
{
protected:
	testsupport::PrivateXServer server;
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	const std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	lua::WebViewLuaInterface webViews{state.ptr()};
	float scale = 1;

	void SetUp() override
	{
		REQUIRE_TOOL("Xvfb");
		ASSERT_TRUE(server.ok()) << "Xvfb did not start";
		setenv("DISPLAY", server.display().c_str(), 1);
		testsupport::startWebViews([this](int* x, int* y, float* pixelsPerPoint) {
			*x = *y = 0;
			*pixelsPerPoint = scale;
			return true;
		});
		pf::PlatformInfo info = savedInfo;
		info.bundlePath = ENGINE_DEMO_DIR;
		info.setSetting("modules", programFolder().c_str());
		pf::PlatformInfo::set(info);
	}

	void TearDown() override
	{
		run("if help then help:delete() help = nil end");
		pump();
		testsupport::stopWebViews();
		pf::PlatformInfo::set(savedInfo);
		if (savedDisplay.empty())
			unsetenv("DISPLAY");
		else
			setenv("DISPLAY", savedDisplay.c_str(), 1);
	}

	void run(const std::string& source)
	{
		state->compileAndRun(source.data(), static_cast<int>(source.size()), lang::String("test"), nullptr);
	}

	std::string global(const std::string& expression) { return testsupport::luaValue(*state, expression); }

	void pump() { testsupport::pumpWebViews(); }

	/** Runs passes of the loop until the Lua condition holds; false when it did not within the limit. */
	bool pumpUntil(const std::string& condition) { return testsupport::pumpWebViewsUntil(*state, condition, STEP_LIMIT); }
};

TEST_P(HelpPageFitTest, TheTextWrapsAndTheWayBackShowsAtTheEndOfTheText)
{
	const WindowSize size = GetParam();
	const std::string pageSize = std::to_string(size.pageWidth()) + "x" + std::to_string(size.pageHeight());
	scale = static_cast<float>(size.width) / GAME_WIDTH;
	// As the demo opens it: the page's button calls close() of the bridge's table.
	run("closed = false\n"
		"helpBridge = { close = function() closed = true end }\n"
		"help = WebView.new(" +
		std::to_string(PAGE_X) + ", " + std::to_string(PAGE_Y) + ", " + std::to_string(PAGE_HEIGHT) + ", " +
		std::to_string(PAGE_WIDTH) +
		")\n"
		"help:allowCallsFromJavaScript('helpBridge')\n"
		"help:setOnPageLoadedCallback(function(view, ok) loaded = ok if ok then view:show() end end)\n"
		"help:loadLocalPage('data_iphone/help/help.html')\n");
	ASSERT_TRUE(pumpUntil("loaded ~= nil"));
	ASSERT_EQ("true", global("loaded"));
	// The page's window takes its size once shown: measured when the page has it.
	const std::string pageSizeSeen = "help:executeJavaScript('innerWidth + \"x\" + innerHeight')";
	ASSERT_TRUE(pumpUntil(pageSizeSeen + " == '" + pageSize + "'")) << "the page is " << global(pageSizeSeen);

	PageFit fit;
	const std::string measured = global("help:executeJavaScript([==[" + std::string(MEASURE_AT_END) + "]==])");
	ASSERT_TRUE(parse(measured, fit)) << measured;
	SCOPED_TRACE("measured at the end of the text: " + measured);
	EXPECT_LE(fit.contentWidth, fit.width) << "a line is wider than the page: it scrolls sideways";
	EXPECT_EQ(1, fit.closeShows) << "the way back to the game is out of view at the end of the text";
	EXPECT_EQ(1, fit.lastLineShows) << "the end of the text cannot be seen";
	EXPECT_GE(fit.leastText, LEAST_TEXT_PIXELS);

	// Its button still takes the player back.
	run("help:executeJavaScript(\"document.getElementById('close').click()\")");
	EXPECT_TRUE(pumpUntil("closed"));
}

// The smallest window a window manager may make, the game's own size, and twice that.
INSTANTIATE_TEST_SUITE_P(WindowSizes, HelpPageFitTest,
	::testing::Values(WindowSize{240, 160}, WindowSize{480, 320}, WindowSize{960, 640}),
	[](const ::testing::TestParamInfo<WindowSize>& info) {
		return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
	});

} // namespace

#endif
