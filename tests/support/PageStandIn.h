// What the tests that play a page's process themselves and their stand-in for the page's program agree on.
#pragma once

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace testsupport
{

namespace pagestandin
{

/** The environment variable that names the test's socket (abstract, so a long scratch path does not matter). */
const char* const SOCKET_VARIABLE = "ENGINE_TEST_PAGE_STAND_IN_SOCKET";

/** The stand-in's exit status once the test lets it go: the game says it in its line. */
const int EXIT_RELEASED = 7;

/** Sets address to the abstract socket name; its size, or 0 when the name is too long. */
inline socklen_t abstractAddress(const std::string& name, sockaddr_un* address)
{
	*address = sockaddr_un();
	address->sun_family = AF_UNIX;
	if (name.size() + 1 > sizeof(address->sun_path))
		return 0;
	memcpy(address->sun_path + 1, name.data(), name.size());
	return static_cast<socklen_t>(sizeof(sa_family_t) + 1 + name.size());
}

} // pagestandin

} // testsupport
