// The game on an X display that goes away, its window destroyed, its connection killed or its server ended.
#include "DisplayLossSupport.h"
#include "WindowedGameSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"
#ifdef ENGINE_SOURCE_DIR
#include "soak/LeakReport.h"
#endif

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <string>

#ifdef ENGINE_GAME_EXE

namespace
{

using displayloss::END_MS;
using displayloss::START_MS;
using displayloss::leakCheckDone;
using displayloss::startLeakChecked;
using displayloss::waitForFrames;
using windowedgame::GAME_TITLE;
using windowedgame::SETTINGS_FILE;

/** How the display goes away from the game. */
struct DisplayLoss
{
	const char* how;
	void (*act)(Display*, Window);  // on the test's own connection, null for none
	bool endServer;
};

void PrintTo(const DisplayLoss& loss, std::ostream* out)
{
	*out << loss.how;
}

const DisplayLoss DISPLAY_LOSSES[] = {
	{"its window destroyed by another program", [](Display* display, Window window) {
		XDestroyWindow(display, window);
	}, false},
	{"its connection killed by another program", [](Display* display, Window window) {
		XKillClient(display, window);
	}, false},
	{"the X server ended", nullptr, true},
};

// Each way a test of its own: each plays a game, many times as slow on a busy machine.
class DisplayLossTest : public ::testing::TestWithParam<DisplayLoss>
{
};

TEST_P(DisplayLossTest, TheDisplayGoingAwayEndsTheGameAsACloseDoesWithItsProgressSaved)
{
	REQUIRE_TOOL("Xvfb");
	const DisplayLoss& c = GetParam();
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	testsupport::ScratchDir scratch("displayloss");
	const std::string documents = scratch.file("documents");
	const std::string output = scratch.file("output.txt");
	const pid_t game = startLeakChecked(server, documents, output);
	ASSERT_GT(game, 0);

	const Window window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
	const bool drawing = window && waitForFrames(display, window, START_MS);
	struct stat saved;
	// The settings are saved when the game ends, not before.
	EXPECT_NE(0, stat((documents + "/" + SETTINGS_FILE).c_str(), &saved));
	if (drawing && c.act)
		c.act(display, window);
	// Closed before the server goes: Xlib would end this process on a lost connection.
	XCloseDisplay(display);
	if (drawing && c.endServer)
		server.end();
	const int status = testsupport::waitForExit(game, END_MS);
	const std::string printed = testsupport::readFile(output);
	EXPECT_TRUE(drawing) << printed;
	EXPECT_EQ(0, status) << printed;
	EXPECT_EQ(std::string::npos, printed.find("X Error")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("Assertion")) << printed;
	EXPECT_EQ(0, stat((documents + "/" + SETTINGS_FILE).c_str(), &saved)) << printed;
#if defined(__SANITIZE_ADDRESS__)
	// Whichever way it left, its leaks were checked: the display's loss is no way past the check.
	EXPECT_NE(std::string::npos, printed.find(leakCheckDone(game))) << printed;
#endif
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLossTest, ::testing::ValuesIn(DISPLAY_LOSSES));

#if defined(__SANITIZE_ADDRESS__) && defined(ENGINE_SOURCE_DIR)
/** How the leak check at the display-loss exit reads the process, and which of the game's leaks are judged. */
struct LeakCheckWay
{
	const char* how;
	const char* leakSettings;
	const char* judged;  // a text the judged leaks' lines hold: every one of the game's own, or those the launch made
	int runs;
};

void PrintTo(const LeakCheckWay& way, std::ostream* out)
{
	*out << way.how;
}

// What the tear-down leaves to the process's end on a lost display is reported or not as stale copies of its
// address happen to lie on the stacks. Several runs as the soak closes games; then a run whose check reads no
// stack at all, where what the tear-down left must still be held by the process (only the shell's own locals,
// alive on its stack, may show there).
const LeakCheckWay LEAK_CHECK_WAYS[] = {
	{"stacks read", "exitcode=0", "", 2},
	{"no stack read", "exitcode=0:use_stacks=0:use_registers=0", "AppController::applicationDidFinishLaunching", 1},
};

class DisplayLossLeakTest : public ::testing::TestWithParam<LeakCheckWay>
{
};

TEST_P(DisplayLossLeakTest, AGameWhoseConnectionIsKilledLeavesNoLeakOfItsOwnOnAnyRun)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	// Held across the runs: a server whose last client leaves resets, refusing clients that come meanwhile.
	const testsupport::OwnedDisplay connection(server.connect());
	Display* display = connection.get();
	ASSERT_NE(nullptr, display);
	for (int run = 0; run < GetParam().runs; ++run)
	{
		SCOPED_TRACE("run " + std::to_string(run + 1));
		testsupport::ScratchDir scratch("displayloss-leaks");
		const std::string output = scratch.file("output.txt");
		const pid_t game = startLeakChecked(server, scratch.file("documents"), output, GetParam().leakSettings);
		ASSERT_GT(game, 0);
		const Window window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
		const bool drawing = window && waitForFrames(display, window, START_MS);
		if (drawing)
			XKillClient(display, window);
		XSync(display, False);
		const int status = testsupport::waitForExit(game, END_MS);
		const std::string printed = testsupport::readFile(output);
		ASSERT_TRUE(drawing) << printed;
		EXPECT_EQ(0, status) << printed;
		ASSERT_NE(std::string::npos, printed.find(leakCheckDone(game))) << printed;
		const soak::LeakReport leaks(printed, {ENGINE_SOURCE_DIR, ENGINE_BINARY_DIR});
		for (const std::string& leak : leaks.ownLeaks())
			EXPECT_EQ(std::string::npos, leak.find(GetParam().judged)) << printed;
	}
}

INSTANTIATE_TEST_SUITE_P(LeakCheck, DisplayLossLeakTest, ::testing::ValuesIn(LEAK_CHECK_WAYS));
#endif

} // namespace

#endif
