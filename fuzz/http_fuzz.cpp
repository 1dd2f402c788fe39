// Fuzz target: HTTP replies served over a loopback connection and read as a GET's body stream.
// fuzz-libs: net io lang
#include "lang/Throwable.h"
#include "net/HttpFileInputStream.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

/** The server never waits longer than this for the client, so a broken client cannot stall the run. */
const int SERVER_WAIT_MILLIS = 5000;
/** Body bytes read per reply at most. */
const int MAX_HARNESS_BODY = 1 << 20;

/** A listening socket on 127.0.0.1 for the whole run; each input is one connection to it. */
class Listener
{
public:
	Listener() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_port(0)
	{
		sockaddr_in address;
		memset(&address, 0, sizeof(address));
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t size = sizeof(address);
		if (m_fd == -1 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
			getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(m_fd, 4) != 0)
		{
			perror("http fuzz listener");
			abort();
		}
		m_port = ntohs(address.sin_port);
		m_url = "http://127.0.0.1:" + std::to_string(m_port) + "/level.lua";
	}

	int fd() const { return m_fd; }
	const std::string& url() const { return m_url; }

private:
	int m_fd;
	int m_port;
	std::string m_url;
};

bool waitFor(int fd, short events)
{
	pollfd p = {fd, events, 0};
	return poll(&p, 1, SERVER_WAIT_MILLIS) == 1;
}

/** Accepts one client, takes its request up to the blank line, sends the reply bytes and closes. */
void serve(int listenFd, const uint8_t* reply, size_t size)
{
	if (!waitFor(listenFd, POLLIN))
		return;
	const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
	if (fd == -1)
		return;
	std::string request;
	char buffer[1024];
	while (request.find("\r\n\r\n") == std::string::npos && waitFor(fd, POLLIN))
	{
		const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
		if (got <= 0)
			break;
		request.append(buffer, size_t(got));
	}
	size_t sent = 0;
	while (sent < size && waitFor(fd, POLLOUT))
	{
		const ssize_t put = send(fd, reply + sent, size - sent, MSG_NOSIGNAL);
		if (put <= 0)
			break;
		sent += size_t(put);
	}
	shutdown(fd, SHUT_WR);
	// Wait for the client to close its end, so no reply byte is lost to a reset.
	while (waitFor(fd, POLLIN) && recv(fd, buffer, sizeof(buffer), 0) > 0)
	{
	}
	close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static Listener listener;
	std::thread server(serve, listener.fd(), data, size);
	try
	{
		net::HttpFileInputStream in(listener.url().c_str(), "fuzz");
		volatile int announced = in.available();
		(void)announced;
		char block[4096];
		int total = 0;
		for (int got; total < MAX_HARNESS_BODY && (got = in.read(block, sizeof(block))) > 0;)
			total += got;
	}
	catch (const lang::Throwable&)
	{
	}
	server.join();
	return 0;
}
