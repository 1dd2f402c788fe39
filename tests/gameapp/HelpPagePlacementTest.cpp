// The help page over the game's picture on an X display without a window manager, after the window moved, at any
// desktop scale.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "support/PrivateXServer.h"

#ifdef ENGINE_GAME_EXE

namespace
{

/** The demo's window title. */
const char* const GAME_TITLE = "blockglider";
/** How long the game may take to show its first frame, its help page, and to end once closed. */
const int START_MS = 60000;
const int PAGE_MS = 60000;
const int END_MS = 60000;
/** The settings of a player who has seen the intro, so no movie holds the first frames. */
const char SEEN_INTRO[] = "introSeen = true\naudioEnabled = false\n";
/** The title's HELP button in the game's 480x320 points. */
const int HELP_X = 150, HELP_Y = 250;
/** The help page's rectangle in the game's points, as the demo's scripts open it. */
const int PAGE_X = 40, PAGE_Y = 20, PAGE_WIDTH = 400, PAGE_HEIGHT = 280;

/** Waits up to ms for the game to draw at that pixel of its window. */
bool waitForDrawing(Display* display, Window window, int x, int y, int ms)
{
	for (int waited = 0; waited < ms; waited += 50)
	{
		if (testsupport::drawnAt(display, window, x, y))
			return true;
		usleep(50 * 1000);
	}
	return false;
}

/** A click of the first button at that pixel of the window, as the X server would send it to the game. */
void click(Display* display, Window window, int x, int y)
{
	for (int type : {MotionNotify, ButtonPress, ButtonRelease})
	{
		XEvent event;
		std::memset(&event, 0, sizeof(event));
		event.type = type;
		event.xany.window = window;
		event.xbutton.root = DefaultRootWindow(display);
		event.xbutton.x = x;
		event.xbutton.y = y;
		event.xbutton.same_screen = True;
		if (type != MotionNotify)
			event.xbutton.button = Button1;
		if (type == ButtonRelease)
			event.xbutton.state = Button1Mask;
		// No event mask: the event goes to the client that made the window, the game.
		XSendEvent(display, window, False, NoEventMask, &event);
		XSync(display, False);
	}
}

/** Below this width the toolkit's shown windows are its helpers (1x1, off the screen), not a page's. */
const int LEAST_PAGE_WIDTH = 100;

/** A shown top-level window other than the game's, as wide as a page: the page's; 0 when there is none. */
Window pageWindow(Display* display, Window game)
{
	return testsupport::firstTopLevelWindow(display, [&](Display* d, Window window) {
		XWindowAttributes attributes;
		return window != game && XGetWindowAttributes(d, window, &attributes) &&
			attributes.map_state == IsViewable && attributes.width >= LEAST_PAGE_WIDTH;
	});
}

/** Where the page should be over a game window at (x, y) that shows the picture scale times its points. */
testsupport::ScreenRect pageOver(int x, int y, int scale)
{
	testsupport::ScreenRect rect;
	rect.x = x + PAGE_X * scale;
	rect.y = y + PAGE_Y * scale;
	rect.width = PAGE_WIDTH * scale;
	rect.height = PAGE_HEIGHT * scale;
	return rect;
}

std::string describe(const testsupport::ScreenRect& rect)
{
	return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.x) + "," +
		std::to_string(rect.y);
}

/** Waits up to ms for the page's window to cover rect; what it covered last. */
std::string waitForPageAt(Display* display, Window page, const testsupport::ScreenRect& rect, int ms)
{
	std::string seen;
	for (int waited = 0; waited < ms; waited += 50)
	{
		seen = describe(testsupport::screenRectOf(display, page));
		if (seen == describe(rect))
			break;
		usleep(50 * 1000);
	}
	return seen;
}

/** The desktop's scale of the toolkit's windows and text, as HiDPI desktops set it, in the game's environment. */
struct DesktopScale
{
	const char* name;
	std::vector<std::string> environment;
};

void PrintTo(const DesktopScale& scale, std::ostream* out)
{
	*out << scale.name;
}

const DesktopScale SCALES[] = {
	{"none", {}},
	{"doubled windows, halved text", {"GDK_SCALE=2", "GDK_DPI_SCALE=0.5"}},
};

class HelpPagePlacementTest : public ::testing::TestWithParam<DesktopScale>
{
};

TEST_P(HelpPagePlacementTest, APageOpenedAfterTheWindowMovedSitsOverThePictureAndFollowsIt)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	testsupport::ScratchDir scratch("helppage");
	const std::string documents = scratch.file("documents");
	ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
	testsupport::writeFile(documents + "/settings.lua", demorun::encryptedSave(SEEN_INTRO));
	const std::string output = scratch.file("output.txt");
	// The toolkit's libraries keep process-long caches that the leak checker takes for leaks.
	std::vector<std::string> environment = {"ENGINE_DOCUMENTS=" + documents, "ENGINE_CONFIG=/dev/null",
		"ASAN_OPTIONS=detect_leaks=0", "NO_AT_BRIDGE=1", "GDK_BACKEND=x11"};
	environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
	const pid_t game = server.startClient({ENGINE_GAME_EXE, ENGINE_DEMO_DIR}, environment, output);
	ASSERT_GT(game, 0);

	const Window window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
	bool drawing = window && waitForDrawing(display, window, 240, 160, START_MS);
	// Moved to the screen's corner and doubled before anything else configured it: SDL's first configure
	// event, which it compares with a place it never had.
	if (drawing)
	{
		XMoveResizeWindow(display, window, 0, 0, 960, 640);
		XSync(display, False);
		drawing = waitForDrawing(display, window, 940, 620, START_MS);
	}
	Window page = 0;
	if (drawing)
	{
		click(display, window, HELP_X * 2, HELP_Y * 2);
		for (int waited = 0; !page && waited < PAGE_MS; waited += 50)
		{
			usleep(50 * 1000);
			page = pageWindow(display, window);
		}
	}
	if (page)
	{
		EXPECT_EQ(describe(pageOver(0, 0, 2)), waitForPageAt(display, page, pageOver(0, 0, 2), PAGE_MS));
		// Moved and made smaller while the page is open: the page follows, at the new scale.
		XMoveResizeWindow(display, window, 200, 100, 720, 480);
		XSync(display, False);
		const testsupport::ScreenRect followed = {200 + PAGE_X * 3 / 2, 100 + PAGE_Y * 3 / 2, PAGE_WIDTH * 3 / 2,
			PAGE_HEIGHT * 3 / 2};
		EXPECT_EQ(describe(followed), waitForPageAt(display, page, followed, PAGE_MS));
	}
	if (window)
		XDestroyWindow(display, window);
	XCloseDisplay(display);
	const int status = testsupport::waitForExit(game, END_MS);
	const std::string printed = testsupport::readFile(output);
	EXPECT_TRUE(drawing) << printed;
	EXPECT_NE(0u, page) << "no page opened\n" << printed;
	EXPECT_EQ(0, status) << printed;
}

INSTANTIATE_TEST_SUITE_P(Scales, HelpPagePlacementTest, ::testing::ValuesIn(SCALES));

} // namespace

#endif
