// The help page and the scores dialog under a window manager: seen over the full-screen game, and only over it.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "WindowManagerSupport.h"
#include "WindowedGameSupport.h"
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>

#ifdef ENGINE_GAME_EXE

namespace
{

using windowmanager::SCREEN_HEIGHT;
using windowmanager::SCREEN_WIDTH;
using windowmanager::waitUntil;

/** How long the game may take to start, a page or dialog to come and draw, and the window manager to follow. */
const int START_MS = 60000;
const int OPEN_MS = 60000;
const int FOLLOW_MS = 10000;
/** How long a click may take to open its window before the test clicks again (it may have come too early). */
const int CLICK_MS = 2000;
/** The title's HELP and SCORES buttons in the picture's points. */
const int HELP_X = 150, HELP_Y = 250;
const int SCORES_X = 330, SCORES_Y = 250;
/** The title of the local game service's leaderboard view, which SCORES opens. */
const char* const SCORES_TITLE = "Leaderboards";
/** Every how many pixels, across and down, the screen is compared with a window. */
const int SAMPLE_STEP = 4;
/** The share of compared pixels (1 in this many) that may differ while a window is being drawn. */
const int DIFFERING_SHARE = 100;

/** What the test saw of a window: the pixels compared, how many of them the screen shows otherwise, their colours. */
struct Sight
{
	int samples = 0;
	int differing = 0;
	std::set<unsigned long> colours;
};

/**
 * Compares the window's own pixels with the screen's at its place. The
 * window must be redirected (Composite): its pixels are then its own,
 * whatever covers it, while the screen shows what a player sees.
 */
bool look(Display* display, Window window, Sight* sight)
{
	const testsupport::ScreenRect rect = testsupport::screenRectOf(display, window);
	const int left = std::max(0, rect.x), top = std::max(0, rect.y);
	const int right = std::min(SCREEN_WIDTH, rect.x + rect.width);
	const int bottom = std::min(SCREEN_HEIGHT, rect.y + rect.height);
	if (right <= left || bottom <= top)
		return false;
	const unsigned width = static_cast<unsigned>(right - left), height = static_cast<unsigned>(bottom - top);
	XImage* own = XGetImage(display, window, left - rect.x, top - rect.y, width, height, AllPlanes, ZPixmap);
	XImage* screen = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
	if (own && screen)
	{
		for (int y = 0; y < bottom - top; y += SAMPLE_STEP)
			for (int x = 0; x < right - left; x += SAMPLE_STEP)
			{
				const unsigned long pixel = XGetPixel(own, x, y) & 0xFFFFFF;
				sight->samples++;
				sight->differing += pixel != (XGetPixel(screen, x, y) & 0xFFFFFF);
				sight->colours.insert(pixel);
			}
	}
	if (own)
		XDestroyImage(own);
	if (screen)
		XDestroyImage(screen);
	return own && screen;
}

/** What keeps the window from being seen over the game, or "" when the player sees it there. */
std::string overFault(Display* display, Window window, Window game)
{
	if (!windowmanager::stackedAbove(display, window, game))
		return "the window manager stacks it under the game window";
	Sight sight;
	if (!look(display, window, &sight))
		return "its pixels cannot be read";
	if (sight.differing * DIFFERING_SHARE > sight.samples)
		return "the screen differs from it at " + std::to_string(sight.differing) + " of " +
			std::to_string(sight.samples) + " pixels";
	return "";
}

/**
 * The demo game under openbox on an X server of the test's own, filling the
 * screen and drawing its title; everything it started goes with the test.
 */
class OverFullScreenGameTest : public testing::Test
{
protected:
	testsupport::PrivateXServer server;
	testsupport::ScratchDir scratch{"fullscreen"};
	testsupport::OwnedDisplay connection{server.ok() ? server.connect() : nullptr};
	Display* display = connection.get();
	testsupport::OwnedProcess manager;
	testsupport::OwnedProcess game;
	std::string output = scratch.file("output.txt");
	Window window = 0;

	void SetUp() override
	{
		REQUIRE_TOOL("Xvfb");
		REQUIRE_TOOL("openbox");
		ASSERT_TRUE(server.ok()) << "Xvfb did not start";
		ASSERT_NE(nullptr, display);
		int event = 0, error = 0, major = 0, minor = 0;
		ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTEST";
		ASSERT_TRUE(XCompositeQueryExtension(display, &event, &error)) << "the X server has no Composite";
		manager = windowmanager::startOpenbox(server, scratch);
		ASSERT_TRUE(waitUntil(windowmanager::START_MS, [&] { return windowmanager::managed(display); }))
			<< "openbox did not start: " << testsupport::readFile(scratch.file("openbox.txt"));

		const std::string documents = scratch.file("documents");
		ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
		testsupport::writeFile(documents + "/settings.lua", demorun::encryptedSave(windowedgame::SEEN_INTRO));
		game = testsupport::OwnedProcess(windowedgame::start(server, documents, output));
		ASSERT_GT(game.pid(), 0);
		ASSERT_TRUE(waitUntil(START_MS, [&] {
			return (window = windowmanager::managedWindowNamed(display, windowedgame::GAME_TITLE)) != 0;
		})) << "no game window came\n" << testsupport::readFile(output);

		windowmanager::changeStates(display, window, true, "_NET_WM_STATE_FULLSCREEN");
		// Filling the screen, and drawing there: the picture's lower right corner is in a bar before.
		const windowmanager::PictureFit fit(SCREEN_WIDTH, SCREEN_HEIGHT);
		const int cornerX = fit.left + fit.width * 7 / 8, cornerY = fit.top + fit.height * 7 / 8;
		ASSERT_TRUE(waitUntil(START_MS, [&] {
			const testsupport::ScreenRect shown = testsupport::screenRectOf(display, window);
			return shown.width == SCREEN_WIDTH && shown.height == SCREEN_HEIGHT &&
				testsupport::drawnAt(display, window, cornerX, cornerY);
		})) << "the game did not fill the screen\n" << testsupport::readFile(output);
	}

	/** A click of the first button at that place of the screen, as a player's. */
	void click(int x, int y)
	{
		XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
		XTestFakeButtonEvent(display, 1, True, CurrentTime);
		XTestFakeButtonEvent(display, 1, False, CurrentTime);
		XSync(display, False);
	}

	/** Clicks the title's button at (x, y) points until a window of the game's that found accepts comes; 0 if none. */
	Window openByClicking(int x, int y, const std::function<bool(Window)>& found)
	{
		const windowmanager::PictureFit fit(SCREEN_WIDTH, SCREEN_HEIGHT);
		Window opened = 0;
		for (int waited = 0; !opened && waited < OPEN_MS; waited += CLICK_MS)
		{
			click(fit.left + int(x * fit.scale), fit.top + int(y * fit.scale));
			waitUntil(CLICK_MS, [&] {
				for (Window client : windowmanager::rootList(display, "_NET_CLIENT_LIST"))
					if (client != window && found(client))
						opened = client;
				return opened != 0;
			});
		}
		return opened;
	}

	/**
	 * The player sees over (the page or the dialog) over the game filling the
	 * screen, still after clicking the game, once the game leaves the full
	 * screen and maximised; another program's window goes over it.
	 */
	void expectOverTheGameOnly(Window over)
	{
		// Its own pixels kept apart from the screen's, so the two can be compared.
		XCompositeRedirectWindow(display, over, CompositeRedirectAutomatic);
		const bool drawn = waitUntil(OPEN_MS, [&] {
			Sight sight;
			return look(display, over, &sight) && sight.colours.size() > 1;
		});
		ASSERT_TRUE(drawn) << "it drew nothing\n" << testsupport::readFile(output);
		std::string fault;
		waitUntil(FOLLOW_MS, [&] { return (fault = overFault(display, over, window)).empty(); });
		EXPECT_EQ("", fault) << "over the game filling the screen";

		// The player clicks the game beside it, in the bar below the picture, where a click touches nothing:
		// the window manager raises the game and gives it the focus.
		click(SCREEN_WIDTH / 2, SCREEN_HEIGHT - 1);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
			const std::vector<Window> active = windowmanager::rootList(display, "_NET_ACTIVE_WINDOW");
			return active.size() == 1 && active[0] == window;
		})) << "the click did not reach the window manager";
		waitUntil(FOLLOW_MS, [&] { return (fault = overFault(display, over, window)).empty(); });
		EXPECT_EQ("", fault) << "once the player clicked the game";

		windowmanager::changeStates(display, window, false, "_NET_WM_STATE_FULLSCREEN");
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
			return testsupport::screenRectOf(display, window).width < SCREEN_WIDTH;
		})) << "the game stayed full screen";
		waitUntil(FOLLOW_MS, [&] { return (fault = overFault(display, over, window)).empty(); });
		EXPECT_EQ("", fault) << "once the game left the full screen";

		windowmanager::changeStates(display, window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
			return testsupport::screenRectOf(display, window).width > SCREEN_WIDTH * 9 / 10;
		})) << "the game was not maximised";
		waitUntil(FOLLOW_MS, [&] { return (fault = overFault(display, over, window)).empty(); });
		EXPECT_EQ("", fault) << "over the game maximised";

		const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, SCREEN_WIDTH / 2,
			SCREEN_HEIGHT / 2, 0, 0, 0);
		XStoreName(display, other, "another program");
		XMapWindow(display, other);
		XSync(display, False);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] { return windowmanager::stackedAbove(display, other, over); }))
			<< "it stays over another program's window";
	}
};

TEST_F(OverFullScreenGameTest, HelpShowsItsPageOverTheGameAndOnlyOverIt)
{
	// The game's other windows are its page's: the toolkit's helpers are never managed.
	const Window page = openByClicking(HELP_X, HELP_Y, [](Window) { return true; });
	ASSERT_NE(0u, page) << "HELP opened no page\n" << testsupport::readFile(output);
	expectOverTheGameOnly(page);
}

TEST_F(OverFullScreenGameTest, ScoresShowsItsDialogOverTheGameAndOnlyOverIt)
{
	const Window dialog = openByClicking(SCORES_X, SCORES_Y, [&](Window client) {
		return client == windowmanager::managedWindowNamed(display, SCORES_TITLE);
	});
	ASSERT_NE(0u, dialog) << "SCORES opened no dialog\n" << testsupport::readFile(output);
	expectOverTheGameOnly(dialog);
}

} // namespace

#endif
