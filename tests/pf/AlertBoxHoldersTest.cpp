// A box that stays open over the game window: held in any way, destroyed while open, answering whatever SIGCHLD.
#include "pf/AlertBox.h"
#include "pf/MainThreadQueue.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <SDL.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

/** Set in the process that plays the game (this test program again): names what it does. */
const char* const GAME_SIDE = "ENGINE_TEST_ALERT_BOX_HOLDERS_SIDE";
/** How long a box may take to show, to answer, to go; how long the game side may take in all. */
const int SHOW_MS = 20000;
const int ANSWER_MS = 20000;
const int GAME_SIDE_MS = 50000;
/** Frames the game plays after a box was destroyed open, in which its listener must not hear a thing. */
const int FRAMES_AFTER = 50;

int g_destroyed = 0;

/** A box that counts its destruction, to see that a box kept open is let go once it has answered. */
struct CountedBox : pf::AlertBox
{
	~CountedBox() override { ++g_destroyed; }
};

struct RecordingListener : pf::AlertBoxListener
{
	std::vector<int> heard;
	pf::AlertBox* from = nullptr;
	int destroyedWhenHeard = -1;
	void alertBoxClosed(pf::AlertBox* box, int result) override
	{
		heard.push_back(result);
		from = box;
		destroyedWhenHeard = g_destroyed;
	}
};

/** The game's loop between frames, until the listener heard or the time ran out. */
void playUntilHeard(const RecordingListener& listener, int ms)
{
	for (int waited = 0; waited < ms && listener.heard.empty(); waited += 10)
	{
		pf::MainThreadQueue::tick();
		SDL_Delay(10);
	}
}

enum class Holder
{
	STACK,
	MEMBER,
	LET_GO
};

const struct
{
	Holder holder;
	const char* name;
} HOLDERS[] = {{Holder::STACK, "on the stack"}, {Holder::MEMBER, "a member"}, {Holder::LET_GO, "let go at once"}};

struct Owner
{
	int before = 0;
	pf::AlertBox box;
};

/**
 * Shows a Yes/No box held as holder, and once it shows does act to its window (from a connection of the
 * game side's own) and plays until the listener hears; the holder lives until then, but for LET_GO.
 */
void showHeld(Holder holder, const char* title, Display* display, void (*act)(Display*, Window),
	RecordingListener* listener)
{
	pf::AlertBox stack;
	Owner owner;
	pf::AlertBox* box = holder == Holder::STACK ? &stack : holder == Holder::MEMBER ? &owner.box : nullptr;
	const int shown = box ? box->show(title, "", pf::AlertBox::TYPE_YES_NO, listener) :
		lang::Ptr<pf::AlertBox>(new CountedBox())->show(title, "", pf::AlertBox::TYPE_YES_NO, listener);
	EXPECT_EQ(pf::AlertBox::RESULT_OPEN, shown);
	const Window window = testsupport::waitForWindow(display, title, SHOW_MS);
	EXPECT_NE(0u, window) << "the box did not show";
	if (window)
		act(display, window);
	playUntilHeard(*listener, ANSWER_MS);
	if (box)
		EXPECT_EQ(box, listener->from);
}

/** The game side: a GL window on the X display, and boxes over it. Returns the exit status. */
int playGameSide(const std::string& side)
{
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		return 2;
	SDL_Window* window = SDL_CreateWindow("game window", 0, 0, 480, 320, SDL_WINDOW_OPENGL);
	SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
	if (!context || SDL_GL_MakeCurrent(window, context) != 0)
		return 3;
	SDL_PumpEvents();
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		return 4;
	XSetErrorHandler(testsupport::ignoreXError);

	if (side == "holders")
	{
		for (const auto& h : HOLDERS)
		{
			SCOPED_TRACE(h.name);
			// A box that stays open, then closes: closed without a button, it answers its last one.
			g_destroyed = 0;
			RecordingListener listener;
			showHeld(h.holder, (std::string("closed, ") + h.name).c_str(), display, testsupport::askToClose,
				&listener);
			EXPECT_EQ(std::vector<int>{pf::AlertBox::RESULT_NO}, listener.heard);
			EXPECT_EQ(0, listener.destroyedWhenHeard) << "the box was gone before its listener heard";
			if (h.holder == Holder::LET_GO)
				EXPECT_EQ(1, g_destroyed) << "the box was not let go once it had answered";
		}
		for (const auto& h : HOLDERS)
		{
			if (h.holder == Holder::LET_GO)
				continue;
			SCOPED_TRACE(h.name);
			// Destroyed while open: its window goes, and nothing hears of it afterwards.
			const std::string title = std::string("destroyed, ") + h.name;
			RecordingListener listener;
			{
				pf::AlertBox stack;
				Owner owner;
				pf::AlertBox* box = h.holder == Holder::STACK ? &stack : &owner.box;
				EXPECT_EQ(pf::AlertBox::RESULT_OPEN, box->show(title.c_str(), "", 0, &listener));
				EXPECT_NE(0u, testsupport::waitForWindow(display, title, SHOW_MS));
			}
			bool gone = false;
			for (int waited = 0; waited < ANSWER_MS && !gone; waited += 10)
			{
				gone = testsupport::topLevelWindowNamed(display, title) == 0;
				SDL_Delay(10);
			}
			EXPECT_TRUE(gone) << "the box outlived its holder";
			for (int frame = 0; frame < FRAMES_AFTER; ++frame)
			{
				pf::MainThreadQueue::tick();
				SDL_Delay(10);
			}
			EXPECT_TRUE(listener.heard.empty());
		}
	}
	else if (side == "sigchld ignored")
	{
		// As where the game is started by a launcher that ignores SIGCHLD: the system reaps the box's process.
		signal(SIGCHLD, SIG_IGN);
		RecordingListener listener;
		showHeld(Holder::LET_GO, "Quit?", display, [](Display* d, Window w) { testsupport::pressKey(d, w, XK_Return); },
			&listener);
		EXPECT_EQ(std::vector<int>{pf::AlertBox::RESULT_YES}, listener.heard) << "the box answered Yes";
	}
	XCloseDisplay(display);
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return ::testing::Test::HasFailure() ? 1 : 0;
}

/** Runs side in a game side of its own on a private X server; its failures come back in its output. */
void runGameSide(const char* side)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	testsupport::ScratchDir scratch("alertboxholders");
	const std::string output = scratch.file("game-side.txt");
	const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
	const pid_t game = server.startClient(
		{"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
		{std::string(GAME_SIDE) + "=" + side, "SDL_VIDEODRIVER=x11",
			std::string("ENGINE_MODULES=") + ENGINE_PROGRAM_DIR},
		output);
	ASSERT_GT(game, 0);
	EXPECT_EQ(0, testsupport::waitForExit(game, GAME_SIDE_MS)) << testsupport::readFile(output);
}

TEST(AlertBoxHoldersTest, AnOpenBoxAnswersWhateverHoldsItAndEndsWithAHolderThatGoes)
{
	if (const char* side = getenv(GAME_SIDE))
		_exit(playGameSide(side));
	runGameSide("holders");
}

TEST(AlertBoxHoldersTest, ThePressedButtonIsHeardWhereSigchldIsIgnored)
{
	if (const char* side = getenv(GAME_SIDE))
		_exit(playGameSide(side));
	runGameSide("sigchld ignored");
}

} // namespace
