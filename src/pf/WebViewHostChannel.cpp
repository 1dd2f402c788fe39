// One end of the socket between the game and a page's process: messages out and in, never blocking unasked.
#include "pf/WebViewHostChannel.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace pf
{

namespace webviewhost
{

namespace
{
/** Bytes read from the socket at a time. */
const size_t READ_CHUNK = 64 * 1024;
} // namespace

bool Channel::send(const std::string& message)
{
	if (m_failed)
		return false;
	// Appended whole, so messages keep their order behind any bytes still waiting.
	m_out += message;
	return flush();
}

bool Channel::flush()
{
	while (!m_failed && hasPending())
	{
		const ssize_t sent =
			::send(m_fd, m_out.data() + m_outSent, m_out.size() - m_outSent, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent > 0)
		{
			m_outSent += static_cast<size_t>(sent);
			// This counts as movement only after a send found the socket full. Only then does a
			// later send show that the peer read.
			m_moved = m_moved || m_outBlocked;
		}
		else if (sent < 0 && errno == EINTR)
			continue;
		else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
		{
			m_outBlocked = true;
			break;
		}
		else
			m_failed = true;
	}
	if (!hasPending())
	{
		// The buffer is reset once everything is sent, so it does not grow across messages. While
		// bytes wait, the sent prefix stays in front.
		m_out.clear();
		m_outSent = 0;
		m_outBlocked = false;
	}
	else if (m_out.size() - m_outSent > MAX_PENDING_BYTES)
		m_failed = true;
	return !m_failed;
}

bool Channel::flushAll()
{
	while (flush() && hasPending())
	{
		pollfd out = {m_fd, POLLOUT, 0};
		// Waits for room with no time limit. An interrupted poll just loops; any other poll error
		// fails the channel.
		if (poll(&out, 1, -1) < 0 && errno != EINTR)
			m_failed = true;
	}
	return !m_failed;
}

bool Channel::receive()
{
	char chunk[READ_CHUNK];
	while (!m_failed)
	{
		// Loops until the socket is empty, so one call takes everything that has arrived.
		const ssize_t got = recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT);
		if (got > 0)
		{
			m_in.append(chunk, static_cast<size_t>(got));
			m_moved = true;
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			return true;
		// The peer closed its end, or the socket broke.
		m_failed = true;
	}
	return false;
}

bool Channel::next(MessageReader* reader)
{
	size_t bodyOffset = 0;
	uint32_t bodyLength = 0;
	switch (nextMessage(m_in, m_inRead, &bodyOffset, &bodyLength))
	{
	case Framing::PARTIAL:
		// Messages already handed out are erased only when no whole message is left. A run of next
		// calls therefore copies nothing until the run ends.
		if (m_inRead > 0)
		{
			m_in.erase(0, m_inRead);
			m_inRead = 0;
		}
		return false;
	case Framing::BROKEN:
		// There is no way to find the next frame in a broken stream, so the channel fails for good
		// and drops what it held.
		m_failed = true;
		m_unreadable = true;
		m_in.clear();
		m_inRead = 0;
		return false;
	case Framing::COMPLETE:
		break;
	}
	// The body is copied so the reader stays valid when a later call erases the front of m_in.
	m_message.assign(m_in, bodyOffset, bodyLength);
	// The message is marked read; its bytes stay in m_in until a PARTIAL result erases them.
	m_inRead = bodyOffset + bodyLength;
	*reader = MessageReader(m_message.data(), bodyLength);
	return true;
}

bool Channel::moved()
{
	const bool moved = m_moved;
	m_moved = false;
	return moved;
}

} // webviewhost

} // pf
