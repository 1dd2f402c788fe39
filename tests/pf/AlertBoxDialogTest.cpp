// The dialog program's process as the game runs it: its own socket, a long request, its end as the game lets go,
// its leaks checked however it ends.
#include "pf/AlertBoxDialogStatus.h"
#include "pf/AlertBoxRequest.h"
#include "pf/AlertBoxWindowX11.h"
#include "pf/ChildProgram.h"
#include "pf/ChildProgramReaper.h"
#include "pf/PlatformInfo.h"
#include "support/HandedDescriptor.h"
#include "support/PrivateXServer.h"
#include "support/ProgramLeaks.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Debian 12's C library declares the pidfd calls without C linkage.
extern "C"
{
#include <sys/pidfd.h>
}

namespace
{

/** How long a box may take to show, and to end once it was told to. */
const int SHOW_MS = 20000;
const int END_MS = 20000;

/**
 * Ends a process however the test ends: killed where it still runs, and
 * reaped where it is the test's child (its own, or an orphan it took in).
 */
class KilledAtEnd
{
public:
	explicit KilledAtEnd(pid_t pid) : m_pid(pid), m_pidfd(pid > 0 ? pidfd_open(pid, 0) : -1) {}
	~KilledAtEnd() { endNow(); }

	void endNow()
	{
		if (m_pidfd < 0)
			return;
		pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
		waitpid(m_pid, nullptr, 0);
		close(m_pidfd);
		m_pidfd = -1;
	}

	/** Readable once the process has ended; -1 where the system gave none. */
	int pidfd() const { return m_pidfd; }

private:
	pid_t m_pid;
	int m_pidfd;

	KilledAtEnd(const KilledAtEnd&) = delete;
	KilledAtEnd& operator=(const KilledAtEnd&) = delete;
};

/** While it lives, orphans of the test's children become the test's (a subreaper), for it to reap. */
class OrphansTakenIn
{
public:
	OrphansTakenIn() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
	~OrphansTakenIn() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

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
	testsupport::pressKey(display, box, XK_Return);
	ASSERT_TRUE(dialog->waitForEnd(END_MS)) << "Return did not end the box";
	EXPECT_EQ("exited with status " + std::to_string(pf::DIALOG_ANSWERED), dialog->howItEnded());
}

TEST_F(AlertBoxDialogTest, ARequestLargerThanTheSocketsBufferArrivesWhole)
{
	int probe[2];
	ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, probe));
	int buffer = 0;
	socklen_t size = sizeof(buffer);
	getsockopt(probe[0], SOL_SOCKET, SO_SNDBUF, &buffer, &size);
	close(probe[0]);
	close(probe[1]);
	ASSERT_LT(static_cast<uint64_t>(buffer), pf::AlertBoxRequest::MAX_TEXT_BYTES) << "it would fit the buffer";
	// The longest title the program takes, every stretch of it told apart from the others.
	std::string title;
	for (int line = 0; title.size() < pf::AlertBoxRequest::MAX_TEXT_BYTES; ++line)
		title += std::to_string(line) + ' ';
	title.resize(pf::AlertBoxRequest::MAX_TEXT_BYTES);
	lang::Ptr<pf::AlertBoxWindowX11> box = pf::AlertBoxWindowX11::open(server->display(), parent, title, "", {"Ok"});
	ASSERT_TRUE(box);
	// The game sends the rest as the socket takes it, each time it asks for the answer.
	Window shown = 0;
	int answer = pf::AlertBoxWindowX11::OPEN;
	for (int waited = 0; waited < SHOW_MS && !shown && answer == pf::AlertBoxWindowX11::OPEN; waited += 20)
	{
		answer = box->answer();
		shown = testsupport::topLevelWindowNamed(display, title);
		if (!shown)
			usleep(20 * 1000);
	}
	EXPECT_EQ(pf::AlertBoxWindowX11::OPEN, answer) << "the box ended before it showed";
	EXPECT_NE(0u, shown) << "no box titled with the whole title";
}

TEST_F(AlertBoxDialogTest, TheDialogEndsWithItsGameThoughItsSocketStaysOpenElsewhere)
{
	// A game that hands its end of the socket to the test, then dies.
	const OrphansTakenIn orphans;
	int handover[2];
	ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handover));
	const pid_t game = fork();
	if (game == 0)
	{
		prctl(PR_SET_PDEATHSIG, SIGKILL); // it is the test's: never left behind by a test that dies
		close(handover[0]);
		lang::String error;
		std::unique_ptr<pf::ChildProgram> dialog = pf::ChildProgram::start(pf::AlertBoxWindowX11::PROGRAM,
			{std::to_string(getpid())}, pf::ChildProgram::Output::KEEP, &error);
		testsupport::HandedDescriptor handed;
		handed.number = dialog ? dialog->pid() : -1;
		if (!dialog || !handed.send(handover[1], dialog->channel()))
			_exit(1);
		for (;;)
			pause();
	}
	ASSERT_GT(game, 0);
	KilledAtEnd gameEnds(game);
	close(handover[1]);
	testsupport::HandedDescriptor handed;
	const int channel = handed.receive(handover[0]);
	close(handover[0]);
	ASSERT_GE(channel, 0) << "the game started no dialog";
	// Ended after the game, when it is the test's to reap.
	KilledAtEnd dialogEnds(handed.number);
	const bool asked = ask(channel, "game dies");
	// Shown: well past the start of its main, where it set itself to end with the game.
	const bool shown = asked && testsupport::waitForWindow(display, "game dies", SHOW_MS) != 0;
	gameEnds.endNow();
	EXPECT_TRUE(shown) << "the box did not show";
	EXPECT_GE(dialogEnds.pidfd(), 0);
	pollfd ended = {dialogEnds.pidfd(), POLLIN, 0};
	EXPECT_TRUE(shown && ended.fd >= 0 && poll(&ended, 1, END_MS) == 1) << "the dialog outlived its game";
	close(channel);
}

TEST_F(AlertBoxDialogTest, ItsLeaksAreCheckedWhenItAnswersAndWhenTheGameLetsGoOfIt)
{
	if (!pf::ChildProgram::checksLeaks())
		GTEST_SKIP() << "this build checks no leaks";
	const struct
	{
		const char* name;
		bool answers;
	} cases[] = {
		// The game ends it once it has heard the answer.
		{"answered", true},
		{"let go of while it shows", false},
	};
	testsupport::ScratchDir scratch("dialog-leaks");
	for (const auto& c : cases)
	{
		const testsupport::LeakingPrograms leaking(scratch.file(c.name));
		std::unique_ptr<pf::ChildProgram> dialog = startDialog(c.name);
		ASSERT_TRUE(dialog) << c.name;
		const Window box = testsupport::waitForWindow(display, c.name, SHOW_MS);
		ASSERT_NE(0u, box) << c.name << ": the box did not show";
		if (c.answers)
		{
			testsupport::pressKey(display, box, XK_Return);
			pollfd answered = {dialog->channel(), POLLIN, 0};
			unsigned char button = 0xFF;
			ASSERT_EQ(1, poll(&answered, 1, END_MS)) << "Return did not answer";
			ASSERT_EQ(1, read(dialog->channel(), &button, 1));
			EXPECT_EQ(0, button);
		}
		dialog.reset();
		// Let go of, it ends apart from the game.
		pf::ChildProgramReaper::awaitAll();
		EXPECT_NE(std::string::npos, leaking.reports().find(leaking.leakLine(1)))
			<< c.name << ": its leak went unreported:\n" << leaking.reports();
	}
}

} // namespace
