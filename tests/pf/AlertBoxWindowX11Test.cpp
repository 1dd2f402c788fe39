// The alert box's own process on an X display: how it ends, whose window it is, its focus, its title's bytes.
#include "pf/AlertBoxDialogStatus.h"
#include "pf/AlertBoxWindowX11.h"
#include "pf/ChildProgramReaper.h"
#include "pf/PlatformInfo.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

/** How long a box may take to show, and to end once it was told to. */
const int SHOW_MS = 20000;
const int END_MS = 20000;

/** Written by the exit handler below when it runs in any process but the test's own: a box's process. */
std::string g_exitMark;
pid_t g_testProcess = 0;

void markExitOfACopy()
{
	if (getpid() == g_testProcess || g_exitMark.empty())
		return;
	if (FILE* file = fopen(g_exitMark.c_str(), "w"))
		fclose(file);
}

/** Waits until the box answers; OPEN when it did not within the time. */
int waitForAnswer(pf::AlertBoxWindowX11* box, int ms)
{
	for (int waited = 0; waited < ms; waited += 20)
	{
		const int answer = box->answer();
		if (answer != pf::AlertBoxWindowX11::OPEN)
			return answer;
		usleep(20 * 1000);
	}
	return box->answer();
}

/** The game's programs are read from the folder the build puts them in, beside the game. */
class AlertBoxWindowX11Test : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();

	void SetUp() override
	{
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", ENGINE_PROGRAM_DIR);
		pf::PlatformInfo::set(info);
	}

	void TearDown() override { pf::PlatformInfo::set(savedInfo); }
};

TEST_F(AlertBoxWindowX11Test, EachWayOfEndingAnswersAndLeavesWithoutTheInheritedExitHandlers)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::ScratchDir scratch("alertboxwindow");
	g_exitMark = scratch.file("exit-handler-ran");
	if (g_testProcess == 0)
	{
		g_testProcess = getpid();
		atexit(markExitOfACopy);
	}
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);

	const int CLOSED = pf::AlertBoxWindowX11::CLOSED;
	const struct
	{
		const char* how;
		bool overAWindowThatIsGone;  // an X error in the box's process as it looks for it
		void (*act)(Display*, Window box, Window parent);
		int answer;
	} cases[] = {
		{"the window it belongs to gone before it shows", true, nullptr, CLOSED},
		{"its window destroyed by another program", false,
			[](Display* d, Window box, Window) {
				XDestroyWindow(d, box);
				XFlush(d);
			},
			CLOSED},
		{"its connection killed by another program", false,
			[](Display* d, Window box, Window) {
				XKillClient(d, box);
				XFlush(d);
			},
			CLOSED},
		{"the window it belongs to destroyed", false,
			[](Display* d, Window, Window parent) {
				XDestroyWindow(d, parent);
				XFlush(d);
			},
			CLOSED},
		{"its close asked for", false,
			[](Display* d, Window box, Window) { testsupport::askToClose(d, box); },
			CLOSED},
		{"Escape pressed (the last button)", false,
			[](Display* d, Window box, Window) { testsupport::pressKey(d, box, XK_Escape); },
			1},
	};
	// Every way another program or the player closes it is a dismissal: the game says nothing of it.
	testing::internal::CaptureStderr();
	int number = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.how);
		const std::string title = "box " + std::to_string(++number);
		const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300, 0, 0, 0);
		XMapWindow(display, parent);
		if (c.overAWindowThatIsGone)
			XDestroyWindow(display, parent);
		XSync(display, False);

		// The box's process starts with Xlib's own error handler, which ends a process through exit(), as the
		// game passes errors on to it.
		const XErrorHandler kept = XSetErrorHandler(nullptr);
		lang::Ptr<pf::AlertBoxWindowX11> box = pf::AlertBoxWindowX11::open(server.display(), parent, title,
			"first line\nsecond line", {"Ok", "Cancel"});
		XSetErrorHandler(kept);
		ASSERT_TRUE(box);
		if (c.act)
		{
			const Window shown = testsupport::waitForWindow(display, title, SHOW_MS);
			ASSERT_NE(0u, shown) << "the box did not show";
			EXPECT_EQ(pf::AlertBoxWindowX11::OPEN, box->answer()) << "it waits for the player";
			c.act(display, shown, parent);
		}
		EXPECT_EQ(c.answer, waitForAnswer(box.ptr(), END_MS));
		struct stat mark;
		EXPECT_NE(0, stat(g_exitMark.c_str(), &mark)) << "the box's process ran the exit handlers it inherited";
		remove(g_exitMark.c_str());
		if (!c.overAWindowThatIsGone)
			XDestroyWindow(display, parent);
		XSync(display, False);
	}
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_EQ(std::string::npos, said.find("A message box closed")) << said;
	g_exitMark.clear();
	XCloseDisplay(display);
}

TEST_F(AlertBoxWindowX11Test, ABoxWhoseProcessEndsOfItselfIsSaidInOneLineAndOneClosedByDesignIsNot)
{
	// A program in the dialog's place that ends at once, as the dialog's process would where it broke.
	testsupport::ScratchDir modules("alertbox-ends");
	pf::PlatformInfo info = savedInfo;
	info.setSetting("modules", modules.path().c_str());
	pf::PlatformInfo::set(info);
	const std::string line = "A message box closed: its process ";
	const struct
	{
		const char* how;
		std::string script;
		std::string said;
	} cases[] = {
		{"undefined behaviour checked", "exit 1", line + "exited with status 1\n"},
		{"a signal", "kill -TERM $$", line + "was ended by signal 15 (Terminated)\n"},
		{"the program failing", "exit " + std::to_string(pf::DIALOG_FAILED),
			line + "exited with status " + std::to_string(pf::DIALOG_FAILED) + "\n"},
		{"closed", "exit " + std::to_string(pf::DIALOG_CLOSED), ""},
		{"an X error", "exit " + std::to_string(pf::DIALOG_X_ERROR), ""},
		{"its display lost", "exit " + std::to_string(pf::DIALOG_DISPLAY_LOST), ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.how);
		const std::string program = modules.file(pf::AlertBoxWindowX11::PROGRAM);
		ASSERT_TRUE(testsupport::writeFile(program, "#!/bin/sh\n" + c.script + "\n"));
		ASSERT_EQ(0, chmod(program.c_str(), 0700));
		testing::internal::CaptureStderr();
		lang::Ptr<pf::AlertBoxWindowX11> box = pf::AlertBoxWindowX11::open(":0", 1, "ended", "", {"Ok"});
		const int answer = box ? waitForAnswer(box.ptr(), END_MS) : pf::AlertBoxWindowX11::OPEN;
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_EQ(pf::AlertBoxWindowX11::CLOSED, answer);
		EXPECT_EQ(c.said, said);
	}
}

TEST_F(AlertBoxWindowX11Test, ABoxStillOpenEndsWithItsObject)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
	XMapWindow(display, parent);
	XSync(display, False);
	lang::Ptr<pf::AlertBoxWindowX11> box = pf::AlertBoxWindowX11::open(server.display(), parent, "left open", "",
		{"Ok"});
	ASSERT_TRUE(box);
	ASSERT_NE(0u, testsupport::waitForWindow(display, "left open", SHOW_MS));
	box.release();
	// The server takes the window down once it has seen the connection go.
	bool gone = false;
	for (int waited = 0; waited < END_MS && !gone; waited += 20)
	{
		gone = testsupport::topLevelWindowNamed(display, "left open") == 0;
		if (!gone)
			usleep(20 * 1000);
	}
	EXPECT_TRUE(gone) << "the box outlived what held it";
	XCloseDisplay(display);
}

TEST_F(AlertBoxWindowX11Test, EveryBoxEndsWhileAnotherThreadCallsXlib)
{
	// A process copied from one whose other thread held Xlib's lock would wait for it for ever.
	REQUIRE_TOOL("Xvfb");
	const int BOXES = 60;
	const int AT_ONCE = 10;
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	std::atomic<bool> stop{false};
	std::thread xlibUser([&] {
		while (!stop)
		{
			if (Display* other = XOpenDisplay(server.display().c_str()))
				XCloseDisplay(other);
		}
	});
	const int endLimit = END_MS * 2; // for all of them: a box that never ends must not hold the test up
	int waited = 0, ended = 0;
	for (int started = 0; started < BOXES; started += AT_ONCE)
	{
		const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
		XMapWindow(display, parent);
		XSync(display, False);
		std::vector<lang::Ptr<pf::AlertBoxWindowX11>> boxes;
		for (int i = 0; i < AT_ONCE; ++i)
			boxes.push_back(pf::AlertBoxWindowX11::open(server.display(), parent, "many", "", {"Ok"}));
		// Gone before or after a box looked for it, it ends the box either way.
		XDestroyWindow(display, parent);
		XSync(display, False);
		for (const lang::Ptr<pf::AlertBoxWindowX11>& box : boxes)
		{
			ASSERT_TRUE(box);
			while (box->answer() == pf::AlertBoxWindowX11::OPEN && waited < endLimit)
			{
				usleep(20 * 1000);
				waited += 20;
			}
			ended += box->answer() == pf::AlertBoxWindowX11::CLOSED ? 1 : 0;
		}
	}
	stop = true;
	xlibUser.join();
	EXPECT_EQ(BOXES, ended);
	XCloseDisplay(display);
}

TEST_F(AlertBoxWindowX11Test, TheShownBoxTakesTheFocusSaysWhoseItIsAndKeepsItsTitlesBytes)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
	XClassHint gameClass = {const_cast<char*>("game"), const_cast<char*>("Blockglider")};
	XSetClassHint(display, parent, &gameClass);
	XMapWindow(display, parent);
	// The game has the focus, as when the player clicked in it; no window manager hands it on.
	XSetInputFocus(display, parent, RevertToParent, CurrentTime);
	XSync(display, False);

	const char TITLE[] = "Quit?\n\xc3\xa9\0 and after a zero";
	const std::string title(TITLE, sizeof(TITLE) - 1);
	lang::Ptr<pf::AlertBoxWindowX11> box =
		pf::AlertBoxWindowX11::open(server.display(), parent, title, "", {"Yes", "No"});
	ASSERT_TRUE(box);
	const Window shown = testsupport::waitForWindow(display, title, SHOW_MS);
	ASSERT_NE(0u, shown) << "no box titled with every byte of its title";

	Window focus = 0;
	int revert = 0;
	for (int waited = 0; waited < SHOW_MS && focus != shown; waited += 20)
	{
		XGetInputFocus(display, &focus, &revert);
		if (focus != shown)
			usleep(20 * 1000);
	}
	EXPECT_EQ(shown, focus) << "the box did not take the keyboard focus";

	Atom type = 0;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* pid = nullptr;
	ASSERT_EQ(Success, XGetWindowProperty(display, shown, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
		XA_CARDINAL, &type, &format, &count, &left, &pid));
	ASSERT_EQ(1u, count) << "no _NET_WM_PID";
	const long boxPid = *reinterpret_cast<long*>(pid);
	XFree(pid);
	EXPECT_NE(getpid(), boxPid);
	EXPECT_EQ(0, kill(static_cast<pid_t>(boxPid), 0)) << "no process " << boxPid;
	XClassHint boxClass = {nullptr, nullptr};
	ASSERT_TRUE(XGetClassHint(display, shown, &boxClass)) << "no WM_CLASS";
	EXPECT_STREQ("alertbox-dialog", boxClass.res_name);
	EXPECT_STREQ("Blockglider", boxClass.res_class) << "grouped with the game's window";
	XFree(boxClass.res_name);
	XFree(boxClass.res_class);

	// The box's process ends with its answer.
	XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
	XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
	XFlush(display);
	EXPECT_EQ(1, waitForAnswer(box.ptr(), END_MS));
	pf::ChildProgramReaper::awaitAll();
	EXPECT_NE(0, kill(static_cast<pid_t>(boxPid), 0));
	XCloseDisplay(display);
}

TEST_F(AlertBoxWindowX11Test, ABoxEndsWithTheGameThatOpenedItThoughTheWindowItSitsOverStays)
{
	// The game's side, this test program again: opens the box over the test's window and plays on until killed.
	const char* const GAME_SIDE = "ENGINE_TEST_ALERT_BOX_OPENER_SIDE";
	if (const char* parent = getenv(GAME_SIDE))
	{
		lang::Ptr<pf::AlertBoxWindowX11> box = pf::AlertBoxWindowX11::open(getenv("DISPLAY"),
			std::stoul(parent), "open as the game dies", "", {"Ok"});
		for (;;)
			pause();
	}
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
	XMapWindow(display, parent);
	XSync(display, False);
	testsupport::ScratchDir scratch("alertboxopener");
	const std::string output = scratch.file("game-side.txt");
	const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
	const pid_t game = server.startClient(
		{"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
		{std::string(GAME_SIDE) + "=" + std::to_string(parent), std::string("ENGINE_MODULES=") + ENGINE_PROGRAM_DIR},
		output);
	ASSERT_GT(game, 0);
	const bool shown = testsupport::waitForWindow(display, "open as the game dies", SHOW_MS) != 0;
	kill(game, SIGKILL);
	testsupport::waitForExit(game, END_MS);
	ASSERT_TRUE(shown) << testsupport::readFile(output);
	bool gone = false;
	for (int waited = 0; waited < END_MS && !gone; waited += 20)
	{
		gone = testsupport::topLevelWindowNamed(display, "open as the game dies") == 0;
		if (!gone)
			usleep(20 * 1000);
	}
	EXPECT_TRUE(gone) << "the box outlived the game";
	XCloseDisplay(display);
}

} // namespace
