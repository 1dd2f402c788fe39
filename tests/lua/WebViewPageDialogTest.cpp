// Real pages whose own dialogs wait for the player: the page is never ended for one, while its process is judged as
// ever, and the dialog shows before the player whether or not the page does.
#include "WebViewPageDialogFixture.h"
#include "pf/ChildProgramReaper.h"
#include "pf/WebViewHostProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace webkitgtktest;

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
