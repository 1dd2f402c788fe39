// The scripts' web views on WebKitGTK: a real page calls into Lua and back, evaluations, one stuck in a script, load
// failures, what a page keeps on disk, its windows destroyed by another program, its process crashed, silent or
// outliving the game, no display, no page program.
#include "WebViewWebKitGtkFixture.h"
#include "lua/WebViewLuaObserver.h"
#include "pf/ChildProgram.h"
#include "pf/ChildProgramReaper.h"
#include "support/Tools.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "PageWindowsX11.h"
#include "support/PrivateXServer.h"

namespace
{

using namespace webkitgtktest;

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

/**
 * How long the game holds its answer to a link in the test: a page that
 * followed the link unasked would load it meanwhile (in milliseconds on an
 * idle machine). Waiting for something that must not happen needs a spell.
 */
const std::chrono::seconds HELD_ANSWER(2);

TEST_F(WebViewWebKitGtkTest, ALinkTheGameRefusesLeavesThePageWhereItWas)
{
	testsupport::writeFile(scratch.file("pages/away.html"), "<html><head><title>Away</title></head></html>\n");
	testsupport::writeFile(scratch.file("pages/link.html"),
		"<html><head><title>Link</title></head><body><a id='away' href='away.html'>away</a></body></html>\n");
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad)\n"
				"v:setOnLinkClickedCallback(function(h, url) refused = url return WebView.DONT_LOAD_PAGE end)\n"
				"v:loadLocalPage('pages/link.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	run(*state, "v:asyncExecuteJavaScript(\"document.getElementById('away').click()\")");
	// The question reaches the game, which holds its answer a while: the page's events are read meanwhile.
	ASSERT_TRUE(readUntilAnEventWaits()) << "the page did not ask about its link";
	for (const auto held = std::chrono::steady_clock::now() + HELD_ANSWER; std::chrono::steady_clock::now() < held;)
	{
		pf::MainThreadQueue::tick();
		usleep(2000);
	}
	ASSERT_TRUE(pumpUntil("refused ~= nil"));
	// The scripts hear an address cut to its first MAX_LINK_URL_BYTES, as a checkout deep in folders makes it.
	const std::string away = "file://" + scratch.file("pages/away.html");
	EXPECT_EQ(away.substr(0, lua::WebViewLuaObserver::MAX_LINK_URL_BYTES), global("refused"));
	EXPECT_EQ("true,Link", global("table.concat(loads, ';')"));
	EXPECT_EQ("Link", global("v:executeJavaScript('document.title')"));
}

TEST_F(WebViewWebKitGtkTest, AScriptLongerThanItsLimitGivesNoResultButThePageGoesOn)
{
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	testing::internal::CaptureStderr();
	// Busy past the limit by the page's own clock: slow, not stuck, as a page starting on a busy machine is.
	run(*state, "v:executeJavaScript('var end = Date.now() + " + std::to_string(pf::EVALUATE_LIMIT_MS + 1000) +
					"; while (Date.now() < end) {}')");
	const bool answered = pumpUntil("#loads > 1 or v:executeJavaScript('6*7') == '42'");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(answered);
	EXPECT_EQ("true,Bridge", global("table.concat(loads, ';')"));
	EXPECT_EQ(std::string::npos, said.find("A web page closed")) << said;
}

TEST_F(WebViewWebKitGtkTest, APageStuckInAScriptHoldsTheGameOnceAndEndsAtTheLimit)
{
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	testing::internal::CaptureStderr();
	// The page's own loop never ends, though its process is free: the game gives it up once, then waits no more.
	run(*state, "first = v:executeJavaScript('while (true) {}') later = v:executeJavaScript('6*7')");
	const bool ended = pumpUntil("#loads > 1");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(ended);
	EXPECT_EQ("", global("first .. later"));
	EXPECT_EQ("true,Bridge;false,", global("table.concat(loads, ';')"));
	EXPECT_EQ(std::string(BUSY_LINE) + "A web page closed: a script of the game's did not end within " +
			std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) + " seconds\n",
		said);
}

TEST_F(WebViewWebKitGtkTest, APagesPrintRequestIsDeclinedAndItsScriptGoesOnAtOnce)
{
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(nullptr, display);
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html') v:show()");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	testing::internal::CaptureStderr();
	const std::string after = global("v:executeJavaScript('window.print(); \"went on\"')");
	// A print dialog would be a window of its own: by the time the page's next script is answered, it shows.
	const std::string next = global("v:executeJavaScript('6*7')");
	const std::vector<Window> shown = shownTopLevels(display);
	const std::string said = testing::internal::GetCapturedStderr();
	XCloseDisplay(display);
	EXPECT_EQ("went on", after);
	EXPECT_EQ("42", next);
	EXPECT_EQ(1u, shown.size()) << "windows besides the page's";
	EXPECT_EQ("true,Bridge", global("table.concat(loads, ';')"));
	EXPECT_EQ("", said);
}

TEST_F(WebViewWebKitGtkTest, ACallOfAPageWhoseViewIsDeletedIsDropped)
{
	run(*state, "web = { hello = function() got = true end }\n"
				"v = WebView.new(0, 0, 240, 320) v:allowCallsFromJavaScript('web') v:setOnPageLoadedCallback(recordLoad)\n"
				"v:loadLocalPage('pages/bridge.html')\n");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	// The page's call is waiting in the main-thread queue when its view goes.
	run(*state, "v:executeJavaScript('start()')");
	ASSERT_TRUE(readUntilAnEventWaits());
	run(*state, "v:delete() v = nil w = WebView.new(0, 0, 240, 320) w:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("w:executeJavaScript('document.title') == 'Bridge'"));
	EXPECT_EQ("nil", global("got"));
	run(*state, "w:delete()");
}

/** Every file and folder below path (not path itself), one a line, or empty. */
std::string everythingBelow(const std::string& path)
{
	std::string found;
	for (const std::string& name : testsupport::listFolder(path))
	{
		const std::string entry = path + "/" + name;
		found += entry + "\n" + everythingBelow(entry);
	}
	return found;
}

TEST_F(WebViewWebKitGtkTest, APageKeepsNothingUnderTheUsersFolders)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string home = scratch.file("home");
	const std::string runtime = scratch.file("runtime");
	ASSERT_EQ(0, mkdir(home.c_str(), 0700));
	ASSERT_EQ(0, mkdir(runtime.c_str(), 0700));
	// A fresh process: the toolkit finds the user's folders once per process.
	EXPECT_EXIT(
		{
			setenv("HOME", home.c_str(), 1);
			for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
				unsetenv(name);
			// As a desktop session sets it: without it, GLib makes the user's cache folder to stand in for it.
			setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
			// What a page may keep: its cache, a cookie and local storage.
			run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
						"v:loadLocalPage('pages/bridge.html') v:show()");
			const bool loaded = pumpUntil("#loads >= 1") && global("loads[1]") == "true,Bridge";
			run(*state, "v:executeJavaScript(\"document.cookie = 'seen=1'; localStorage.setItem('seen', '1')\")");
			const bool kept = global("v:executeJavaScript(\"localStorage.getItem('seen')\")") == "1";
			run(*state, "v:delete() v = nil");
			pump();
			const std::string made = everythingBelow(home);
			fprintf(stderr, "loaded %d, stored %d; made:\n%s", loaded, kept, made.c_str());
			_exit(loaded && kept && made.empty() ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

/** Which windows another program destroys, and whether that ends the page. */
struct Destruction
{
	const char* name;
	std::vector<Window> (*pick)(Display* display);
	bool endsPage;
};

void PrintTo(const Destruction& destruction, std::ostream* out)
{
	*out << destruction.name;
}

const Destruction DESTRUCTIONS[] = {
	{"the page's window", shownTopLevels, true},
	// The toolkit's and the page process's hidden windows, and the page window's own input window. The
	// toolkit cannot carry on without its hidden windows (a later drag crashes it), so the page ends.
	{"every window that does not show",
		[](Display* display) {
			std::vector<Window> hidden;
			for (Window window : childrenOf(display, DefaultRootWindow(display)))
				if (!viewable(display, window))
					hidden.push_back(window);
			for (Window window : shownTopLevels(display))
				for (Window inside : childrenOf(display, window))
					hidden.push_back(inside);
			return hidden;
		},
		true},
	{"every window on the screen",
		[](Display* display) {
			// Only once the page shows: until then its window is one of the hidden ones.
			return shownTopLevels(display).empty() ? std::vector<Window>()
												   : childrenOf(display, DefaultRootWindow(display));
		},
		true},
	// Of those, the top-level ones no process asks to hear of (the toolkit's window for selections), once the
	// page shows, and nothing done with them after: the page's process hears of their end only because it
	// watches every top-level window.
	{"a hidden top-level window nobody watches",
		[](Display* display) {
			std::vector<Window> unwatched;
			if (!shownTopLevels(display).empty())
				for (Window window : childrenOf(display, DefaultRootWindow(display)))
				{
					XWindowAttributes attributes;
					if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsViewable &&
						!(attributes.all_event_masks & StructureNotifyMask))
						unwatched.push_back(window);
				}
			return unwatched;
		},
		true},
};

class WebViewWindowsDestroyedTest : public WebKitGtkFixture, public ::testing::WithParamInterface<Destruction>
{
};

/** Set in the process that plays the game side of a test: it opens the page, another program destroys windows. */
const char* const GAME_SIDE = "ENGINE_TEST_WEBVIEW_GAME_SIDE";
/** How long the game side may take in all; its steps take seconds. */
const int GAME_SIDE_MS = 120000;

TEST_P(WebViewWindowsDestroyedTest, EndThePageOrNotButTheGamePlaysOnAndTheScriptsHearWhichItIs)
{
	const Destruction& destruction = GetParam();
	if (getenv(GAME_SIDE))
	{
		// The game side, a fresh process (GTK opens its display once per process) on the test's own X server,
		// whose windows are all this test's. Its connection of its own stands for the other program.
		Display* outside = XOpenDisplay(nullptr);
		run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/bridge.html') v:show()");
		bool ok = outside && pumpUntil("#loads >= 1");
		std::vector<Window> picked;
		const auto deadline = std::chrono::steady_clock::now() + STEP_LIMIT;
		while (ok && picked.empty() && std::chrono::steady_clock::now() < deadline)
		{
			pump();
			picked = destruction.pick(outside);
		}
		for (Window window : picked)
			XDestroyWindow(outside, window);
		XSync(outside, False);
		// An ended page is heard as a failed load; either way this process plays on and pages still open.
		if (destruction.endsPage)
			ok = ok && pumpUntil("#loads >= 2");
		run(*state, "w = WebView.new(0, 0, 240, 320) w:setOnPageLoadedCallback(recordLoad) "
					"w:loadLocalPage('pages/bridge.html')");
		ok = ok && pumpUntil(destruction.endsPage ? "#loads >= 3" : "#loads >= 2");
		const std::string heard = global("table.concat(loads, ';')");
		const std::string answer = global("v:executeJavaScript('6*7')");
		run(*state, "v:delete() v = nil w:delete() w = nil");
		pump();
		printf("destroyed %zu windows; heard %s; the first page answers \"%s\"\n", picked.size(), heard.c_str(),
			answer.c_str());
		const bool heardRight =
			heard == (destruction.endsPage ? "true,Bridge;false,;true,Bridge" : "true,Bridge;true,Bridge");
		fflush(nullptr);
		_exit(ok && !picked.empty() && heardRight && answer == (destruction.endsPage ? "" : "42") ? 0 : 1);
	}
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	const std::string output = scratch.file("game-side.txt");
	const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
	const std::string filter =
		std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
	const pid_t game = server.startClient({"/proc/self/exe", filter}, {std::string(GAME_SIDE) + "=1"}, output);
	ASSERT_GT(game, 0);
	EXPECT_EQ(0, testsupport::waitForExit(game, GAME_SIDE_MS)) << testsupport::readFile(output);
}

INSTANTIATE_TEST_SUITE_P(Windows, WebViewWindowsDestroyedTest, ::testing::ValuesIn(DESTRUCTIONS));

/** What befalls a page's process, and what the game then says. */
struct ProcessFault
{
	const char* name;
	/** Makes it befall the page whose process is page; false where it could not. */
	bool (*befall)(pid_t page);
	bool asks; // the scripts ask the page for a script's result meanwhile
	/** What that script gives; null where it may give either. */
	const char* answer;
	bool answers; // the page's process may still end by itself: let go of, it ends apart from the game
	const char* said;
};

void PrintTo(const ProcessFault& fault, std::ostream* out)
{
	*out << fault.name;
}

/** How long a page's window may take to show once the page has loaded: only a stuck page takes this long. */
const int WINDOW_SHOWN_LIMIT_MS = 30000;

/** Asks the page's window to close, as a window manager does for its close button or for another program. */
bool askPageToClose(pid_t page)
{
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		return false;
	Window window = 0;
	for (int waited = 0; !window && waited < WINDOW_SHOWN_LIMIT_MS; waited += 10)
	{
		for (Window shown : shownTopLevels(display))
			if (windowProcess(display, shown) == page)
				window = shown;
		if (!window)
			usleep(10000);
	}
	if (window)
		testsupport::askToClose(display, window);
	XCloseDisplay(display);
	return window != 0;
}

const ProcessFault PROCESS_FAULTS[] = {
	{"a crash in the toolkit", [](pid_t page) { return kill(page, SIGSEGV) == 0; }, true, nullptr, false,
		"A web page closed: its process "},
	// Stopped, it answers nothing: the script's wait gives up at its limit, and the page ends at the stuck
	// limit, as the toolkit taking in a large result holds the process as long.
	{"no answer to a script", [](pid_t page) { return kill(page, SIGSTOP) == 0; }, true, "", true,
		"A web page closed: a script of the game's did not end within 30 seconds"},
	// Nothing asked of it, a wedged page is found out all the same, and killed at once: it can check nothing.
	{"no answer", [](pid_t page) { return kill(page, SIGSTOP) == 0; }, false, "", false,
		"A web page closed: it gave no answer within 5 seconds"},
	{"a close asked", askPageToClose, true, nullptr, true,
		"A web page closed: another program or the window manager asked to close it"},
};

class WebViewProcessFaultTest : public WebViewWebKitGtkTest, public ::testing::WithParamInterface<ProcessFault>
{
};

TEST_P(WebViewProcessFaultTest, EndsThePageSayingWhyAndANewPageOpens)
{
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html') v:show()");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	const std::vector<pid_t> pages = pageProcesses();
	ASSERT_EQ(1u, pages.size());
	testing::internal::CaptureStderr();
	const bool befell = GetParam().befall(pages[0]);
	// The answer of a script is the first to miss a page that does not answer.
	const std::string answer = GetParam().asks ? global("v:executeJavaScript('6*7')") : "";
	const bool ended = pumpUntil("#loads >= 2");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(befell);
	EXPECT_TRUE(ended);
	if (GetParam().answer)
		EXPECT_EQ(GetParam().answer, answer);
	EXPECT_EQ("true,Bridge;false,", global("table.concat(loads, ';')"));
	EXPECT_NE(std::string::npos, said.find(GetParam().said)) << said;
	if (GetParam().answers)
		pf::ChildProgramReaper::awaitAll();
	EXPECT_TRUE(pageProcesses().empty()) << "the page's process outlived its page";

	run(*state, "w = WebView.new(0, 0, 240, 320) w:setOnPageLoadedCallback(recordLoad) "
				"w:loadLocalPage('pages/bridge.html')");
	EXPECT_TRUE(pumpUntil("#loads >= 3"));
	EXPECT_EQ("42", global("w:executeJavaScript('6*7')"));
	run(*state, "w:delete() w = nil");
}

INSTANTIATE_TEST_SUITE_P(Processes, WebViewProcessFaultTest, ::testing::ValuesIn(PROCESS_FAULTS));

/** What descriptor fd of process pid is ("socket:[inode]", a path), or empty when it has none such. */
std::string descriptor(pid_t pid, const std::string& fd)
{
	char target[PATH_MAX];
	const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + fd;
	const ssize_t length = readlink(link.c_str(), target, sizeof(target));
	return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

TEST_F(WebViewWebKitGtkTest, NoProcessOfThePagesToolkitHoldsItsSocketToTheGame)
{
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/bridge.html')");
	ASSERT_TRUE(pumpUntil("#loads >= 1"));
	const std::vector<pid_t> pages = pageProcesses();
	ASSERT_EQ(1u, pages.size());
	const std::string socket = descriptor(pages[0], std::to_string(pf::ChildProgram::CHANNEL_FD));
	ASSERT_EQ(0u, socket.find("socket:[")) << socket;
	// The page shown is the work of the toolkit's web process, and its load of its network process.
	const std::vector<pid_t> toolkit = descendantsOf(pages[0]);
	ASSERT_FALSE(toolkit.empty());
	for (pid_t pid : toolkit)
		for (const std::string& fd : testsupport::listFolder("/proc/" + std::to_string(pid) + "/fd"))
			EXPECT_NE(socket, descriptor(pid, fd))
				<< "process " << pid << ", "
				<< testsupport::readFile("/proc/" + std::to_string(pid) + "/cmdline").c_str() << ", holds it at " << fd;
}

/**
 * Processor time the page's web process spends after the page's load
 * before the game ends: only a process in the page's loop spends it, however
 * busy the machine. One not yet in the loop ends by itself with its parent.
 */
const long long LOOPING_PROCESSOR_MS = 2000;

TEST_F(WebViewWebKitGtkTest, ThePagesProcessesEndWithTheGameHoweverTheGameEndsAStuckPagesToo)
{
	testsupport::writeFile(scratch.file("pages/held.html"), HELD_AFTER_LOAD_PAGE);
	for (const bool killed : {true, false})
	{
		int pidPipe[2];
		int goPipe[2];
		ASSERT_EQ(0, pipe(pidPipe));
		ASSERT_EQ(0, pipe(goPipe));
		// The game side, with a page open whose web process loops: it is killed, or exits without closing the
		// page. Either comes only once the test has seen the page's processes, which the game's end may take
		// away at once.
		const pid_t game = fork();
		ASSERT_GE(game, 0);
		if (game == 0)
		{
			close(pidPipe[0]);
			close(goPipe[1]);
			run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
						"v:loadLocalPage('pages/held.html')");
			const std::vector<pid_t> pages = pumpUntil("#loads >= 1") ? pageProcesses() : std::vector<pid_t>();
			const pid_t web = pages.size() == 1 ? webProcessOf(pages[0]) : 0;
			const long long loaded = processorMs(web);
			const bool looping = web && testsupport::pumpWebViewsUntil(
				[&] { return processorMs(web) >= loaded + LOOPING_PROCESSOR_MS; }, STEP_LIMIT);
			const pid_t page = looping ? pages[0] : 0;
			if (::write(pidPipe[1], &page, sizeof(page)) != sizeof(page) || killed)
				for (;;)
					pause();
			// The test closes its end once it has listed the page's processes.
			char go;
			while (read(goPipe[0], &go, 1) > 0)
				;
			_exit(0);
		}
		close(pidPipe[1]);
		close(goPipe[0]);
		pid_t page = 0;
		pollfd told = {pidPipe[0], POLLIN, 0};
		const bool heard = poll(&told, 1, static_cast<int>(STEP_LIMIT.count() * 1000)) == 1 &&
			read(pidPipe[0], &page, sizeof(page)) == sizeof(page);
		close(pidPipe[0]);
		// The page's process and the toolkit's that it started, the web process in the page's loop among them.
		std::vector<pid_t> processes = heard && page > 0 ? descendantsOf(page) : std::vector<pid_t>();
		const bool toolkitSeen = !processes.empty();
		processes.push_back(page);
		close(goPipe[1]);
		if (killed || !heard)
			kill(game, SIGKILL);
		waitpid(game, nullptr, 0);
		ASSERT_TRUE(heard && page > 0) << (killed ? "killed" : "exited") << ": no page was seen in its loop";
		EXPECT_TRUE(toolkitSeen) << (killed ? "killed" : "exited");
		EXPECT_EQ("", outliving(processes)) << (killed ? "killed" : "exited") << ": outlived the game";
	}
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
	EXPECT_NE(std::string::npos, said.find(noModules.file(pf::WEBVIEW_HOST_PROGRAM))) << said;
	EXPECT_NE(std::string::npos, said.find("No such file")) << said;
}

} // namespace
