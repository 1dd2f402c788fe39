// A page's own dialog over the game's window: in its middle and wholly on the screen whatever its message's length,
// over the page and the game whatever the player clicks, and holding the keyboard only while the player is at the game.
#include "pf/AlertBoxWindowX11.h"

#include "WebViewPageDialogFixture.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace webkitgtktest;
using windowmanager::SCREEN_HEIGHT;
using windowmanager::SCREEN_WIDTH;
using windowmanager::stackedAbove;
using windowmanager::waitUntil;

/** The game window's inside: the handset's landscape screen. The page covers its upper left part, from its corner. */
const int GAME_WIDTH = 480, GAME_HEIGHT = 320;
const char* const SHOW_PAGE = "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) ";
/** How long the window manager and the page's process may take to follow what the player or the game did. */
const int FOLLOW_MS = 10000;

/**
 * A page with a button in its upper left corner, away from the dialog in the
 * middle of the game window, which answers nothing while the dialog is open.
 */
const char* const BUTTON_PAGE =
	"<html><head><title>Back</title></head><body>"
	"<button style='position: absolute; left: 0; top: 0; width: 120px; height: 40px' "
	"onclick='document.title = \"clicked\"'>Back to the game</button></body></html>\n";

/** How far a dialog's middle may be from the game window's: the halves of odd sizes, rounded. */
const int MIDDLE_SLACK = 2;

/** What the game asks of a shown page: a question of its own, its answer put in its title. */
const char* const ASK_LATER = "v:asyncExecuteJavaScript('setTimeout(function() { "
							   "document.title = \"answered \" + confirm(\"Keep reading?\"); }, 0)')";

/** Where a window's outside is on the screen: its window manager's frame, where it has one. */
testsupport::ScreenRect outsideOf(Display* display, Window window)
{
	for (Window parent = 0; (parent = parentWindowOf(display, window)) && parent != DefaultRootWindow(display);)
		window = parent;
	return testsupport::screenRectOf(display, window);
}

/** Whether the window asks for the player's attention: the urgency hint of its WM_HINTS. */
bool asksForAttention(Display* display, Window window)
{
	XWMHints* hints = XGetWMHints(display, window);
	const bool urgent = hints && (hints->flags & XUrgencyHint);
	if (hints)
		XFree(hints);
	return urgent;
}

/** The game's window (a window of the test's), with the pages over it and their dialogs in its middle. */
class WebViewDialogOverGameFixture : public WebViewPageDialogFixture
{
protected:
	testsupport::OwnedProcess manager;
	Window game = 0;

	/** Starts openbox, as at a desktop. */
	void startWindowManager()
	{
		REQUIRE_TOOL("openbox");
		manager = windowmanager::startOpenbox(*server, scratch);
		// It names itself before it handles what it is sent; it answers a request once it does.
		ASSERT_TRUE(waitUntil(windowmanager::START_MS,
			[&] { return windowmanager::managed(display) && windowmanager::caughtUp(display, FOLLOW_MS / 10); }))
			<< "openbox did not start: " << testsupport::readFile(scratch.file("openbox.txt"));
	}

	/** Shows the game's window at (x, y) (its frame's corner under a window manager); pages go over it from now on. */
	void openGameWindow(int x, int y)
	{
		game = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, GAME_WIDTH, GAME_HEIGHT, 0, 0, 0x305030);
		XStoreName(display, game, "game");
		XSizeHints hints = {};
		hints.flags = USPosition | USSize;
		XSetWMNormalHints(display, game, &hints);
		XMapWindow(display, game);
		XSync(display, False);
		ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return viewable(display, game); })) << "the game window never showed";
		useWebViews(
			[this](int* left, int* top, float* pixelsPerPoint) {
				const testsupport::ScreenRect inside = testsupport::screenRectOf(display, game);
				*left = inside.x;
				*top = inside.y;
				*pixelsPerPoint = 1;
				return true;
			},
			[this] { return static_cast<unsigned long>(game); });
	}

	/** Opens the view v on page, shown, and waits until it has loaded and its window (shown) shows. */
	void openShownPage(const char* page, Window* shown)
	{
		testsupport::writeFile(scratch.file("pages/shown.html"), page);
		run(*state, std::string(SHOW_PAGE) + "v:loadLocalPage('pages/shown.html') v:show()");
		ASSERT_TRUE(pumpUntil("#loads >= 1"));
		*shown = pageWindow();
		ASSERT_NE(0u, *shown) << "the page never showed";
	}

	/** Opens the view v on a page that asks in its head with message, hidden; its dialog once it shows, or 0. */
	Window openHiddenPageAsking(const std::string& message)
	{
		testsupport::writeFile(scratch.file("pages/head.html"),
			"<html><head><title>Head</title><script>document.title = 'answered ' + confirm('" + message +
				"');</script></head><body><p>read on</p></body></html>\n");
		run(*state, std::string(SHOW_PAGE) + "v:loadLocalPage('pages/head.html')");
		return focusedDialog();
	}

	/** A window of the pages' shown beside page, holding the keyboard or not; 0 if none did in time. */
	Window shownDialog(Window page)
	{
		Window found = 0;
		pumpUntilTrue([&] { return (found = shownBeside(page, false)) != 0; });
		return found;
	}

	/** Clicks the game window beside the page, in its lower right corner, away from the dialog in its middle. */
	void clickTheGame()
	{
		const testsupport::ScreenRect inside = testsupport::screenRectOf(display, game);
		clickAt(inside.x + inside.width - 10, inside.y + inside.height - 10);
	}

	/** Clicks the page near its lower left corner, away from the dialog in the game window's middle. */
	void clickThePage(Window page)
	{
		const testsupport::ScreenRect inside = testsupport::screenRectOf(display, page);
		clickAt(inside.x + 10, inside.y + inside.height - 10);
	}

	/** What keeps the dialog from showing over the page (where not 0) and the game with the keyboard; "" if nothing. */
	std::string dialogFault(Window dialog, Window page)
	{
		if (!viewable(display, dialog))
			return "the dialog does not show";
		if (page && !stackedAbove(display, dialog, page))
			return "the page is over its dialog";
		if (!stackedAbove(display, dialog, game))
			return "the game is over the dialog";
		if (!holdsKeyboard(dialog))
			return "the dialog does not hold the keyboard";
		return "";
	}

	/**
	 * Does what the player or the game does, lets the window manager handle
	 * it, and expects the dialog still over the page and the game with the
	 * keyboard, after the page's process has followed too.
	 */
	void expectDialogStaysAfter(const char* deed, const std::function<void()>& doIt, Window dialog, Window page)
	{
		doIt();
		EXPECT_TRUE(windowmanager::caughtUp(display, FOLLOW_MS)) << "the window manager did not answer";
		std::string fault;
		waitUntil(FOLLOW_MS, [&] {
			pump();
			return (fault = dialogFault(dialog, page)).empty();
		});
		EXPECT_EQ("", fault) << "after " << deed;
	}

	/** Expects the dialog's middle (its frame's, under a window manager) in the game window's middle. */
	void expectInTheMiddleOfTheGame(Window dialog, const char* deed)
	{
		testsupport::ScreenRect outside, over;
		const bool inTheMiddle = waitUntil(FOLLOW_MS, [&] {
			pump();
			outside = outsideOf(display, dialog);
			over = testsupport::screenRectOf(display, game);
			return std::abs(outside.x + outside.width / 2 - (over.x + over.width / 2)) <= MIDDLE_SLACK &&
				std::abs(outside.y + outside.height / 2 - (over.y + over.height / 2)) <= MIDDLE_SLACK;
		});
		EXPECT_TRUE(inTheMiddle) << "after " << deed << " the dialog is at " << outside.x << "," << outside.y << ", "
								 << outside.width << "x" << outside.height << ", the game at " << over.x << ","
								 << over.y << ", " << over.width << "x" << over.height;
	}

	/** The game hides the page, and it is gone from the screen. */
	void hideThePage(Window page)
	{
		run(*state, "v:hide()");
		EXPECT_TRUE(pumpUntilTrue([&] { return !viewable(display, page); })) << "the page still shows";
	}

	/** The game window iconified by the player and restored. */
	void iconifyAndRestoreTheGame()
	{
		XIconifyWindow(display, game, DefaultScreen(display));
		XSync(display, False);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return !viewable(display, game); })) << "the game was not iconified";
		windowmanager::activate(display, game);
	}
};

/** Where a side of length size starts, centred on middle, moved onto [0, screen) as far as it is off it. */
int placedOnScreen(int middle, int size, int screen)
{
	return std::max(0, std::min(middle - size / 2, screen - size));
}

/** Where the game window's frame's corner is, with no window manager: the dialog's place follows from it. */
struct GamePlace
{
	const char* name;
	int x, y;
};

void PrintTo(const GamePlace& place, std::ostream* out)
{
	*out << place.name;
}

const GamePlace GAME_PLACES[] = {
	{"on the screen", 100, 150},
	{"partly off the screen's left", -400, 100},
	{"partly off the screen's lower right corner", SCREEN_WIDTH - 200, SCREEN_HEIGHT - 100},
};

class WebViewDialogPlacementTest : public WebViewDialogOverGameFixture, public ::testing::WithParamInterface<GamePlace>
{
};

TEST_P(WebViewDialogPlacementTest, ShowsInTheMiddleOfTheGameWindowMovedOntoTheScreen)
{
	ASSERT_NO_FATAL_FAILURE(openGameWindow(GetParam().x, GetParam().y));
	const Window dialog = openHiddenPageAsking("Keep reading?");
	ASSERT_NE(0u, dialog) << "the dialog never showed";
	const testsupport::ScreenRect shown = testsupport::screenRectOf(display, dialog);
	const testsupport::ScreenRect over = testsupport::screenRectOf(display, game);
	EXPECT_NEAR(placedOnScreen(over.x + over.width / 2, shown.width, SCREEN_WIDTH), shown.x, 1);
	EXPECT_NEAR(placedOnScreen(over.y + over.height / 2, shown.height, SCREEN_HEIGHT), shown.y, 1);
	press(XK_Return);
	EXPECT_TRUE(pumpUntil("#loads >= 1")) << "the answered page never loaded";
	EXPECT_EQ("true,answered true", global("table.concat(loads, ';')"));
}

INSTANTIATE_TEST_SUITE_P(Places, WebViewDialogPlacementTest, ::testing::ValuesIn(GAME_PLACES));

/** The pixels of the window's inside. */
std::vector<unsigned long> pixelsOf(Display* display, Window window)
{
	const testsupport::ScreenRect inside = testsupport::screenRectOf(display, window);
	std::vector<unsigned long> pixels;
	XImage* image = XGetImage(display, window, 0, 0, inside.width, inside.height, AllPlanes, ZPixmap);
	if (!image)
		return pixels;
	for (int y = 0; y < inside.height; ++y)
		for (int x = 0; x < inside.width; ++x)
			pixels.push_back(XGetPixel(image, x, y));
	XDestroyImage(image);
	return pixels;
}

/** On a screen shorter than the message: it fits only scrolling, and only with the window manager's frame counted. */
class WebViewLongDialogTest : public WebViewDialogOverGameFixture, public ::testing::WithParamInterface<bool>
{
protected:
	WebViewLongDialogTest()
	{
		screenWidth = 800;
		screenHeight = 600;
	}
};

TEST_P(WebViewLongDialogTest, ALongMessageScrollsInADialogWhollyOnTheScreenAndThePageGoesOnAtTheAnswer)
{
	if (GetParam())
		ASSERT_NO_FATAL_FAILURE(startWindowManager());
	ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	// 200,000 characters: the text of a book's chapter, far taller than any screen.
	std::string message;
	while (message.size() < 200000)
		message += "word ";
	const Window dialog = openHiddenPageAsking(message);
	ASSERT_NE(0u, dialog) << "the dialog never showed";
	testsupport::ScreenRect outside;
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
		pump();
		outside = outsideOf(display, dialog);
		return outside.x >= 0 && outside.y >= 0 && outside.x + outside.width <= screenWidth &&
			outside.y + outside.height <= screenHeight;
	})) << "the dialog is at " << outside.x << "," << outside.y << ", " << outside.width << "x" << outside.height;

	// The wheel over the message shows more of it, once the dialog is drawn.
	std::vector<unsigned long> before;
	waitUntil(FOLLOW_MS, [&] {
		pump();
		const std::vector<unsigned long> drawn = pixelsOf(display, dialog);
		const bool settled = drawn == before;
		before = drawn;
		return settled;
	});
	const testsupport::ScreenRect inside = testsupport::screenRectOf(display, dialog);
	XTestFakeMotionEvent(display, DefaultScreen(display), inside.x + inside.width / 2, inside.y + inside.height / 3,
		CurrentTime);
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
		XTestFakeButtonEvent(display, 5, True, CurrentTime);
		XTestFakeButtonEvent(display, 5, False, CurrentTime);
		XSync(display, False);
		pump();
		return pixelsOf(display, dialog) != before;
	})) << "the message did not scroll";

	press(XK_Return);
	EXPECT_TRUE(pumpUntil("#loads >= 1")) << "the answered page never loaded";
	EXPECT_EQ("true,answered true", global("table.concat(loads, ';')"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WebViewLongDialogTest, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderAWindowManager" : "Bare"; });

TEST_F(WebViewDialogOverGameFixture, AShownPagesDialogStaysOverItWhateverThePlayerDoesAndGivesItTheKeyboardBack)
{
	ASSERT_NO_FATAL_FAILURE(startWindowManager());
	ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	Window page = 0;
	ASSERT_NO_FATAL_FAILURE(openShownPage(BUTTON_PAGE, &page));
	// The player is in the page when it asks.
	clickThePage(page);
	ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(page); })) << "the click gave the page no keyboard";
	run(*state, ASK_LATER);
	const Window dialog = focusedDialog(page);
	ASSERT_NE(0u, dialog) << "the dialog never showed with the keyboard";

	expectDialogStaysAfter("a click on the page", [&] { clickThePage(page); }, dialog, page);
	const testsupport::ScreenRect inside = testsupport::screenRectOf(display, page);
	expectDialogStaysAfter(
		"a click on the page's button", [&] { clickAt(inside.x + 60, inside.y + 20); }, dialog, page);
	expectDialogStaysAfter("a click on the game beside the page", [&] { clickTheGame(); }, dialog, page);
	expectDialogStaysAfter("the game window raised", [&] { XRaiseWindow(display, game); }, dialog, page);
	expectDialogStaysAfter("the game window restored", [&] { iconifyAndRestoreTheGame(); }, dialog, page);
	expectInTheMiddleOfTheGame(dialog, "the game window restored");
	expectDialogStaysAfter("the game showing the page again", [&] { run(*state, "v:show()"); }, dialog, page);
	expectDialogStaysAfter("a click on the game with the page hidden", [&] {
		hideThePage(page);
		clickTheGame();
	}, dialog, 0);
	expectDialogStaysAfter("a click on the page shown again", [&] {
		run(*state, "v:show()");
		EXPECT_TRUE(pumpUntilTrue([&] { return viewable(display, page); })) << "the page never showed again";
		clickThePage(page);
	}, dialog, page);

	press(XK_Return);
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'answered true'"))
		<< global("v:executeJavaScript('document.title')");
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(page); })) << "the keyboard went to " << keyboard();
}

TEST_F(WebViewDialogOverGameFixture, AHiddenPagesDialogStaysOverTheGameWhateverThePlayerDoesAndGivesItTheKeyboardBack)
{
	ASSERT_NO_FATAL_FAILURE(startWindowManager());
	ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	windowmanager::activate(display, game);
	ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(game); })) << "the game never had the keyboard";
	const Window dialog = openHiddenPageAsking("Keep reading?");
	ASSERT_NE(0u, dialog) << "the dialog never showed with the keyboard";

	expectDialogStaysAfter("a click on the game", [&] { clickTheGame(); }, dialog, 0);
	expectDialogStaysAfter("the game window raised", [&] { XRaiseWindow(display, game); }, dialog, 0);
	expectDialogStaysAfter("the game window restored", [&] { iconifyAndRestoreTheGame(); }, dialog, 0);
	expectInTheMiddleOfTheGame(dialog, "the game window restored");
	// The game shows the page while it asks.
	run(*state, "v:show()");
	Window page = 0;
	ASSERT_TRUE(pumpUntilTrue([&] { return (page = shownBeside(dialog, false)) != 0; })) << "the page never showed";
	expectDialogStaysAfter("a click on the page shown since", [&] { clickThePage(page); }, dialog, page);

	press(XK_Return);
	EXPECT_TRUE(pumpUntil("#loads >= 1")) << "the answered page never loaded";
	EXPECT_EQ("true,answered true", global("table.concat(loads, ';')"));
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(game); })) << "the keyboard went to " << keyboard();
}

TEST_F(WebViewDialogOverGameFixture, ADialogAskingWhileAnotherProgramHasTheKeyboardLeavesItThereUntilThePlayerComesBack)
{
	ASSERT_NO_FATAL_FAILURE(startWindowManager());
	ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	Window page = 0;
	ASSERT_NO_FATAL_FAILURE(openShownPage(BUTTON_PAGE, &page));
	// The player types in another program, beside the game.
	const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 800, 600, 300, 200, 0, 0, 0x503030);
	XStoreName(display, other, "another program");
	XSelectInput(display, other, KeyPressMask);
	XMapWindow(display, other);
	XSync(display, False);
	ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return viewable(display, other); }));
	windowmanager::activate(display, other);
	ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(other); }))
		<< "the other program never had the keyboard";

	run(*state, ASK_LATER);
	const Window dialog = shownDialog(page);
	ASSERT_NE(0u, dialog) << "the dialog never showed";
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
		pump();
		return windowmanager::hasState(display, dialog, "_NET_WM_STATE_DEMANDS_ATTENTION");
	})) << "the dialog did not ask for the player's attention";
	EXPECT_TRUE(stackedAbove(display, dialog, page)) << "the dialog is not over the page";
	EXPECT_TRUE(holdsKeyboard(other)) << "the dialog took the keyboard";
	// Return, typed in the other program, goes there, and the dialog waits on.
	press(XK_Return);
	XEvent typed;
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return XCheckTypedWindowEvent(display, other, KeyPress, &typed); }))
		<< "the key never reached the other program";
	EXPECT_TRUE(viewable(display, dialog)) << "the key typed in the other program answered the dialog";
	// The game hides the page and shows it again: the other program keeps the keyboard.
	hideThePage(page);
	run(*state, "v:show()");
	EXPECT_TRUE(pumpUntilTrue([&] { return viewable(display, page); })) << "the page never showed again";
	EXPECT_TRUE(windowmanager::caughtUp(display, FOLLOW_MS)) << "the window manager did not answer";
	EXPECT_TRUE(holdsKeyboard(other)) << "the page shown again took the keyboard";

	// The player comes back to the game: the dialog has the keyboard, and gives it back to the game's at the answer.
	expectDialogStaysAfter("a click on the game beside the page", [&] { clickTheGame(); }, dialog, page);
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
		pump();
		return !asksForAttention(display, dialog);
	})) << "the dialog still asks for attention with the keyboard";
	press(XK_Return);
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'answered true'"))
		<< global("v:executeJavaScript('document.title')");
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(page) || holdsKeyboard(game); }))
		<< "the keyboard went to " << keyboard();
}

/** The title of the game's message box in these tests. */
const char* const SCORES_TITLE = "Scores";

/** The game's own message box (its real program) over the game window, as the scores show. */
class WebViewDialogUnderMessageBoxTest : public WebViewDialogOverGameFixture
{
protected:
	void SetUp() override
	{
		WebViewDialogOverGameFixture::SetUp();
		if (IsSkipped())
			return;
		ASSERT_NO_FATAL_FAILURE(startWindowManager());
		ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	}

	/** Opens the box, waits until it shows with the keyboard and closes it with Return, as the player does. */
	void openAndCloseScores()
	{
		lang::Ptr<pf::AlertBoxWindowX11> box =
			pf::AlertBoxWindowX11::open(server->display(), game, SCORES_TITLE, "Best: 410", {"OK"});
		ASSERT_TRUE(box);
		Window shown = 0;
		ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] {
			pump();
			shown = windowmanager::managedWindowNamed(display, SCORES_TITLE);
			return shown && holdsKeyboard(shown);
		})) << "the box never showed with the keyboard";
		press(XK_Return);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return box->answer() == 0; })) << "Return did not close the box";
	}
};

TEST_F(WebViewDialogUnderMessageBoxTest, TheBoxClosedOverAWaitingDialogLeavesItTheKeyboardElseTheGame)
{
	Window page = 0;
	ASSERT_NO_FATAL_FAILURE(openShownPage(BUTTON_PAGE, &page));
	run(*state, ASK_LATER);
	const Window dialog = focusedDialog(page);
	ASSERT_NE(0u, dialog) << "the dialog never showed with the keyboard";

	ASSERT_NO_FATAL_FAILURE(openAndCloseScores());
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
		pump();
		return holdsKeyboard(dialog);
	})) << "the keyboard went to " << keyboard();
	press(XK_Return);
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'answered true'"))
		<< global("v:executeJavaScript('document.title')");

	// With no dialog waiting, the box leaves the keyboard to the game.
	ASSERT_NO_FATAL_FAILURE(openAndCloseScores());
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(game); })) << "the keyboard went to " << keyboard();
}

/** Without a window manager: a window of the game's has the keyboard as a hidden page asks, and may go before the answer. */
struct KeyboardHolder
{
	const char* name;
	/** Whether the game's message box, not the game window, had the keyboard. */
	bool messageBox;
	/** Whether it is gone by the answer. */
	bool gone;
};

void PrintTo(const KeyboardHolder& holder, std::ostream* out)
{
	*out << holder.name;
}

const KeyboardHolder KEYBOARD_HOLDERS[] = {
	{"the game window", false, false},
	{"the game's message box, still open", true, false},
	{"the game's message box, gone by the answer", true, true},
};

class WebViewDialogKeyboardBackTest : public WebViewDialogOverGameFixture,
									  public ::testing::WithParamInterface<KeyboardHolder>
{
};

TEST_P(WebViewDialogKeyboardBackTest, TheAnswerGivesTheKeyboardBackToTheGamesWindowThatHadItWhileItIsThere)
{
	ASSERT_NO_FATAL_FAILURE(openGameWindow(100, 150));
	Window holder = game;
	if (GetParam().messageBox)
	{
		// A window of the game's as its message box is: over it, belonging to it.
		holder = XCreateSimpleWindow(display, DefaultRootWindow(display), 200, 200, 200, 100, 0, 0, 0x303050);
		XSetTransientForHint(display, holder, game);
		XMapWindow(display, holder);
		XSync(display, False);
		ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return viewable(display, holder); })) << "the box never showed";
	}
	XSetInputFocus(display, holder, RevertToParent, CurrentTime);
	XSync(display, False);
	const Window dialog = openHiddenPageAsking("Keep reading?");
	ASSERT_NE(0u, dialog) << "the dialog never showed with the keyboard";
	if (GetParam().gone)
	{
		XDestroyWindow(display, holder);
		XSync(display, False);
	}
	press(XK_Return);
	EXPECT_TRUE(pumpUntil("#loads >= 1")) << "the answered page never loaded";
	const Window expected = GetParam().gone ? game : holder;
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return keyboard() == expected; })) << "the keyboard went to " << keyboard();
}

INSTANTIATE_TEST_SUITE_P(Holders, WebViewDialogKeyboardBackTest, ::testing::ValuesIn(KEYBOARD_HOLDERS));

} // namespace
