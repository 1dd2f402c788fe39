// TCP client socket: resolution, connect with a time-out, and bounded sends and receives.
#include "net/InetSocket.h"

#include "lang/Exception.h"
#include "lang/throwError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace net
{

namespace
{

typedef std::chrono::steady_clock Clock;

/** Room for a port as decimal text and its terminator. */
const int PORT_TEXT_SIZE = 8;
const int MILLIS_PER_SECOND = 1000;
const int MICROS_PER_MILLI = 1000;

int atLeastOneMilli(int millis)
{
	return millis < 1 ? 1 : millis;
}

/** Whole milliseconds from now to deadline; 0 or less once it has passed. */
long long millisUntil(Clock::time_point deadline)
{
	return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

/** Frees the resolver's list on every way out of connect. */
class AddressList
{
public:
	explicit AddressList(addrinfo* list) : m_list(list) {}
	~AddressList() { freeaddrinfo(m_list); }
	AddressList(const AddressList&) = delete;
	AddressList& operator=(const AddressList&) = delete;
	const addrinfo* first() const { return m_list; }

private:
	addrinfo* m_list;
};

/**
 * Connects the non-blocking fd to address within millis. A blocking connect
 * would wait as long as the system's own SYN retries last (minutes), so the
 * wait is done with poll instead.
 */
bool connectWithin(int fd, const addrinfo* address, int millis)
{
	if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0)
		return true;
	// an interrupted non-blocking connect goes on in the background like one in progress
	if (errno != EINPROGRESS && errno != EINTR)
		return false;

	const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(millis);
	pollfd waiting = {fd, POLLOUT, 0};
	for (;;)
	{
		const long long left = millisUntil(giveUp);
		if (left <= 0)
			return false;
		const int ready = poll(&waiting, 1, static_cast<int>(left));
		if (ready > 0)
			break;
		if (ready == 0 || errno != EINTR)
			return false;
	}

	int error = 0;
	socklen_t size = sizeof(error);
	return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

/** Throws pattern with errno as its argument, read before anything else can change it. */
[[noreturn]] void throwSystemError(const char* pattern)
{
	const int error = errno;
	lang::throwError(lang::Exception(lang::Format(pattern, error)));
}

bool makeBlocking(int fd)
{
	const int flags = fcntl(fd, F_GETFL);
	return flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

InetSocket::InetSocket() :
	m_fd(-1),
	m_connected(false),
	m_transferMillis(InetTimeouts::DEFAULT_TRANSFER_MILLIS),
	m_recvTimeoutMillis(0),
	m_sendTimeoutMillis(0)
{
}

InetSocket::~InetSocket()
{
	closeDescriptor();
}

void InetSocket::closeDescriptor()
{
	if (m_fd != -1)
		::close(m_fd);
	m_fd = -1;
	m_connected = false;
	m_recvTimeoutMillis = 0;
	m_sendTimeoutMillis = 0;
}

void InetSocket::connect(const lang::String& host, uint16_t port, const InetTimeouts& timeouts)
{
	// connecting again replaces the earlier connection instead of leaking its descriptor
	closeDescriptor();
	m_transferMillis = atLeastOneMilli(timeouts.m_transferMillis);
	m_deadline = Clock::now() + std::chrono::milliseconds(atLeastOneMilli(timeouts.m_requestMillis));
	const int connectMillis = atLeastOneMilli(timeouts.m_connectMillis);

	char service[PORT_TEXT_SIZE];
	snprintf(service, sizeof(service), "%d", static_cast<int>(port));

	addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* resolved = nullptr;
	if (getaddrinfo(host.c_str(), service, &hints, &resolved) != 0)
		lang::throwError(lang::Exception(lang::Format("Failed to resolve address for {0}", host)));
	const AddressList addresses(resolved);

	// Each address gets a socket of its own family: a host may list an IPv6
	// address first that this machine cannot reach, and the IPv4 one after it must still work.
	bool socketRefused = false;
	bool anyCreated = false;
	for (const addrinfo* address = addresses.first(); address; address = address->ai_next)
	{
		const long long left = millisUntil(m_deadline);
		if (left <= 0)
			break;
		const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
			address->ai_protocol);
		if (fd == -1)
		{
			socketRefused = true;
			continue;
		}
		anyCreated = true;
		const int wait = left < connectMillis ? static_cast<int>(left) : connectMillis;
		if (connectWithin(fd, address, wait) && makeBlocking(fd))
		{
			m_fd = fd;
			break;
		}
		::close(fd);
	}

	if (m_fd == -1)
	{
		if (socketRefused && !anyCreated)
			lang::throwError(lang::Exception(lang::Format("Failed to create sockey to {0}", host)));
		lang::throwError(lang::Exception(lang::Format("Could not connect to host {0}", host)));
	}

	const int wait = transferWaitMillis();
	if (wait <= 0 || !applyTimeout(SO_RCVTIMEO, wait, &m_recvTimeoutMillis) ||
		!applyTimeout(SO_SNDTIMEO, wait, &m_sendTimeoutMillis))
	{
		// a socket without its time-outs could block a caller without end; it is not handed out
		closeDescriptor();
		lang::throwError(lang::Exception(lang::Format("Could not connect to host {0}", host)));
	}
	m_connected = true;
}

int InetSocket::transferWaitMillis() const
{
	const long long left = millisUntil(m_deadline);
	if (left <= 0)
		return 0;
	return left < m_transferMillis ? static_cast<int>(left) : m_transferMillis;
}

bool InetSocket::applyTimeout(int option, int millis, int* current)
{
	if (*current == millis)
		return true;
	timeval limit;
	limit.tv_sec = millis / MILLIS_PER_SECOND;
	limit.tv_usec = (millis % MILLIS_PER_SECOND) * MICROS_PER_MILLI;
	if (setsockopt(m_fd, SOL_SOCKET, option, &limit, sizeof(limit)) != 0)
		return false;
	*current = millis;
	return true;
}

int InetSocket::recv(void* buffer, int length)
{
	if (!m_connected)
		lang::throwError(lang::Exception(lang::Format("Trying to recv from unconnected socket")));
	if (length < 0)
		length = 0;
	for (;;)
	{
		// a passed deadline reads as the time-out it is, with the would-block code
		const int wait = transferWaitMillis();
		if (wait <= 0)
			lang::throwError(lang::Exception(lang::Format("Receive failed, error: {0}", EAGAIN)));
		if (!applyTimeout(SO_RCVTIMEO, wait, &m_recvTimeoutMillis))
			throwSystemError("Receive failed, error: {0}");
		const ssize_t got = ::recv(m_fd, buffer, static_cast<size_t>(length), 0);
		if (got >= 0)
			return static_cast<int>(got);
		if (errno != EINTR)
			throwSystemError("Receive failed, error: {0}");
	}
}

int InetSocket::send(const void* buffer, int length)
{
	if (!m_connected)
		lang::throwError(lang::Exception(lang::Format("Trying to send to unconnected socket")));
	if (length < 0)
		length = 0;
	for (;;)
	{
		const int wait = transferWaitMillis();
		if (wait <= 0)
			lang::throwError(lang::Exception(lang::Format("Send failed, error: {0}", EAGAIN)));
		if (!applyTimeout(SO_SNDTIMEO, wait, &m_sendTimeoutMillis))
			throwSystemError("Send failed, error: {0}");
		// a peer that has gone must show as an error here, not as a signal that ends the game
		const ssize_t sent = ::send(m_fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
		if (sent >= 0)
			return static_cast<int>(sent);
		if (errno != EINTR)
			throwSystemError("Send failed, error: {0}");
	}
}

} // net
