// The alert box's own process on an X display: how it ends, and that it never runs the exit handlers it inherited.
#include "pf/AlertBoxWindowX11.h"
#include "support/PrivateXServer.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(AlertBoxWindowX11Test, EachWayOfEndingAnswersAndLeavesWithoutTheInheritedExitHandlers)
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
			[](Display* d, Window box, Window) {
				XEvent event;
				std::memset(&event, 0, sizeof(event));
				event.xkey.type = KeyPress;
				event.xkey.display = d;
				event.xkey.window = box;
				event.xkey.root = DefaultRootWindow(d);
				event.xkey.same_screen = True;
				event.xkey.keycode = XKeysymToKeycode(d, XK_Escape);
				XSendEvent(d, box, False, NoEventMask, &event);
				XFlush(d);
			},
			1},
	};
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
	g_exitMark.clear();
	XCloseDisplay(display);
}

TEST(AlertBoxWindowX11Test, ABoxStillOpenEndsWithItsObject)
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

} // namespace
