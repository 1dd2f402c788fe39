// The system alert box over the game window on an X display without a window manager, seen through Xlib.
#include "pf/AlertBox.h"
#include "pf/MainThreadQueue.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <unistd.h>

namespace
{

/** Set in the process that plays the game: it shows the box, the test process looks at it. */
const char* const GAME_SIDE = "ENGINE_TEST_ALERT_BOX_GAME_SIDE";
const char* const GAME_TITLE = "game window";
const char* const BOX_TITLE = "Leaderboards";
/** How long the game side may take to show its window, and the box. */
const int WINDOW_MS = 30000;
/** How long the game side may take to end once its box is closed. */
const int END_MS = 30000;

/** The game side: a GL window at (x, y) whose box waits until it is closed. Returns the exit status. */
int showBoxOverWindow(int x, int y, int width, int height)
{
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		return 2;
	SDL_Window* window = SDL_CreateWindow(GAME_TITLE, x, y, width, height, SDL_WINDOW_OPENGL);
	SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
	if (!context || SDL_GL_MakeCurrent(window, context) != 0)
		return 3;
	SDL_PumpEvents();
	struct : pf::AlertBoxListener
	{
		int answer = 0;
		void alertBoxClosed(pf::AlertBox*, int result) override { answer = result; }
	} listener;
	lang::Ptr<pf::AlertBox> box = new pf::AlertBox();
	if (box->show(BOX_TITLE, "FIRST TOWER\n  no scores yet", pf::AlertBox::TYPE_OK, &listener) !=
		pf::AlertBox::RESULT_OPEN)
		return 4;
	// The game's loop, which asks the box between frames.
	while (listener.answer == 0)
	{
		pf::MainThreadQueue::tick();
		SDL_Delay(10);
	}
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return listener.answer == pf::AlertBox::RESULT_OK ? 0 : 5;
}

/** Where the game window is put, and how large it is. */
struct WindowPlace
{
	int x, y, width, height;
};

void PrintTo(const WindowPlace& place, std::ostream* out)
{
	*out << place.width << "x" << place.height << " at " << place.x << "," << place.y;
}

// Each place a test of its own: each starts an X server, the game side and the box's program, many times as
// slow on a busy machine.
class AlertBoxPlacementTest : public ::testing::TestWithParam<WindowPlace>
{
};

TEST_P(AlertBoxPlacementTest, TheBoxIsCentredAcrossTheGameWindowAndAThirdDownWithoutAWindowManager)
{
	// The game side runs in a process of its own, this test program again, for SDL's video on the X display.
	if (getenv(GAME_SIDE))
	{
		const WindowPlace& c = GetParam();
		_exit(showBoxOverWindow(c.x, c.y, c.width, c.height));
	}
	REQUIRE_TOOL("Xvfb");
	const WindowPlace& c = GetParam();
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);

	testsupport::ScratchDir scratch("alertbox");
	const std::string output = scratch.file("game-side.txt");
	const std::string filter = std::string("--gtest_filter=") +
		testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
		testing::UnitTest::GetInstance()->current_test_info()->name();
	const pid_t game = server.startClient({"/proc/self/exe", filter},
		{std::string(GAME_SIDE) + "=1", "SDL_VIDEODRIVER=x11", std::string("ENGINE_MODULES=") + ENGINE_PROGRAM_DIR},
		output);
	ASSERT_GT(game, 0);

	const Window gameWindow = testsupport::waitForWindow(display, GAME_TITLE, WINDOW_MS);
	const Window boxWindow = testsupport::waitForWindow(display, BOX_TITLE, WINDOW_MS);
	if (gameWindow && boxWindow)
	{
		const testsupport::ScreenRect shown = testsupport::screenRectOf(display, gameWindow);
		const testsupport::ScreenRect box = testsupport::screenRectOf(display, boxWindow);
		EXPECT_EQ(c.x, shown.x);
		EXPECT_EQ(c.y, shown.y);
		EXPECT_EQ(c.x + (c.width - box.width) / 2, box.x) << "the box is " << box.width << " wide";
		EXPECT_EQ(c.y + (c.height - box.height) / 3, box.y) << "the box is " << box.height << " high";
		testsupport::askToClose(display, boxWindow);
	}
	const int status = testsupport::waitForExit(game, END_MS);
	EXPECT_TRUE(gameWindow && boxWindow) << testsupport::readFile(output);
	EXPECT_EQ(0, status) << testsupport::readFile(output);
	XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Places, AlertBoxPlacementTest,
	::testing::Values(WindowPlace{400, 240, 480, 320}, WindowPlace{30, 500, 320, 480}, WindowPlace{0, 0, 480, 320}));

} // namespace
