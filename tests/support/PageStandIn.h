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

/** One byte over a connection that may carry one descriptor: how the stand-in hands the test its socket. */
class DescriptorMessage
{
public:
	DescriptorMessage()
	{
		m_data.iov_base = &m_byte;
		m_data.iov_len = 1;
		m_message.msg_iov = &m_data;
		m_message.msg_iovlen = 1;
		m_message.msg_control = m_control;
		m_message.msg_controllen = sizeof(m_control);
	}

	bool send(int connection, int fd)
	{
		cmsghdr* header = CMSG_FIRSTHDR(&m_message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int));
		memcpy(CMSG_DATA(header), &fd, sizeof(int));
		return sendmsg(connection, &m_message, MSG_NOSIGNAL) == 1;
	}

	/** The descriptor that came (closed on exec), or -1. */
	int receive(int connection)
	{
		if (recvmsg(connection, &m_message, MSG_CMSG_CLOEXEC) != 1)
			return -1;
		const cmsghdr* header = CMSG_FIRSTHDR(&m_message);
		int fd = -1;
		if (header && header->cmsg_type == SCM_RIGHTS)
			memcpy(&fd, CMSG_DATA(header), sizeof(fd));
		return fd;
	}

private:
	char m_byte = 0;
	iovec m_data = {};
	alignas(cmsghdr) char m_control[CMSG_SPACE(sizeof(int))] = {};
	msghdr m_message = {};

	DescriptorMessage(const DescriptorMessage&) = delete;
	DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

} // pagestandin

} // testsupport
