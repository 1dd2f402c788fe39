// Stands in for the page's program where a test plays the page itself: hands the test its socket to the game.
//
// The game starts it as it starts the page's program (pf/ChildProgram.h). It connects to the abstract socket
// that SOCKET_VARIABLE names, passes its end of the game's socket over it, closes its own copy and then sends a
// byte, so the test knows that it alone holds the page's end. It lives until the test lets it go (closes that
// connection, or ends), then exits with EXIT_RELEASED.
#include "pf/ChildProgram.h"
#include "support/PageStandIn.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const int EXIT_NO_TEST = 2;

/** Connects to the abstract socket name; -1 when there is none. */
int connectTo(const char* name)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	const size_t length = strlen(name);
	if (length + 1 > sizeof(address.sun_path))
		return -1;
	memcpy(address.sun_path + 1, name, length);
	const socklen_t size = static_cast<socklen_t>(sizeof(sa_family_t) + 1 + length);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0)
	{
		close(fd);
		return -1;
	}
	return fd;
}

/** Passes descriptor fd over the connection. */
bool pass(int connection, int fd)
{
	char byte = 0;
	iovec data = {&byte, 1};
	alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
	msghdr message = {};
	message.msg_iov = &data;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(sizeof(int));
	memcpy(CMSG_DATA(header), &fd, sizeof(int));
	return sendmsg(connection, &message, MSG_NOSIGNAL) == 1;
}
} // namespace

int main()
{
	const char* name = getenv(testsupport::pagestandin::SOCKET_VARIABLE);
	const int connection = name ? connectTo(name) : -1;
	if (connection < 0 || !pass(connection, pf::ChildProgram::CHANNEL_FD))
		return EXIT_NO_TEST;
	// The test hears once its end is the page's only one.
	close(pf::ChildProgram::CHANNEL_FD);
	char byte = 0;
	if (write(connection, &byte, 1) != 1)
		return EXIT_NO_TEST;
	while (read(connection, &byte, 1) > 0)
	{
	}
	return testsupport::pagestandin::EXIT_RELEASED;
}
