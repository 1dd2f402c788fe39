// A page's own dialog over the game's window: in its middle and wholly on the screen whatever its message's length,
// over the page and the game whatever the player clicks, and holding the keyboard only while the player is at the game.
#include "WebViewPageDialogFixture.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/** What the game asks of a shown page: a question of its own, its answer put in its title. */
const char* const ASK_LATER = "v:asyncExecuteJavaScript('setTimeout(function() { "
							   "document.title = \"answered \" + confirm(\"Keep reading?\"); }, 0)')";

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

	/** The game window iconified by the player and restored. */
	void iconifyAndRestoreTheGame()
	{
		XIconifyWindow(display, game, DefaultScreen(display));
		XSync(display, False);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return !viewable(display, game); })) << "the game was not iconified";
		windowmanager::activate(display, game);
	}
};

/** Where a window's outside is on the screen: its window manager's frame, where it has one. */
testsupport::ScreenRect outsideOf(Display* display, Window window)
{
	for (Window parent = 0; (parent = parentWindowOf(display, window)) && parent != DefaultRootWindow(display);)
		window = parent;
	return testsupport::screenRectOf(display, window);
}

bool whollyOnTheScreen(const testsupport::ScreenRect& rect)
{
	return rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= SCREEN_WIDTH && rect.y + rect.height <= SCREEN_HEIGHT;
}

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

class WebViewLongDialogTest : public WebViewDialogOverGameFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WebViewLongDialogTest, ALongMessageKeepsTheDialogOnTheScreenAndThePageGoesOnAtTheAnswer)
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
		return whollyOnTheScreen(outside = outsideOf(display, dialog));
	})) << "the dialog is at " << outside.x << "," << outside.y << ", " << outside.width << "x" << outside.height;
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
	const testsupport::ScreenRect inside = testsupport::screenRectOf(display, page);
	// The player is in the page, near its lower left corner, when it asks.
	clickAt(inside.x + 10, inside.y + inside.height - 10);
	ASSERT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(page); })) << "the click gave the page no keyboard";
	run(*state, ASK_LATER);
	const Window dialog = focusedDialog(page);
	ASSERT_NE(0u, dialog) << "the dialog never showed with the keyboard";

	expectDialogStaysAfter("a click on the page", [&] { clickAt(inside.x + 10, inside.y + inside.height - 10); },
		dialog, page);
	expectDialogStaysAfter(
		"a click on the page's button", [&] { clickAt(inside.x + 60, inside.y + 20); }, dialog, page);
	expectDialogStaysAfter("a click on the game beside the page", [&] { clickTheGame(); }, dialog, page);
	expectDialogStaysAfter("the game window raised", [&] { XRaiseWindow(display, game); }, dialog, page);
	expectDialogStaysAfter("the game window restored", [&] { iconifyAndRestoreTheGame(); }, dialog, page);
	expectDialogStaysAfter("the game showing the page again", [&] { run(*state, "v:show()"); }, dialog, page);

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

	// The player comes back to the game: the dialog has the keyboard, and gives it back to the game's at the answer.
	expectDialogStaysAfter("a click on the game beside the page", [&] { clickTheGame(); }, dialog, page);
	press(XK_Return);
	EXPECT_TRUE(pumpUntil("v:executeJavaScript('document.title') == 'answered true'"))
		<< global("v:executeJavaScript('document.title')");
	EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return holdsKeyboard(page) || holdsKeyboard(game); }))
		<< "the keyboard went to " << keyboard();
}

} // namespace
