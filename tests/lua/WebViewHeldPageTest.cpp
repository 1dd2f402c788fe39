// Real pages held in a script of their own, with no call of the game waiting, or by a web process stopped: the game
// ends them at the stuck limit of its own clock, which the test moves, saying which, and no process of theirs
// outlives them; a deleted one goes at once too. A page whose own dialog waits for the player is never ended for it,
// while its process is judged as ever; the dialog shows before the player whether or not the page does.
#include "WebViewWebKitGtkFixture.h"
#include "pf/ChildProgramReaper.h"
#include "pf/WebViewHostProtocol.h"
#include "support/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "PageWindowsX11.h"
#include "support/PrivateXServer.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{

using namespace webkitgtktest;

/**
 * Processor time the page's web process spends in its loop before the test
 * moves the game's clock past the stuck limit: by then the page's process
 * has long said that the page is held, however busy the machine. Were it
 * not so, the page would end a limit of real time later.
 */
const long long HELD_PROCESSOR_MS = pf::webviewhost::SCRIPTS_LOOK_MS + pf::webviewhost::SCRIPTS_UNANSWERED_MS + 1000;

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

/** What the game asks of a loaded page to set off a loop of the page's own. */
const char* const SET_OFF_LOOP = "setTimeout(function() { for (;;) {} }, 0)";
const char* const OWN_SCRIPT_STUCK = "a script of its own did not end";

const HeldPage HELD_PAGES[] = {
	{"held after its load", LOADS_PAGE, SET_OFF_LOOP, false, "true,Held", "true,Held;false,", OWN_SCRIPT_STUCK},
	{"held in its head", HELD_IN_HEAD_PAGE, nullptr, false, "", "false,", OWN_SCRIPT_STUCK},
	{"its web process stopped", LOADS_PAGE, nullptr, true, "true,Held", "true,Held;false,",
		"its web process gave no answer"},
};

/** The game's line for a page stuck past the limit, after what is stuck. */
std::string stuckLine(const std::string& what)
{
	return "A web page closed: " + what + " within " + std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) +
		" seconds\n";
}

/**
 * How long the test lets a page be, once its web process runs nothing, for
 * the page's process to find that out (a look left unanswered for its
 * limit) on a busy machine. Found out later, the page only ends later.
 */
const std::chrono::milliseconds LOOKS_SPELL(2 * (pf::webviewhost::SCRIPTS_LOOK_MS + pf::webviewhost::SCRIPTS_UNANSWERED_MS));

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

/** A dialog of a page's own, how the page asks it, and what the page hears when the player presses Return. */
struct PageDialog
{
	const char* name;
	/** What the page runs to ask; null: it asks whether to leave, once the game loads another page. */
	const char* ask;
	/**
	 * What the scripts hear of the page's loads once the player answered, at
	 * least (a new page's title is heard only where no script of the game's
	 * given up behind the dialog still runs when it loads).
	 */
	const char* loaded;
	/** The page's title then. */
	const char* title;
};

void PrintTo(const PageDialog& dialog, std::ostream* out)
{
	*out << dialog.name;
}

const PageDialog DIALOGS[] = {
	{"alert", "alert(\"Keep reading?\")", "true,Asking", "answered undefined"},
	{"confirm", "confirm(\"Keep reading?\")", "true,Asking", "answered true"},
	{"prompt", "prompt(\"Your name?\", \"player\")", "true,Asking", "answered player"},
	{"leave-page question", nullptr, "true,Asking;true,", "Bridge"},
};

/** A page that asks whether to leave it, and puts what a dialog of its own answered in its title. */
const char* const ASKING_PAGE =
	"<html><head><title>Asking</title></head><body style='height: 100%'><p>asking</p>\n"
	"<script>window.onbeforeunload = function(event) { event.preventDefault(); return 'Leave?'; };</script>\n"
	"</body></html>\n";

/**
 * Real pages whose dialogs the test answers as the player would, on an X
 * server of its own: the keyboard goes to whichever window holds it, and a
 * dialog takes it as it shows, so a test beside it on the same server would
 * take its keys, or it theirs.
 */
class WebViewPageDialogFixture : public WebViewHeldPageFixture
{
protected:
	std::unique_ptr<testsupport::PrivateXServer> server;
	Display* display = nullptr;

	void SetUp() override
	{
		WebViewHeldPageFixture::SetUp();
		if (IsSkipped())
			return;
		server.reset(new testsupport::PrivateXServer);
		ASSERT_TRUE(server->ok()) << "Xvfb did not start";
		// The pages' processes, started from now on, show on it.
		setenv("DISPLAY", server->display().c_str(), 1);
		// A window may be gone by the time the test asks about it: the answers tell, not Xlib's handler.
		display = server->connect();
		ASSERT_NE(nullptr, display);
	}

	void TearDown() override
	{
		if (display)
			XCloseDisplay(display);
		WebViewHeldPageFixture::TearDown();
	}

	/** Opens the view v on ASKING_PAGE, shown, and waits until it has loaded and its window (page) shows. */
	void openAskingPage(Window* page)
	{
		testsupport::writeFile(scratch.file("pages/asking.html"), ASKING_PAGE);
		run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/asking.html') v:show()");
		ASSERT_TRUE(pumpUntil("#loads >= 1"));
		*page = pageWindow();
		ASSERT_NE(0u, *page) << "the page never showed";
	}

	/** The page's window once it shows; 0 when it did not within the limit. */
	Window pageWindow()
	{
		std::vector<Window> shown;
		pumpUntilTrue([&] { return (shown = shownTopLevels(display)).size() == 1; });
		return shown.size() == 1 ? shown[0] : 0;
	}

	/** The window of this process's pages that holds the keyboard, other than page; 0 while there is none. */
	Window focusedOtherThan(Window page)
	{
		Window focus = 0;
		int revert = 0;
		XGetInputFocus(display, &focus, &revert);
		const std::vector<Window> shown = shownTopLevels(display);
		return focus != page && std::find(shown.begin(), shown.end(), focus) != shown.end() ? focus : 0;
	}

	/** A page's dialog (a window of its own beside the page's) once it shows holding the keyboard; 0 if not in time. */
	Window focusedDialog(Window page = 0)
	{
		Window found = 0;
		pumpUntilTrue([&] { return (found = focusedOtherThan(page)) != 0; });
		return found;
	}

	/** Presses key as the player would, into the window that holds the keyboard. */
	void press(KeySym key)
	{
		const KeyCode code = XKeysymToKeycode(display, key);
		XTestFakeKeyEvent(display, code, True, CurrentTime);
		XTestFakeKeyEvent(display, code, False, CurrentTime);
		XSync(display, False);
	}

	/** Clicks into the middle of window as the player would. */
	void click(Window window)
	{
		const testsupport::ScreenRect shown = testsupport::screenRectOf(display, window);
		XTestFakeMotionEvent(
			display, DefaultScreen(display), shown.x + shown.width / 2, shown.y + shown.height / 2, CurrentTime);
		XTestFakeButtonEvent(display, 1, True, CurrentTime);
		XTestFakeButtonEvent(display, 1, False, CurrentTime);
		XSync(display, False);
	}

	/** Whether window is over other in the screen's stacking order (both top-level). */
	bool isOver(Window window, Window other)
	{
		const std::vector<Window> stack = childrenOf(display, DefaultRootWindow(display));
		const auto at = std::find(stack.begin(), stack.end(), window);
		const auto otherAt = std::find(stack.begin(), stack.end(), other);
		return at != stack.end() && otherAt != stack.end() && at > otherAt;
	}
};

class WebViewPageDialogTest : public WebViewPageDialogFixture, public ::testing::WithParamInterface<PageDialog>
{
};

TEST_P(WebViewPageDialogTest, WaitsForThePlayerPastEveryLimitAndTheAnsweredPageGoesOnToItsOwnLimit)
{
	const PageDialog& dialog = GetParam();
	Window window = 0;
	ASSERT_NO_FATAL_FAILURE(openAskingPage(&window));
	if (dialog.ask)
		run(*state, std::string("v:asyncExecuteJavaScript('setTimeout(function() { document.title = \"answered \" + ") +
				dialog.ask + "; }, 0)')");
	else
	{
		// A page asks whether to leave it only once the player has touched it.
		click(window);
		ASSERT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'Asking'"));
		run(*state, "v:loadLocalPage('pages/bridge.html')");
	}
	// Once the dialog shows, the scripts that want a result get none.
	ASSERT_TRUE(pumpUntil("v:executeJavaScript('6*7') == ''")) << "the dialog never showed";
	const Window dialogWindow = focusedDialog(window);
	ASSERT_NE(0u, dialogWindow) << "the dialog never took the keyboard";

	// Left unanswered long enough for the page's process to find its web process running nothing, then far past
	// the stuck limit: the page stays, and a script of the game's gets no result, at once. (Had the page's
	// process taken the wait for a held page, the game would have heard so before the clock moved, and ended
	// the page at the answer.)
	testing::internal::CaptureStderr();
	pumpFor(LOOKS_SPELL);
	ahead += 3 * std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS);
	pumpFor(std::chrono::milliseconds(pf::webviewhost::SCRIPTS_LOOK_MS));
	int looks = 0;
	onClock = [&] { ++looks; };
	const std::string answer = global("v:executeJavaScript('6*7')");
	onClock = nullptr;
	const std::string heardWhileShown = global("table.concat(loads, ';')");
	const std::string saidWhileShown = testing::internal::GetCapturedStderr();
	EXPECT_EQ("", answer);
	EXPECT_EQ(0, looks) << "the game waited on a page whose dialog waits for the player";
	EXPECT_EQ("true,Asking", heardWhileShown);
	EXPECT_EQ(std::string::npos, saidWhileShown.find("A web page closed")) << saidWhileShown;

	// Answered while its web process is held still, the page cannot say that its scripts run again before the
	// game hears the answer: a page that the game had heard was held would end then.
	const std::vector<pid_t> pages = pageProcesses();
	ASSERT_EQ(1u, pages.size());
	const pid_t web = webProcessOf(pages[0]);
	ASSERT_NE(0, web);
	ASSERT_EQ(0, kill(web, SIGSTOP));
	press(XK_Return);
	// The dialog's window goes once the game has been told.
	const bool answered = pumpUntilTrue([&] { return !viewable(display, dialogWindow); });
	pump();
	const std::string heardAtTheAnswer = global("table.concat(loads, ';')");
	ASSERT_EQ(0, kill(web, SIGCONT));
	EXPECT_TRUE(answered);
	EXPECT_EQ("true,Asking", heardAtTheAnswer);

	// The page goes on; a loop of its own after that still ends it at the limit.
	ASSERT_TRUE(pumpUntil(std::string("v:executeJavaScript('document.title') == '") + dialog.title +
		"' and table.concat(loads, ';'):find('" + dialog.loaded + "', 1, true) == 1"))
		<< "title " << global("v:executeJavaScript('document.title')") << ", loads "
		<< global("table.concat(loads, ';')");
	const std::string loaded = global("table.concat(loads, ';')");
	const long long before = processorMs(web);
	run(*state, std::string("v:asyncExecuteJavaScript('") + SET_OFF_LOOP + "')");
	pid_t page = 0;
	ASSERT_NO_FATAL_FAILURE(waitUntilLooped(before, &page));
	testing::internal::CaptureStderr();
	ahead += std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS + 1);
	const bool ended = pumpUntil("table.concat(loads, ';') == '" + loaded + ";false,'");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(ended);
	EXPECT_EQ(stuckLine(OWN_SCRIPT_STUCK), said);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WebViewPageDialogTest, ::testing::ValuesIn(DIALOGS));

/** A page that asks in its head, so that it loads only once the player has answered, with the answer in its title. */
const char* const ASKING_IN_HEAD_PAGE =
	"<html><head><title>Head</title><script>document.title = 'answered ' + confirm('Keep reading?');</script>"
	"</head><body><p>read on</p></body></html>\n";

TEST_F(WebViewPageDialogFixture, AHiddenPageAskingInItsHeadShowsItsDialogAndLoadsHiddenWithTheAnswer)
{
	testsupport::writeFile(scratch.file("pages/head.html"), ASKING_IN_HEAD_PAGE);
	// Loaded hidden, as the game loads a page that it shows once its load is heard.
	run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
				"v:loadLocalPage('pages/head.html')");
	const Window dialog = focusedDialog();
	ASSERT_NE(0u, dialog) << "the dialog of a hidden page never showed";
	const std::vector<Window> shownWhileAsking = shownTopLevels(display);
	const std::string heardWhileAsking = global("table.concat(loads, ';')");
	press(XK_Return);
	ASSERT_TRUE(pumpUntil("#loads >= 1")) << "the answered page never loaded";
	EXPECT_EQ(std::vector<Window>{dialog}, shownWhileAsking) << "the hidden page showed with its dialog";
	EXPECT_EQ("", heardWhileAsking);
	EXPECT_EQ("true,answered true", global("table.concat(loads, ';')"));
	// The dialog is gone and the page is as the game set it, hidden, until the game shows it.
	EXPECT_TRUE(pumpUntilTrue([&] { return shownTopLevels(display).empty(); })) << "the dialog stayed";
	run(*state, "v:show()");
	EXPECT_NE(0u, pageWindow()) << "the page never showed";
}

TEST_F(WebViewPageDialogFixture, AShownPagesDialogStaysBeforeThePlayerWhileTheGameHidesAndShowsThePage)
{
	Window page = 0;
	ASSERT_NO_FATAL_FAILURE(openAskingPage(&page));
	run(*state, "v:asyncExecuteJavaScript('setTimeout(function() { document.title = \"answered \" + "
				"confirm(\"Keep reading?\"); }, 0)')");
	const Window dialog = focusedDialog(page);
	ASSERT_NE(0u, dialog) << "the dialog never showed";

	// Hidden (alpha 0), the page goes from the screen; its dialog stays, holding the keyboard.
	run(*state, "v:hide()");
	const bool pageWent = pumpUntilTrue([&] { return !viewable(display, page); });
	const bool dialogStayedWhileHidden = viewable(display, dialog) && focusedOtherThan(page) == dialog;
	// Shown again, the page comes back under its dialog, which keeps the keyboard.
	run(*state, "v:show()");
	const bool cameUnder = pumpUntilTrue(
		[&] { return viewable(display, page) && isOver(dialog, page) && focusedOtherThan(page) == dialog; });
	// Shown while it shows, the page is raised, and takes the keyboard: its dialog is raised over it and takes it back.
	run(*state, "v:show()");
	pumpFor(std::chrono::milliseconds(pf::webviewhost::SCRIPTS_LOOK_MS));
	EXPECT_TRUE(pageWent);
	EXPECT_TRUE(dialogStayedWhileHidden);
	EXPECT_TRUE(cameUnder) << "the page came back over its dialog, or with the keyboard";
	EXPECT_TRUE(isOver(dialog, page)) << "the raised page stayed over its dialog";
	EXPECT_EQ(dialog, focusedOtherThan(page)) << "the raised page kept the keyboard";

	// Escape presses the button that does not confirm.
	press(XK_Escape);
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'answered false'"))
		<< global("v:executeJavaScript('document.title')");
	EXPECT_EQ("true,Asking", global("table.concat(loads, ';')"));
}

TEST_F(WebViewPageDialogFixture, APageWhoseProcessStopsEndsWhileADialogOfTheGamesScriptIsOpen)
{
	Window page = 0;
	ASSERT_NO_FATAL_FAILURE(openAskingPage(&page));
	// The game's own script opens the dialog: the game gives that script up as the dialog shows.
	EXPECT_EQ("", global("v:executeJavaScript('alert(\"Hello\"); 42')"));
	ASSERT_NE(0u, focusedDialog(page)) << "the dialog never showed";
	const std::vector<pid_t> pages = pageProcesses();
	ASSERT_EQ(1u, pages.size());
	std::vector<pid_t> processes = descendantsOf(pages[0]);
	processes.push_back(pages[0]);

	testing::internal::CaptureStderr();
	ASSERT_EQ(0, kill(pages[0], SIGSTOP));
	const bool ended = pumpUntil("#loads >= 2");
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(ended) << "a page whose process stopped stayed while its dialog was open";
	EXPECT_EQ("true,Asking;false,", global("table.concat(loads, ';')"));
	EXPECT_EQ("A web page closed: it gave no answer within " + std::to_string(pf::EVALUATE_LIMIT_MS / 1000) +
			" seconds\n",
		said);
	pf::ChildProgramReaper::awaitAll();
	EXPECT_EQ("", outliving(processes));
}

} // namespace
