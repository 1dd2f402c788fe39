// Stands in for the page's program where a test plays the page itself: hands the test its socket to the game.
//
// The game starts it as it starts the page's program (pf/ChildProgram.h). It connects to the abstract socket
// that SOCKET_VARIABLE names, passes its end of the game's socket over it, closes its own copy and then sends a
// byte, so the test knows that it alone holds the page's end. It lives until the test lets it go (closes that
// connection, or ends), then exits with EXIT_RELEASED.
#include "pf/ChildProgram.h"
#include "support/HandedDescriptor.h"
#include "support/PageStandIn.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
const int EXIT_NO_TEST = 2;

/** Connects to the abstract socket name; -1 when there is none. */
int connectTo(const char* name)
{
	sockaddr_un address;
	const socklen_t size = testsupport::pagestandin::abstractAddress(name, &address);
	const int fd = size ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
	if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0)
	{
		close(fd);
		return -1;
	}
	return fd;
}
} // namespace

int main()
{
	const char* name = getenv(testsupport::pagestandin::SOCKET_VARIABLE);
	const int connection = name ? connectTo(name) : -1;
	if (connection < 0 || !testsupport::HandedDescriptor().send(connection, pf::ChildProgram::CHANNEL_FD))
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
