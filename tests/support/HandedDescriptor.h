// One descriptor handed from one process to another over a Unix socket (SCM_RIGHTS), with a number beside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <sys/socket.h>

namespace testsupport
{

/** One message: a 32-bit number (a pid, or anything the two ends agree on) and at most one descriptor. */
class HandedDescriptor
{
public:
	int32_t number = 0;

	HandedDescriptor()
	{
		m_message.msg_iov = &m_data;
		m_message.msg_iovlen = 1;
		m_message.msg_control = m_control;
		m_message.msg_controllen = sizeof(m_control);
	}

	/** Sends number and fd; false where the message did not go whole. */
	bool send(int socket, int fd)
	{
		cmsghdr* rights = CMSG_FIRSTHDR(&m_message);
		rights->cmsg_level = SOL_SOCKET;
		rights->cmsg_type = SCM_RIGHTS;
		rights->cmsg_len = CMSG_LEN(sizeof(int));
		memcpy(CMSG_DATA(rights), &fd, sizeof(int));
		return sendmsg(socket, &m_message, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(number));
	}

	/** The descriptor received (closed on exec), its number in number; -1 where none came. */
	int receive(int socket)
	{
		int fd = -1;
		if (recvmsg(socket, &m_message, MSG_CMSG_CLOEXEC) != static_cast<ssize_t>(sizeof(number)))
			return -1;
		const cmsghdr* rights = CMSG_FIRSTHDR(&m_message);
		if (rights && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS)
			memcpy(&fd, CMSG_DATA(rights), sizeof(int));
		return fd;
	}

private:
	iovec m_data = {&number, sizeof(number)};
	alignas(cmsghdr) char m_control[CMSG_SPACE(sizeof(int))] = {};
	msghdr m_message = {};

	HandedDescriptor(const HandedDescriptor&) = delete;
	HandedDescriptor& operator=(const HandedDescriptor&) = delete;
};

} // testsupport
