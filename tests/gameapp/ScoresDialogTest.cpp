// The game's scores dialog on an X display without a window manager: closed, destroyed or cut off from outside.
#include "WindowedGameSupport.h"
#include "alertbox_dialog/AlertBoxLookX11.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <string>

#ifdef ENGINE_GAME_EXE

namespace
{

using windowedgame::GAME_TITLE;
using windowedgame::SETTINGS_FILE;

/** The title of the local game service's leaderboard view, which the title screen's SCORES button opens. */
const char* const DIALOG_TITLE = "Leaderboards";
/** How long the game may take to show its window, and to end once closed. */
const int START_MS = 60000;
const int END_MS = 60000;
/** How long a click on SCORES may take to open the dialog before the test clicks again (the intro may run). */
const int CLICK_MS = 2000;
/** How long the dialog may take to go once it was ended from outside. */
const int GONE_MS = 20000;

/** The place and size the player gives the game window: larger than the game made it, of the same shape. */
const int PLAYER_X = 140;
const int PLAYER_Y = 90;
const int PLAYER_WIDTH = 960;
const int PLAYER_HEIGHT = 640;

/** Where the title screen's SCORES button is, as a share of a window of the picture's shape (480 by 320). */
const double SCORES_X = 330.0 / 480.0;
const double SCORES_Y = 0.78;

void clickAt(Display* display, int x, int y)
{
	XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
	XTestFakeButtonEvent(display, 1, True, CurrentTime);
	XTestFakeButtonEvent(display, 1, False, CurrentTime);
	XFlush(display);
}

/** Clicks SCORES, wherever the game window is, until the dialog shows; its window, or 0. */
Window openDialog(Display* display, Window game, int ms)
{
	for (int waited = 0; waited < ms; waited += CLICK_MS)
	{
		const testsupport::ScreenRect shown = testsupport::screenRectOf(display, game);
		clickAt(display, shown.x + static_cast<int>(shown.width * SCORES_X),
			shown.y + static_cast<int>(shown.height * SCORES_Y));
		if (const Window dialog = testsupport::waitForWindow(display, DIALOG_TITLE, CLICK_MS))
			return dialog;
	}
	return 0;
}

bool waitUntilGone(Display* display, Window window, int ms)
{
	for (int waited = 0; waited < ms; waited += 20)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
			return true;
		usleep(20 * 1000);
	}
	return false;
}

/** Whether the process ignores SIGCHLD, as its status in /proc says. */
bool ignoresSigchld(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);)
	{
		if (line.compare(0, 7, "SigIgn:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGCHLD - 1)) & 1;
	}
	return false;
}

/**
 * Plays the game in a window the player moved and made larger, opens the
 * scores dialog, ends it through end, and checks that the game plays on
 * (SCORES opens the dialog again) with its window where the player put it,
 * and that a close then saves and exits 0. Started ignoring SIGCHLD, as
 * from a launcher that does, the game itself does not.
 */
void playScoresDialog(void (*end)(Display*, Window dialog), bool startIgnoringSigchld = false)
{
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	int event = 0, error = 0, major = 0, minor = 0;
	ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTEST";
	testsupport::ScratchDir scratch("scoresdialog");
	const std::string documents = scratch.file("documents");
	const std::string output = scratch.file("output.txt");
	struct sigaction ignore = {}, kept = {};
	ignore.sa_handler = SIG_IGN;
	if (startIgnoringSigchld)
		sigaction(SIGCHLD, &ignore, &kept);
	const pid_t game = windowedgame::start(server, documents, output);
	// The game took the setting along; this process waits for the game, so it must not keep it.
	if (startIgnoringSigchld)
		sigaction(SIGCHLD, &kept, nullptr);
	ASSERT_GT(game, 0);

	const Window window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
	Window first = 0, second = 0;
	testsupport::ScreenRect before, after;
	if (window && startIgnoringSigchld)
		EXPECT_FALSE(ignoresSigchld(game)) << "the game left SIGCHLD ignored";
	if (window)
	{
		XMoveResizeWindow(display, window, PLAYER_X, PLAYER_Y, PLAYER_WIDTH, PLAYER_HEIGHT);
		XSync(display, False);
		before = testsupport::screenRectOf(display, window);
		first = openDialog(display, window, START_MS);
	}
	if (first)
	{
		end(display, first);
		EXPECT_TRUE(waitUntilGone(display, first, GONE_MS)) << "the dialog stayed";
		// Only a game that goes on taking input and drawing frames opens it again.
		second = openDialog(display, window, START_MS);
		after = testsupport::screenRectOf(display, window);
	}
	if (window)
		testsupport::askToClose(display, window);
	const int status = testsupport::waitForExit(game, END_MS);
	const std::string printed = testsupport::readFile(output);
	XCloseDisplay(display);

	ASSERT_NE(0u, window) << printed;
	EXPECT_EQ(PLAYER_X, before.x);
	EXPECT_EQ(PLAYER_WIDTH, before.width);
	ASSERT_NE(0u, first) << "SCORES opened no dialog\n" << printed;
	EXPECT_NE(0u, second) << "the game did not play on once its dialog was gone\n" << printed;
	EXPECT_EQ(before.x, after.x);
	EXPECT_EQ(before.y, after.y);
	EXPECT_EQ(before.width, after.width);
	EXPECT_EQ(before.height, after.height);
	EXPECT_EQ(0, status) << printed;
	EXPECT_EQ(std::string::npos, printed.find("X Error")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("AddressSanitizer")) << printed;
	struct stat saved;
	EXPECT_EQ(0, stat((documents + "/" + SETTINGS_FILE).c_str(), &saved)) << printed;
}

TEST(ScoresDialogTest, PressingOkLeavesTheWindowWhereAndAsLargeAsThePlayerMadeIt)
{
	REQUIRE_TOOL("Xvfb");
	playScoresDialog([](Display* display, Window dialog) {
		// Its one button sits centred along its foot.
		const testsupport::ScreenRect box = testsupport::screenRectOf(display, dialog);
		clickAt(display, box.x + box.width / 2,
			box.y + box.height - pf::AlertBoxLookX11::MARGIN - pf::AlertBoxLookX11::BUTTON_HEIGHT / 2);
	});
}

TEST(ScoresDialogTest, ReturnClosesTheDialogWithTheFocusItTookItself)
{
	// No window manager hands the focus on and the test sets none: the dialog takes it when it shows.
	REQUIRE_TOOL("Xvfb");
	playScoresDialog([](Display* display, Window dialog) {
		Window focus = 0;
		int revert = 0;
		for (int waited = 0; waited < GONE_MS && focus != dialog; waited += 20)
		{
			XGetInputFocus(display, &focus, &revert);
			if (focus != dialog)
				usleep(20 * 1000);
		}
		// Pressed on the keyboard, as a person would: the key goes wherever the focus is.
		XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, CurrentTime);
		XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, CurrentTime);
		XFlush(display);
		// And the game has its keys back.
		if (waitUntilGone(display, dialog, GONE_MS))
		{
			XGetInputFocus(display, &focus, &revert);
			EXPECT_EQ(testsupport::topLevelWindowNamed(display, GAME_TITLE), focus) << "the game lost the focus";
		}
	}, true);
}

/** How another program ends the dialog. */
struct DialogEnd
{
	const char* how;
	void (*end)(Display*, Window dialog);
};

void PrintTo(const DialogEnd& end, std::ostream* out)
{
	*out << end.how;
}

const DialogEnd DIALOG_ENDS[] = {
	{"its window destroyed", [](Display* display, Window dialog) {
		XDestroyWindow(display, dialog);
		XFlush(display);
	}},
	{"its connection killed", [](Display* display, Window dialog) {
		XKillClient(display, dialog);
		XFlush(display);
	}},
};

// Each way a test of its own: each plays a game, many times as slow on a busy machine.
class ScoresDialogEndedTest : public ::testing::TestWithParam<DialogEnd>
{
};

TEST_P(ScoresDialogEndedTest, TheDialogEndedFromOutsideLetsTheGamePlayOnAndCloseAsUsual)
{
	REQUIRE_TOOL("Xvfb");
	playScoresDialog(GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Ways, ScoresDialogEndedTest, ::testing::ValuesIn(DIALOG_ENDS));

} // namespace

#endif
