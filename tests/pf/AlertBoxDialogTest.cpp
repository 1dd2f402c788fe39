// The dialog program's process: its socket to the game is its own, and it ends however the game lets go.
#include "alertbox_dialog/AlertBoxDialog.h"
#include "pf/AlertBoxRequest.h"
#include "pf/AlertBoxWindowX11.h"
#include "pf/ChildProgram.h"
#include "pf/PlatformInfo.h"
#include "support/PrivateXServer.h"
#include "support/Tools.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

/** How long a box may take to show, and to end once it was told to. */
const int SHOW_MS = 20000;
const int END_MS = 20000;

/** The flags of a process's descriptor, as /proc/PID/fdinfo/FD lists them; -1 where it has none such. */
long descriptorFlags(pid_t pid, int fd)
{
	std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
	for (std::string line; std::getline(info, line);)
	{
		if (line.rfind("flags:", 0) == 0)
			return strtol(line.c_str() + strlen("flags:"), nullptr, 8);
	}
	return -1;
}

/** Runs the dialog program as the game does, from the folder the build puts it in, on a server of the test's own. */
class AlertBoxDialogTest : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	std::unique_ptr<testsupport::PrivateXServer> server;
	Display* display = nullptr;
	Window parent = 0;

	void SetUp() override
	{
		REQUIRE_TOOL("Xvfb");
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", ENGINE_PROGRAM_DIR);
		pf::PlatformInfo::set(info);
		server.reset(new testsupport::PrivateXServer);
		ASSERT_TRUE(server->ok()) << "Xvfb did not start";
		display = server->connect();
		ASSERT_NE(nullptr, display);
		parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
		XMapWindow(display, parent);
		XSync(display, False);
	}

	void TearDown() override
	{
		if (display)
			XCloseDisplay(display);
		pf::PlatformInfo::set(savedInfo);
	}

	/** Asks the dialog at the game's end of a socket for a box titled title; true once it was sent whole. */
	bool ask(int channel, const std::string& title) const
	{
		pf::AlertBoxRequest request;
		request.display = server->display();
		request.parent = parent;
		request.title = title;
		request.buttons = {"Ok"};
		const std::string bytes = request.encode();
		// A box this small fits the socket's buffer at once.
		return send(channel, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
	}

	/** Starts the dialog program as the game does and asks it for a box titled title. */
	std::unique_ptr<pf::ChildProgram> startDialog(const std::string& title) const
	{
		lang::String error;
		std::unique_ptr<pf::ChildProgram> dialog = pf::ChildProgram::start(pf::AlertBoxWindowX11::PROGRAM,
			{std::to_string(getpid())}, pf::ChildProgram::Output::KEEP, &error);
		EXPECT_TRUE(dialog) << error.c_str();
		if (dialog && !ask(dialog->channel(), title))
			dialog.reset();
		return dialog;
	}
};

TEST_F(AlertBoxDialogTest, ItsSocketToTheGameIsClosedOnExec)
{
	std::unique_ptr<pf::ChildProgram> dialog = startDialog("closed on exec");
	ASSERT_TRUE(dialog);
	// Shown: well past the start of its main.
	ASSERT_NE(0u, testsupport::waitForWindow(display, "closed on exec", SHOW_MS)) << "the box did not show";
	const long flags = descriptorFlags(dialog->pid(), pf::ChildProgram::CHANNEL_FD);
	ASSERT_GE(flags, 0) << "the dialog holds no socket";
	EXPECT_NE(0, flags & O_CLOEXEC) << "a program it started would hold the game's socket";
}

TEST_F(AlertBoxDialogTest, AnAnswerTheGameNoLongerTakesEndsTheDialogByItselfNotBySigpipe)
{
	std::unique_ptr<pf::ChildProgram> dialog = startDialog("let go");
	ASSERT_TRUE(dialog);
	const Window box = testsupport::waitForWindow(display, "let go", SHOW_MS);
	ASSERT_NE(0u, box) << "the box did not show";
	// The game takes nothing more: the dialog sees no end of its socket, but its answer cannot be written.
	ASSERT_EQ(0, shutdown(dialog->channel(), SHUT_RD));
	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xkey.type = KeyPress;
	event.xkey.display = display;
	event.xkey.window = box;
	event.xkey.root = DefaultRootWindow(display);
	event.xkey.same_screen = True;
	event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
	XSendEvent(display, box, False, NoEventMask, &event);
	XFlush(display);
	ASSERT_TRUE(dialog->waitForEnd(END_MS)) << "Return did not end the box";
	EXPECT_EQ("exited with status " + std::to_string(pf::DIALOG_ANSWERED), dialog->howItEnded());
}

} // namespace
