// The system alert box over the game window on an X display without a window manager, seen through Xlib.
#include "pf/AlertBox.h"
#include "pf/MainThreadQueue.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

TEST(AlertBoxPlacementTest, TheBoxIsCentredAcrossTheGameWindowAndAThirdDownWithoutAWindowManager)
{
	// The game side runs in a process of its own, this test program again, for SDL's video on the X display.
	if (const char* side = getenv(GAME_SIDE))
	{
		int x = 0, y = 0, width = 0, height = 0;
		sscanf(side, "%d,%d,%d,%d", &x, &y, &width, &height);
		_exit(showBoxOverWindow(x, y, width, height));
	}
	REQUIRE_TOOL("Xvfb");
	const struct
	{
		int x, y, width, height;
	} cases[] = {{400, 240, 480, 320}, {30, 500, 320, 480}, {0, 0, 480, 320}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "window " << c.width << "x" << c.height << " at " << c.x << "," << c.y);
		testsupport::PrivateXServer server;
		ASSERT_TRUE(server.ok()) << "Xvfb did not start";
		Display* display = server.connect();
		ASSERT_NE(nullptr, display);

		testsupport::ScratchDir scratch("alertbox");
		const std::string output = scratch.file("game-side.txt");
		const std::string filter = std::string("--gtest_filter=") +
			testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
			testing::UnitTest::GetInstance()->current_test_info()->name();
		const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + "," +
			std::to_string(c.width) + "," + std::to_string(c.height);
		const pid_t game = server.startClient({"/proc/self/exe", filter},
			{std::string(GAME_SIDE) + "=" + where, "SDL_VIDEODRIVER=x11", std::string("ENGINE_MODULES=") + ENGINE_PROGRAM_DIR},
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
}

} // namespace
