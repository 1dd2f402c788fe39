// The scripts' web views on WebKitGTK: a real page calls into Lua and back, evaluations, load failures, no display,
// no module.
#include "LuaTestSupport.h"
#include "lang/Ptr.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"
#include "pf/WebViewBackend.h"
#include "pf/WebViewModuleLoader.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// GTK, fontconfig and the JavaScript engine keep process-long caches that the leak checker cannot tell from leaks.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig\nleak:libjavascriptcoregtk\nleak:libwebkit2gtk\nleak:libgtk-3\nleak:libgdk-3\n"
		   "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\nleak:libdbus-1\nleak:libpango\n";
}

// The toolkit's libraries come with the web view module, through dlopen, so their thread-local storage is
// dynamic; this sanitizer's tracking of such blocks misreads their bounds on this C library and crashes the
// leak check at exit. The leak check then scans static thread-local storage only.
extern "C" const char* __asan_default_options()
{
	return "intercept_tls_get_addr=0";
}

namespace
{

using luatest::run;

const char* const BRIDGE_PAGE =
	"<html><head><title>Bridge</title></head><body><p id='out'>none</p>\n"
	"<script>function start() { callLuaFunction(\"hello(42, 'hi there')\"); return 'started'; }</script>\n"
	"</body></html>\n";

/** Longest wait for one step of a page; the steps take milliseconds. */
const std::chrono::seconds STEP_LIMIT(30);

/** Scripts, a data folder with one page, and GTK's events pumped as the shell's loop does. */
class WebKitGtkFixture : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"wvg"};
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	lua::WebViewLuaInterface webViews{state.ptr()};

	void SetUp() override
	{
		// GTK may look for an accessibility bus and a Wayland display otherwise; the tests use neither.
		setenv("NO_AT_BRIDGE", "1", 1);
		setenv("GDK_BACKEND", "x11", 1);
		pf::MainThreadQueue::clear();
		pf::useWebKitGtkWebViews();
		mkdir(scratch.file("pages").c_str(), 0700);
		testsupport::writeFile(scratch.file("pages/bridge.html"), BRIDGE_PAGE);
		pf::PlatformInfo info = savedInfo;
		info.bundlePath = scratch.path().c_str();
		info.setSetting("modules", ENGINE_MODULE_DIR);
		pf::PlatformInfo::set(info);
		run(*state, "loads = {}\n"
					"function recordLoad(h, ok, title) loads[#loads + 1] = tostring(ok) .. ',' .. title end\n");
	}

	void TearDown() override
	{
		run(*state, "if v then v:delete() end");
		pump();
		pf::setWebViewBackendFactory(pf::WebViewBackendFactory());
		pf::MainThreadQueue::clear();
		pf::PlatformInfo::set(savedInfo);
	}

	/** One pass of the shell's loop. */
	void pump()
	{
		pf::MainThreadQueue::tick();
		pf::MainThreadQueue::runPending();
	}

	/** Runs passes until the Lua condition holds; false when it did not within the limit. */
	bool pumpUntil(const char* condition)
	{
		const auto deadline = std::chrono::steady_clock::now() + STEP_LIMIT;
		while (std::chrono::steady_clock::now() < deadline)
		{
			pump();
			if (global(condition) == "true")
				return true;
			usleep(2000);
		}
		return false;
	}

	std::string global(const std::string& expression)
	{
		run(*state, "result_ = tostring(" + expression + ")");
		return state->getGlobals().getString("result_").c_str();
	}
};

class WebViewWebKitGtkTest : public WebKitGtkFixture
{
protected:
	void SetUp() override
	{
		const char* display = getenv("ENGINE_TEST_X_DISPLAY");
		if (!display || !*display)
			GTEST_SKIP() << "no X display: run the tests through scripts/test-env.sh, which starts Xvfb";
		setenv("DISPLAY", display, 1);
		WebKitGtkFixture::SetUp();
	}
};

TEST_F(WebViewWebKitGtkTest, APageCallsLuaAndLuaAnswersIntoThePage)
{
	run(*state,
		"web = { hello = function(n, s)\n"
		"  got = tostring(n) .. '|' .. s\n"
		"  v:executeJavaScript(\"document.getElementById('out').textContent = 'from lua: \" .. s .. \"'\")\n"
		"end }\n"
		"v = WebView.new(0, 0, 240, 320)\n"
		"v:allowCallsFromJavaScript('web')\n"
		"v:setOnPageLoadedCallback(function(h, ok, title)\n"
		"  recordLoad(h, ok, title)\n"
		"  started = h:executeJavaScript('start()')\n"
		"end)\n"
		"v:loadLocalPage('pages/bridge.html')\n"
		"v:show()\n");
	ASSERT_TRUE(pumpUntil("got ~= nil")) << "loads: " << global("table.concat(loads, ';')");
	EXPECT_EQ("true,Bridge", global("table.concat(loads, ';')"));
	EXPECT_EQ("started", global("started"));
	EXPECT_EQ("42|hi there", global("got"));
	EXPECT_EQ("from lua: hi there", global("v:executeJavaScript(\"document.getElementById('out').textContent\")"));
	EXPECT_EQ("42", global("v:executeJavaScript('6*7')"));
	EXPECT_EQ("1", global("v:executeJavaScript('Quillon.Platform.WebView.version')"));
	EXPECT_EQ("", global("v:executeJavaScript('undefined')"));
	EXPECT_EQ("", global("v:executeJavaScript('throw 1')"));

	run(*state, "v:asyncExecuteJavaScript(\"document.title = 'later'\")");
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'later'"));
}

TEST_F(WebViewWebKitGtkTest, ALoadFailureIsReportedOnce)
{
	const std::string missing = "file://" + scratch.file("missing.html");
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) v:loadPage('" + missing + "')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	// A second report of the failure (or a load of an error page) would come before the next page's.
	run(*state, "v:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 2"));
	EXPECT_EQ("false,;true,Bridge", global("table.concat(loads, ';')"));
}

TEST_F(WebViewWebKitGtkTest, ACallOfAPageWhoseViewIsDeletedIsDropped)
{
	run(*state, "web = { hello = function() got = true end }\n"
				"v = WebView.new(0, 0, 240, 320) v:allowCallsFromJavaScript('web') v:setOnPageLoadedCallback(recordLoad)\n"
				"v:loadLocalPage('pages/bridge.html')\n");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	// The page's call is waiting in the main-thread queue when its view goes.
	run(*state, "v:executeJavaScript('start()')");
	const auto deadline = std::chrono::steady_clock::now() + STEP_LIMIT;
	while (pf::MainThreadQueue::pending() == 0 && std::chrono::steady_clock::now() < deadline)
		pf::MainThreadQueue::tick();
	ASSERT_EQ(1, pf::MainThreadQueue::pending());
	run(*state, "v:delete() v = nil w = WebView.new(0, 0, 240, 320) w:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("w:executeJavaScript('document.title') == 'Bridge'"));
	EXPECT_EQ("nil", global("got"));
	run(*state, "w:delete()");
}

class WebViewWithoutDisplayTest : public WebKitGtkFixture
{
};

TEST_F(WebViewWithoutDisplayTest, LoadsFailOnTheNextPassAndTheGameGoesOn)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// A fresh process: GTK is started once per process, and this one must start it without a display.
	EXPECT_EXIT(
		{
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
			run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
						"v:loadPage('http://127.0.0.1:1/') v:show() answer = v:executeJavaScript('1')");
			pump();
			pump();
			const bool ok = global("table.concat(loads, ';')") == "false," && global("answer") == "";
			run(*state, "v:delete() v = nil");
			_exit(ok ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

class WebViewWithoutModuleTest : public WebKitGtkFixture
{
};

TEST_F(WebViewWithoutModuleTest, LoadsFailOnTheNextPassSayingWhatIsMissing)
{
	testsupport::ScratchDir noModules{"nomodules"};
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("modules", noModules.path().c_str());
	pf::PlatformInfo::set(info);

	testing::internal::CaptureStderr();
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html') v:show() answer = v:executeJavaScript('1')");
	pump();
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_EQ("false,", global("table.concat(loads, ';')"));
	EXPECT_EQ("", global("answer"));
	EXPECT_NE(std::string::npos, said.find(noModules.file(pf::WEBKITGTK_MODULE))) << said;
	EXPECT_NE(std::string::npos, said.find("No such file")) << said;
}

} // namespace
