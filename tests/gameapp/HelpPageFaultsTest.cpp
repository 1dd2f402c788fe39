// The help page's process and windows harmed from outside, or the page held in its own script: the page ends, the
// game plays on, opens a new page, saves. A page open at the game's close checks its leaks before the game ends.
#include "WindowedGameSupport.h"
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "pf/ChildProgram.h"
#include "pf/WebViewHostClient.h"
#include "support/ProgramLeaks.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "support/PrivateXServer.h"

#include <X11/extensions/XTest.h>

#ifdef ENGINE_GAME_EXE

namespace
{

using windowedgame::GAME_TITLE;
using windowedgame::SETTINGS_FILE;

/** How long the game may take to show its first frame, a help page, to end a harmed page, and to end once closed. */
const int START_MS = 60000;
const int PAGE_MS = 60000;
const int GONE_MS = 30000;
const int END_MS = 60000;
/** How often the test clicks HELP until a page shows; a click while a page loads does nothing. */
const int CLICK_MS = 2000;
/** The settings of a player who has seen the intro, so no movie holds the first frames. */
const char SEEN_INTRO[] = "introSeen = true\naudioEnabled = false\n";
/** The title's HELP button, as a share of a window of the picture's shape (480 by 320 points). */
const double HELP_X = 150.0 / 480.0;
const double HELP_Y = 250.0 / 320.0;
/** Below this width the toolkit's shown windows are its helpers (1x1, off the screen), not a page's. */
const int LEAST_PAGE_WIDTH = 100;
/**
 * The bits of a window id that name the X client that made it, on a server
 * with Xvfb's default of 256 clients: each has the ids below 1 << 21.
 */
const unsigned long CLIENT_ID_BITS = ~0x1FFFFFul;
/** The steps of a drag over the page, and the pixels between them. */
const int DRAG_STEPS = 20;
const int DRAG_STEP_PIXELS = 8;
/** The line a page ended by accident prints in the game's output. */
const char* const PAGE_CLOSED = "A web page closed: ";

/** The game window's pixel at its centre shows more than black (the screen is black): the game draws. */
bool drawsAtCentre(Display* display, Window window)
{
	const testsupport::ScreenRect rect = testsupport::screenRectOf(display, window);
	XImage* image = XGetImage(display, window, rect.width / 2, rect.height / 2, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return false;
	const unsigned long pixel = XGetPixel(image, 0, 0);
	XDestroyImage(image);
	return (pixel & 0xFFFFFF) != 0;
}

bool waitForDrawing(Display* display, Window window, int ms)
{
	for (int waited = 0; waited < ms; waited += 50)
	{
		if (drawsAtCentre(display, window))
			return true;
		usleep(50 * 1000);
	}
	return false;
}

/** A shown top-level window other than the game's, as wide as a page: the page's; 0 when there is none. */
Window pageWindow(Display* display, Window game)
{
	return testsupport::firstTopLevelWindow(display, [&](Display* d, Window window) {
		XWindowAttributes attributes;
		return window != game && XGetWindowAttributes(d, window, &attributes) &&
			attributes.map_state == IsViewable && attributes.width >= LEAST_PAGE_WIDTH;
	});
}

/**
 * Clicks HELP as a person would (the XTEST extension) until a page shows; its
 * window, or 0. Clicks again now and then: a click in the frame before the
 * game heard that the last page ended finds the help still open and does nothing.
 */
Window openHelp(Display* display, Window game)
{
	for (int waited = 0; waited < PAGE_MS; waited += 50)
	{
		if (waited % CLICK_MS == 0)
		{
			const testsupport::ScreenRect shown = testsupport::screenRectOf(display, game);
			XTestFakeMotionEvent(display, DefaultScreen(display), shown.x + static_cast<int>(shown.width * HELP_X),
				shown.y + static_cast<int>(shown.height * HELP_Y), CurrentTime);
			XTestFakeButtonEvent(display, 1, True, CurrentTime);
			XTestFakeButtonEvent(display, 1, False, CurrentTime);
			XFlush(display);
		}
		usleep(50 * 1000);
		if (const Window page = pageWindow(display, game))
			return page;
	}
	return 0;
}

bool waitUntilNoPage(Display* display, Window game, int ms)
{
	for (int waited = 0; waited < ms; waited += 50)
	{
		if (!pageWindow(display, game))
			return true;
		usleep(50 * 1000);
	}
	return false;
}

/** Every top-level window of the page's X client that does not show: the toolkit's hidden ones. */
std::vector<Window> hiddenWindowsOf(Display* display, Window page)
{
	std::vector<Window> hidden;
	testsupport::firstTopLevelWindow(display, [&](Display* d, Window window) {
		XWindowAttributes attributes;
		if ((window & CLIENT_ID_BITS) == (page & CLIENT_ID_BITS) && XGetWindowAttributes(d, window, &attributes) &&
			attributes.map_state != IsViewable)
			hidden.push_back(window);
		return false;
	});
	return hidden;
}

/** A person selecting text on the page and dragging it: a press, moves, a release, then a triple click and a drag. */
void dragOver(Display* display, Window page)
{
	const testsupport::ScreenRect rect = testsupport::screenRectOf(display, page);
	const int x = rect.x + rect.width / 4, y = rect.y + rect.height / 3;
	for (int clicks : {1, 3})
	{
		XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
		for (int i = 1; i < clicks; ++i)
		{
			XTestFakeButtonEvent(display, 1, True, CurrentTime);
			XTestFakeButtonEvent(display, 1, False, CurrentTime);
		}
		XTestFakeButtonEvent(display, 1, True, CurrentTime);
		for (int step = 1; step <= DRAG_STEPS; ++step)
		{
			XTestFakeMotionEvent(display, DefaultScreen(display), x + step * DRAG_STEP_PIXELS, y, CurrentTime);
			XSync(display, False);
			usleep(10 * 1000);
		}
		XTestFakeButtonEvent(display, 1, False, CurrentTime);
		XSync(display, False);
	}
}

/** What another program does to the page, on the test's own connection. */
struct Fault
{
	const char* name;
	void (*harm)(Display* display, Window page);
};

void PrintTo(const Fault& fault, std::ostream* out)
{
	*out << fault.name;
}

const Fault FAULTS[] = {
	{"the toolkit's hidden windows destroyed, then a drag over the page",
		[](Display* display, Window page) {
			for (Window window : hiddenWindowsOf(display, page))
				XDestroyWindow(display, window);
			XSync(display, False);
			dragOver(display, page);
		}},
	{"the page's X connection killed", [](Display* display, Window page) { XKillClient(display, page); }},
	{"the page's window destroyed", [](Display* display, Window page) { XDestroyWindow(display, page); }},
};

/** The game in a window on an X server of the test's own, with a player who has seen the intro. */
class HelpGameTest : public ::testing::Test
{
protected:
	testsupport::PrivateXServer server;
	Display* display = nullptr;
	testsupport::ScratchDir scratch{"helpgame"};
	const std::string documents = scratch.file("documents");
	const std::string settings = documents + "/" + SETTINGS_FILE;
	const std::string output = scratch.file("output.txt");
	pid_t game = -1;

	/** Starts the game on bundle (windowedgame::start); the test skips or fails when it cannot. */
	void startGame(const std::string& bundle = ENGINE_DEMO_DIR, bool checksLeaks = false)
	{
		REQUIRE_TOOL("Xvfb");
		ASSERT_TRUE(server.ok()) << "Xvfb did not start";
		display = server.connect();
		ASSERT_NE(nullptr, display);
		ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
		testsupport::writeFile(settings, demorun::encryptedSave(SEEN_INTRO));
		game = windowedgame::start(server, documents, output, bundle, checksLeaks);
		ASSERT_GT(game, 0);
	}

	/** Closes the game (its window, where it has one) and waits for its end; its exit status, its output in printed. */
	int closeGame(Window window, std::string* printed)
	{
		if (window)
			testsupport::askToClose(display, window);
		XCloseDisplay(display);
		const int status = testsupport::waitForExit(game, END_MS);
		*printed = testsupport::readFile(output);
		return status;
	}

	/** What became of the game's help: each step's outcome, false or 0 where an earlier step failed. */
	struct HelpRound
	{
		Window window = 0;
		bool drew = false;
		Window page = 0;
		bool ended = false;
		bool drawsAfter = false;
		Window next = 0;
	};

	/**
	 * Once the game draws, opens its help, lets harm (where given) act on the page and waits up to goneMs for the
	 * page to end; then waits for the game to draw again and opens a new page.
	 */
	HelpRound playHelp(void (*harm)(Display* display, Window page), int goneMs)
	{
		HelpRound round;
		round.window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
		round.drew = round.window && waitForDrawing(display, round.window, START_MS);
		round.page = round.drew ? openHelp(display, round.window) : 0;
		if (round.page && harm)
			harm(display, round.page);
		round.ended = round.page && waitUntilNoPage(display, round.window, goneMs);
		round.drawsAfter = round.ended && waitForDrawing(display, round.window, START_MS);
		round.next = round.drawsAfter ? openHelp(display, round.window) : 0;
		return round;
	}

	/** The page ended and the player was back in the game: it drew, opened a new page and exited 0 once closed. */
	static void expectBackInTheGame(const HelpRound& round, int status, const std::string& printed)
	{
		EXPECT_TRUE(round.drew) << printed;
		ASSERT_NE(0u, round.page) << "no page opened\n" << printed;
		EXPECT_TRUE(round.ended) << "the page stayed\n" << printed;
		EXPECT_TRUE(round.drawsAfter) << printed;
		EXPECT_NE(0u, round.next) << "no new page opened\n" << printed;
		EXPECT_EQ(0, status) << printed;
	}
};

class HelpPageFaultsTest : public HelpGameTest, public ::testing::WithParamInterface<Fault>
{
};

TEST_P(HelpPageFaultsTest, ThePageEndsTheGamePlaysOnOpensANewPageAndSavesAtItsClose)
{
	ASSERT_NO_FATAL_FAILURE(startGame());
	if (IsSkipped())
		return;

	const HelpRound round = playHelp(GetParam().harm, GONE_MS);
	// The game read its settings at the start: what is there at the end, it saved at its close.
	unlink(settings.c_str());
	std::string printed;
	const int status = closeGame(round.window, &printed);
	ASSERT_NO_FATAL_FAILURE(expectBackInTheGame(round, status, printed));
	struct stat saved;
	EXPECT_EQ(0, stat(settings.c_str(), &saved)) << "nothing saved at the close\n" << printed;
	// One line says why the page ended; none of the toolkit's own lines reach the game's output.
	const size_t said = printed.find(PAGE_CLOSED);
	EXPECT_NE(std::string::npos, said) << printed;
	EXPECT_EQ(std::string::npos, printed.find(PAGE_CLOSED, said + 1)) << printed;
	for (const char* toolkit : {"Gtk-", "Gdk-", "GLib-"})
		EXPECT_EQ(std::string::npos, printed.find(toolkit)) << printed;
}

INSTANTIATE_TEST_SUITE_P(Faults, HelpPageFaultsTest, ::testing::ValuesIn(FAULTS));

/** What the held help page adds to the demo's: a loop of its own from a moment after its load. */
const char HELD_SCRIPT[] = "<script>setTimeout(function() { for (;;) {} }, 2000);</script>\n";
/** How long a held page may take to end: the game's stuck limit, and its look and start on a busy machine. */
const int HELD_GONE_MS = pf::SCRIPT_STUCK_LIMIT_MS + GONE_MS;

/** A bundle that is the demo's but for its help page, which loops in its own script once loaded; its path. */
std::string heldHelpBundle(const testsupport::ScratchDir& scratch)
{
	const std::string demo = ENGINE_DEMO_DIR, bundle = scratch.file("bundle");
	mkdir(bundle.c_str(), 0755);
	mkdir((bundle + "/data_iphone").c_str(), 0755);
	mkdir((bundle + "/data_iphone/help").c_str(), 0755);
	symlink((demo + "/keys.conf").c_str(), (bundle + "/keys.conf").c_str());
	for (const std::string& name : testsupport::listFolder(demo + "/data_iphone"))
		if (name != "help")
			symlink((demo + "/data_iphone/" + name).c_str(), (bundle + "/data_iphone/" + name).c_str());
	testsupport::writeFile(bundle + "/data_iphone/help/help.html",
		testsupport::readFile(demo + "/data_iphone/help/help.html") + HELD_SCRIPT);
	return bundle;
}

class HelpPageHeldTest : public HelpGameTest
{
};

TEST_F(HelpPageHeldTest, APageHeldInItsOwnScriptEndsAndThePlayerIsBackInTheGame)
{
	ASSERT_NO_FATAL_FAILURE(startGame(heldHelpBundle(scratch)));
	if (IsSkipped())
		return;

	// Nothing touches the page meanwhile: no call of the game's waits on it either.
	const HelpRound round = playHelp(nullptr, HELD_GONE_MS);
	std::string printed;
	const int status = closeGame(round.window, &printed);
	ASSERT_NO_FATAL_FAILURE(expectBackInTheGame(round, status, printed));
	EXPECT_NE(std::string::npos,
		printed.find(std::string(PAGE_CLOSED) + "a script of its own did not end within " +
			std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) + " seconds\n"))
		<< printed;
}

class HelpPageAtCloseTest : public HelpGameTest
{
};

TEST_F(HelpPageAtCloseTest, APageOpenAtTheGamesCloseChecksItsLeaksBeforeTheGameEnds)
{
	if (!pf::ChildProgram::checksLeaks())
		GTEST_SKIP() << "this build checks no leaks";
	// The page's program leaks as it starts and at its load. Let go of at the close, it checks its leaks as it
	// ends, apart from the game, whose end ends it too.
	const testsupport::LeakingPrograms leaking(scratch.file("program-reports"));
	ASSERT_NO_FATAL_FAILURE(startGame(ENGINE_DEMO_DIR, true));
	if (IsSkipped())
		return;

	const Window window = testsupport::waitForWindow(display, GAME_TITLE, START_MS);
	const Window page = window && waitForDrawing(display, window, START_MS) ? openHelp(display, window) : 0;
	std::string printed;
	const int status = closeGame(window, &printed);
	ASSERT_NE(0u, page) << "no page opened\n" << printed;
	EXPECT_EQ(0, status) << printed;
	const std::string reports = leaking.reports();
	EXPECT_TRUE(reports.find(leaking.leakLine(1)) != std::string::npos ||
		reports.find(leaking.leakLine(2)) != std::string::npos)
		<< "the page's leaks went unreported:\n" << reports;
}

} // namespace

#endif
