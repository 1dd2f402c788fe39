// The tests' X servers keep a client that is still connecting when their last client leaves: the next test's
// page program or game, starting as the last one's ends, must get its connection.
#include "support/PrivateXServer.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

/** Times the hand-over is tried: a server that drops such clients dropped one in about every other try. */
const int TRIES = 10;
/** How long the test environment may take to start its server, and to end once its command ends. */
const int START_MS = 30000;

/**
 * A connection to the display's server that has not said a word yet, or -1. Through the server's abstract
 * socket, as Xlib connects: another server starting beside it may take its file socket for a moment.
 */
int silentConnection(const std::string& display)
{
	sockaddr_un address;
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	const int length =
		snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "/tmp/.X11-unix/X%s", display.c_str() + 1);
	const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
	const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (connection >= 0 && connect(connection, reinterpret_cast<sockaddr*>(&address), size) == 0)
		return connection;
	if (connection >= 0)
		close(connection);
	return -1;
}

/** Whether the server answers the connection's greeting with success. */
bool greetingAccepted(int connection)
{
	// Little-endian, protocol 11.0, no authorization.
	const unsigned char greeting[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	unsigned char answer = 0;
	return send(connection, greeting, sizeof(greeting), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(greeting)) &&
		recv(connection, &answer, 1, 0) == 1 && answer == 1;
}

/**
 * Whether the server keeps a client that is connecting when its only client leaves. The leaving client's
 * round trip comes after the other's connection, so the server has taken that in by then.
 */
bool keepsTheConnectingClient(const std::string& display)
{
	Display* last = XOpenDisplay(display.c_str());
	if (!last)
		return false;
	const int connecting = silentConnection(display);
	XSync(last, False);
	XCloseDisplay(last);
	// Once a third client is in, the server has read of the last one's leaving.
	Display* next = XOpenDisplay(display.c_str());
	const bool kept = next && connecting >= 0 && greetingAccepted(connecting);
	if (next)
		XCloseDisplay(next);
	if (connecting >= 0)
		close(connecting);
	return kept;
}

void expectKept(const std::string& server, const std::string& display)
{
	ASSERT_FALSE(display.empty()) << server << " did not start";
	int kept = 0;
	for (int i = 0; i < TRIES; ++i)
		kept += keepsTheConnectingClient(display) ? 1 : 0;
	EXPECT_EQ(TRIES, kept) << server << " dropped clients that were connecting as its last client left";
}

TEST(TestDisplaysTest, KeepAClientConnectingAsTheirLastClientLeaves)
{
	REQUIRE_TOOL("Xvfb");
	{
		testsupport::PrivateXServer server;
		expectKept("a test's own server", server.display());
	}
#ifdef ENGINE_TEST_ENV
	// The test environment's server, started for a command that says its display and waits for its input to end.
	int out[2], in[2];
	ASSERT_EQ(0, pipe2(out, O_CLOEXEC));
	ASSERT_EQ(0, pipe2(in, O_CLOEXEC));
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
	const char* argv[] = {"env", "-u", "ENGINE_TEST_X_DISPLAY", ENGINE_TEST_ENV, "sh", "-c",
		"echo \"$ENGINE_TEST_X_DISPLAY\"; exec cat >/dev/null", nullptr};
	pid_t command = -1;
	const int spawned = posix_spawnp(&command, "env", &actions, nullptr, const_cast<char* const*>(argv), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(in[0]);
	close(out[1]);
	ASSERT_EQ(0, spawned) << ENGINE_TEST_ENV;
	testsupport::OwnedProcess environment(command);
	const std::string display = testsupport::lineFrom(out[0], START_MS);
	close(out[0]);
	expectKept("the test environment's server", display);
	close(in[1]);
	EXPECT_EQ(0, environment.waitForExit(START_MS));
#endif
}

} // namespace
