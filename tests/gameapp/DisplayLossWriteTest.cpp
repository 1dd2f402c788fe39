// The game whose X connection takes no more writes: it ends as on a lost display, never by SIGPIPE, minimised too.
#include "DemoRunSupport.h"
#include "DisplayLossSupport.h"
#include "WindowedGameSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace
{

/** The display numbers the relay tries for itself: far above those X servers pick for themselves. */
const int FIRST_RELAY_DISPLAY = 700;
const int LAST_RELAY_DISPLAY = 999;

/** The abstract socket address of display number, where Xlib looks first on this system. */
sockaddr_un displayAddress(int number, socklen_t* length)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	const int written = snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "/tmp/.X11-unix/X%d", number);
	*length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + written);
	return address;
}

/** Writes all of bytes; false once the other end is gone. */
bool sendAll(int fd, const char* bytes, ssize_t size)
{
	while (size > 0)
	{
		const ssize_t sent = send(fd, bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent <= 0)
			return false;
		bytes += sent;
		size -= sent;
	}
	return true;
}

/**
 * A display of the test's own in front of an X server, relaying each client's connection to it byte for
 * byte, until the test breaks a process's connections: the relay shuts its reading side of them, so the
 * process's next write fails (EPIPE, or SIGPIPE where that is not ignored) while nothing it reads says so;
 * what it wrote before still reaches the server, and the server's words still reach it. A connection
 * killed by the server meets a write that way only when the kill falls between the client's look at the
 * connection and its write: here every write does.
 */
class BreakingRelay
{
public:
	explicit BreakingRelay(const std::string& serverDisplay) : m_server(std::stoi(serverDisplay.substr(1)))
	{
		if (pipe(m_wake) != 0)
			return;
		for (int number = FIRST_RELAY_DISPLAY; number <= LAST_RELAY_DISPLAY && m_display.empty(); ++number)
		{
			struct stat lock;
			if (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &lock) == 0)
				continue;
			const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			socklen_t length = 0;
			const sockaddr_un address = displayAddress(number, &length);
			if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0)
			{
				m_listener = fd;
				m_display = ":" + std::to_string(number);
			}
			else if (fd >= 0)
				close(fd);
		}
		if (m_display.empty())
			return;
		m_thread = std::thread([this] {
			relay();
			std::lock_guard<std::mutex> lock(m_mutex);
			m_ended = true;
			m_done.notify_all();
		});
	}

	~BreakingRelay()
	{
		if (m_thread.joinable())
		{
			wake('q');
			m_thread.join();
		}
		for (const Link& link : m_links)
		{
			close(link.client);
			close(link.server);
		}
		for (const int fd : {m_listener, m_wake[0], m_wake[1]})
		{
			if (fd >= 0)
				close(fd);
		}
	}

	/** The display to name to clients (":N"), empty where the relay could not be set up. */
	const std::string& display() const { return m_display; }

	/** Breaks every connection the process made through the relay; how many it broke. */
	int breakConnectionsOf(pid_t process)
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		m_breaking = process;
		m_broken = -1;
		wake('b');
		m_done.wait(lock, [this] { return m_broken >= 0 || m_ended; });
		return std::max(m_broken, 0);
	}

	BreakingRelay(const BreakingRelay&) = delete;
	BreakingRelay& operator=(const BreakingRelay&) = delete;

private:
	/** A client's connection and the relay's own to the server for it. */
	struct Link
	{
		int client;
		int server;
		pid_t process;
		bool broken;
		/** Broken, and all the client sent before is passed on. */
		bool drained;
	};

	void wake(char command)
	{
		while (write(m_wake[1], &command, 1) < 0 && errno == EINTR)
		{
		}
	}

	void accept()
	{
		const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
		if (client < 0)
			return;
		ucred peer = {};
		socklen_t peerLength = sizeof(peer);
		getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength);
		const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		socklen_t length = 0;
		const sockaddr_un address = displayAddress(m_server, &length);
		if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), length) != 0)
		{
			close(client);
			if (server >= 0)
				close(server);
			return;
		}
		m_links.push_back({client, server, peer.pid, false, false});
	}

	void breakLinks()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		int broken = 0;
		for (Link& link : m_links)
		{
			if (link.process != m_breaking || link.broken)
				continue;
			// The client's later writes fail (EPIPE); what it sent before still reaches the server, so no
			// reply it waits for goes missing.
			shutdown(link.client, SHUT_RD);
			link.broken = true;
			++broken;
		}
		m_broken = broken;
		m_done.notify_all();
	}

	/** Moves what one end has to the other; false once the first is at its end or the other is gone. */
	static bool pass(int from, int to)
	{
		char buffer[65536];
		ssize_t got = 0;
		do
			got = recv(from, buffer, sizeof(buffer), 0);
		while (got < 0 && errno == EINTR);
		return got > 0 && sendAll(to, buffer, got);
	}

	void relay()
	{
		for (;;)
		{
			std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
			for (const Link& link : m_links)
			{
				// A drained link's client side is read no more: it stays readable, at its end, for ever.
				fds.push_back({link.client, static_cast<short>(link.drained ? 0 : POLLIN), 0});
				fds.push_back({link.server, POLLIN, 0});
			}
			if (poll(fds.data(), fds.size(), -1) < 0)
			{
				if (errno == EINTR)
					continue;
				return;
			}
			if (fds[0].revents & POLLIN)
			{
				char command = 0;
				if (read(m_wake[0], &command, 1) == 1 && command == 'q')
					return;
				breakLinks();
			}
			// The links polled: a break adds none, and a new client's comes after them.
			std::vector<Link> kept;
			for (size_t i = 0; 2 + 2 * i < fds.size(); ++i)
			{
				Link& link = m_links[i];
				const short fromClient = fds[2 + 2 * i].revents;
				const short fromServer = fds[3 + 2 * i].revents;
				bool open = true;
				if (fromClient && link.broken && !link.drained)
					link.drained = !pass(link.client, link.server);
				else if (fromClient)
					open = !link.drained && pass(link.client, link.server);
				open = open && (!fromServer || pass(link.server, link.client));
				if (open)
					kept.push_back(link);
				else
				{
					close(link.client);
					close(link.server);
				}
			}
			m_links = kept;
			if (fds[1].revents & POLLIN)
				accept();
		}
	}

	const int m_server;
	std::string m_display;
	int m_listener = -1;
	int m_wake[2] = {-1, -1};
	std::vector<Link> m_links;
	std::thread m_thread;
	std::mutex m_mutex;
	std::condition_variable m_done;
	pid_t m_breaking = 0;
	int m_broken = 0;
	bool m_ended = false;
};

/** Waits up to ms for the process to end, and says how it ended; a process still running then is killed. */
std::string howItEnds(pid_t process, int ms)
{
	int status = 0;
	if (!testsupport::waitForEnd(process, ms, &status))
		return "no end within " + std::to_string(ms) + " ms";
	if (WIFEXITED(status))
		return "exit status " + std::to_string(WEXITSTATUS(status));
	return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
}

/**
 * What the game draws when its connection breaks: each frame's picture goes its own way to the window. A
 * minimised game draws nothing: no write of its own meets the break, so it must look for it.
 */
struct Drawing
{
	const char* what;
	const char* settings;  // the player's saved settings, null for a first start
	bool minimised;
};

void PrintTo(const Drawing& drawing, std::ostream* out)
{
	*out << drawing.what;
}

const Drawing DRAWINGS[] = {
	{"the intro movie of a first start", nullptr, false},
	{"the title screen", windowedgame::SEEN_INTRO, false},
	{"the title screen of a minimised game", windowedgame::SEEN_INTRO, true},
};

/** Whether the event is a client's answer to a ping (_NET_WM_PING) about the window. */
bool isPingAnswer(Display* display, const XEvent& event, Window window)
{
	return event.type == ClientMessage && event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", False) &&
		static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "_NET_WM_PING", False) &&
		static_cast<Window>(event.xclient.data.l[2]) == window;
}

/**
 * Minimises the game's window as a window manager does (it unmaps it) and waits up to ms until the game has
 * read that: its answer to a ping sent after the unmap comes from the pass over its events that reads both,
 * before it draws again. False when no answer came.
 */
bool minimiseAndWaitUntilRead(Display* display, Window window, int ms)
{
	const Window root = DefaultRootWindow(display);
	// The answer comes to the root.
	XSelectInput(display, root, SubstructureNotifyMask);
	XUnmapWindow(display, window);
	XEvent ping;
	memset(&ping, 0, sizeof(ping));
	ping.xclient.type = ClientMessage;
	ping.xclient.window = window;
	ping.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	ping.xclient.format = 32;
	ping.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
	ping.xclient.data.l[1] = CurrentTime;
	ping.xclient.data.l[2] = static_cast<long>(window);
	XSendEvent(display, window, False, NoEventMask, &ping);
	XFlush(display);
	for (int waited = 0; waited < ms; waited += 20)
	{
		while (XPending(display) > 0)
		{
			XEvent event;
			XNextEvent(display, &event);
			if (isPingAnswer(display, event, window))
				return true;
		}
		usleep(20 * 1000);
	}
	return false;
}

/** The settings file's inode, 0 where there is none: a save replaces the file, so a new one shows it. */
ino_t settingsFile(const std::string& documents)
{
	struct stat file;
	return stat((documents + "/" + windowedgame::SETTINGS_FILE).c_str(), &file) == 0 ? file.st_ino : 0;
}

// Each a test of its own: each plays a game, many times as slow on a busy machine.
class DisplayLossWriteTest : public ::testing::TestWithParam<Drawing>
{
};

TEST_P(DisplayLossWriteTest, AConnectionBrokenUnderTheGamesWriteEndsTheGameAsALostDisplayWithItsProgressSaved)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	BreakingRelay relay(server.display());
	ASSERT_FALSE(relay.display().empty()) << "no display number was free for the relay";
	Display* display = server.connect();
	ASSERT_NE(nullptr, display);
	testsupport::ScratchDir scratch("displayloss-write");
	const std::string documents = scratch.file("documents");
	if (GetParam().settings)
	{
		ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
		const std::string settings = documents + "/" + windowedgame::SETTINGS_FILE;
		testsupport::writeFile(settings, demorun::encryptedSave(GetParam().settings));
	}
	const ino_t settingsBefore = settingsFile(documents);
	const std::string output = scratch.file("output.txt");
	const pid_t game =
		displayloss::startLeakChecked(server, documents, output, "exitcode=0", {"DISPLAY=" + relay.display()});
	ASSERT_GT(game, 0);

	const Window window = testsupport::waitForWindow(display, windowedgame::GAME_TITLE, displayloss::START_MS);
	const bool drawing = window && displayloss::waitForFrames(display, window, displayloss::START_MS);
	const bool minimised =
		drawing && GetParam().minimised && minimiseAndWaitUntilRead(display, window, displayloss::START_MS);
	const int broken = drawing && minimised == GetParam().minimised ? relay.breakConnectionsOf(game) : 0;
	XCloseDisplay(display);
	const std::string end = howItEnds(game, displayloss::END_MS);
	const std::string printed = testsupport::readFile(output);
	ASSERT_TRUE(drawing) << printed;
	ASSERT_EQ(GetParam().minimised, minimised) << "the game did not answer a ping once minimised\n" << printed;
	ASSERT_LT(0, broken) << "the game made no connection through the relay\n" << printed;
	EXPECT_EQ("exit status 0", end) << printed;
	EXPECT_NE(std::string::npos, printed.find("was lost: the game saves and closes")) << printed;
	const ino_t settingsAfter = settingsFile(documents);
	EXPECT_NE(0u, settingsAfter) << printed;
	EXPECT_NE(settingsBefore, settingsAfter) << "the settings were not saved\n" << printed;
#if defined(__SANITIZE_ADDRESS__)
	EXPECT_NE(std::string::npos, printed.find(displayloss::leakCheckDone(game))) << printed;
#endif
}

INSTANTIATE_TEST_SUITE_P(Drawings, DisplayLossWriteTest, ::testing::ValuesIn(DRAWINGS));

} // namespace

#endif
