// A small TCP server on 127.0.0.1 at a port the system picks, serving one connection in a thread of the test.
#pragma once

#include "lang/Exception.h"
#include "lang/Format.h"
#include "support/Messages.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace nettest
{

/** How often the accepting thread looks whether the test has stopped waiting for a client. */
const int ACCEPT_POLL_MILLIS = 20;
/** The server side never waits longer than this for a client, so a broken client cannot hang the test run. */
const int SERVER_WAIT_SECONDS = 5;

using testsupport::messageOf;

/** Descriptors the process holds open now; a failed connect must not change it. */
inline int openDescriptorCount()
{
	DIR* dir = opendir("/proc/self/fd");
	if (!dir)
		return -1;
	int count = 0;
	while (readdir(dir))
		++count;
	closedir(dir);
	return count;
}

/** A listening TCP socket on 127.0.0.1. */
class LoopbackListener
{
public:
	explicit LoopbackListener(int backlog = SOMAXCONN) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_port(0)
	{
		sockaddr_in address = loopback(0);
		socklen_t size = sizeof(address);
		if (m_fd == -1 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
			getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(m_fd, backlog) != 0)
			throw std::runtime_error("loopback listener: " + std::string(strerror(errno)));
		m_port = ntohs(address.sin_port);
	}

	~LoopbackListener() { close(m_fd); }

	LoopbackListener(const LoopbackListener&) = delete;
	LoopbackListener& operator=(const LoopbackListener&) = delete;

	int fd() const { return m_fd; }
	uint16_t port() const { return m_port; }

	/** "http://127.0.0.1:<port>" followed by path. */
	std::string url(const std::string& path) const
	{
		return "http://127.0.0.1:" + std::to_string(m_port) + path;
	}

	/** True when a client has connected and waits to be accepted. */
	bool hasPendingConnection() const
	{
		pollfd waiting = {m_fd, POLLIN, 0};
		return poll(&waiting, 1, 0) > 0;
	}

	static sockaddr_in loopback(uint16_t port)
	{
		sockaddr_in address;
		memset(&address, 0, sizeof(address));
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(port);
		return address;
	}

private:
	int m_fd;
	uint16_t m_port;
};

/**
 * Accepts one connection in a thread and runs the handler on it; the
 * connection is closed when the handler returns. finish() (or the
 * destructor) waits for the thread, after which whatever the handler
 * recorded may be read.
 */
class LoopbackServer
{
public:
	typedef std::function<void(int connection)> Handler;

	explicit LoopbackServer(Handler handler) : m_stop(false), m_thread([this, handler] { serve(handler); }) {}

	~LoopbackServer() { finish(); }

	LoopbackServer(const LoopbackServer&) = delete;
	LoopbackServer& operator=(const LoopbackServer&) = delete;

	uint16_t port() const { return m_listener.port(); }
	std::string url(const std::string& path) const { return m_listener.url(path); }

	/** Waits for the handler to end; a server that never got a client gives up waiting. */
	void finish()
	{
		m_stop = true;
		if (m_thread.joinable())
			m_thread.join();
	}

private:
	LoopbackListener m_listener;
	std::atomic<bool> m_stop;
	std::thread m_thread;

	void serve(const Handler& handler)
	{
		pollfd waiting = {m_listener.fd(), POLLIN, 0};
		// a client that connected before the stop is still served
		while (poll(&waiting, 1, ACCEPT_POLL_MILLIS) == 0 && !m_stop)
		{
		}
		if (!(waiting.revents & POLLIN))
			return;
		const int connection = accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
		if (connection == -1)
			return;
		timeval limit = {SERVER_WAIT_SECONDS, 0};
		setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
		setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
		handler(connection);
		close(connection);
	}
};

/** The request bytes up to and including the empty line, or all that came before the client closed. */
inline std::string readRequest(int connection)
{
	std::string request;
	char byte;
	while (request.size() < 4 || request.compare(request.size() - 4, 4, "\r\n\r\n") != 0)
	{
		if (recv(connection, &byte, 1, 0) != 1)
			break;
		request += byte;
	}
	return request;
}

/** Sends all bytes; false once the client has gone. */
inline bool sendAll(int connection, const std::string& bytes)
{
	size_t done = 0;
	while (done < bytes.size())
	{
		const ssize_t sent = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
		if (sent <= 0)
			return false;
		done += static_cast<size_t>(sent);
	}
	return true;
}

/** Reads and drops everything until the client closes its end; false when it never did (an error or the server's time-out). */
inline bool waitForClose(int connection)
{
	char scratch[256];
	ssize_t got;
	while ((got = recv(connection, scratch, sizeof(scratch), 0)) > 0)
	{
	}
	return got == 0;
}

/** Makes the coming close abort the connection with a reset instead of an orderly end. */
inline void resetOnClose(int connection)
{
	linger abort = {1, 0};
	setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
}

/** A server that reads the request into *request and answers with reply. */
inline LoopbackServer::Handler replyWith(const std::string& reply, std::string* request)
{
	return [reply, request](int connection) {
		*request = readRequest(connection);
		sendAll(connection, reply);
	};
}

} // nettest
