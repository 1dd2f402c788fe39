// Socket connect and traffic failures: unconnected use, resolution, refusal and the connect time-out.
#include "net/InetSocket.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>

using nettest::messageOf;

namespace
{

/** Short enough that a test waiting for a time-out stays quick. */
const int SHORT_MILLIS = 100;
/** Clients that fill a listener's accept queue (backlog 0 holds one; the rest make sure). */
const int QUEUE_FILLERS = 3;
/** glibc refuses to build a query for a label longer than 63 bytes, so this name never leaves the machine. */
const int OVERLONG_LABEL = 64;

std::string messageOfConnect(net::InetSocket& socket, const std::string& host, uint16_t port,
	const net::InetTimeouts& timeouts = net::InetTimeouts())
{
	try
	{
		socket.connect(host.c_str(), port, timeouts);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "<connected>";
}

TEST(InetSocketTest, UnconnectedSocketRefusesTraffic)
{
	net::InetSocket socket;
	char byte = 0;
	try
	{
		socket.recv(&byte, 1);
		ADD_FAILURE() << "recv on an unconnected socket";
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ(messageOf(e), "Trying to recv from unconnected socket");
	}
	try
	{
		socket.send(&byte, 1);
		ADD_FAILURE() << "send on an unconnected socket";
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ(messageOf(e), "Trying to send to unconnected socket");
	}
}

TEST(InetSocketTest, UnresolvableNameFailsAndLeavesNothingOpen)
{
	// under the reserved ".invalid" domain as well, should any resolver ever build the query
	const std::string host = std::string(OVERLONG_LABEL, 'a') + ".invalid";
	const int before = nettest::openDescriptorCount();
	net::InetSocket socket;
	EXPECT_EQ(messageOfConnect(socket, host, 80), "Failed to resolve address for " + host);
	EXPECT_EQ(nettest::openDescriptorCount(), before);
}

TEST(InetSocketTest, RefusedConnectionFailsAndClosesItsSocket)
{
	// a port bound but not listening answers every connect with a reset
	const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address = nettest::LoopbackListener::loopback(0);
	socklen_t size = sizeof(address);
	ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), size), 0);
	ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size), 0);

	const int before = nettest::openDescriptorCount();
	net::InetSocket socket;
	EXPECT_EQ(messageOfConnect(socket, "127.0.0.1", ntohs(address.sin_port)), "Could not connect to host 127.0.0.1");
	EXPECT_EQ(nettest::openDescriptorCount(), before);
	close(bound);
}

TEST(InetSocketTest, ConnectGivesUpWhenTheServerNeverAnswers)
{
	// a listener whose accept queue is full drops further handshakes, so a connect would hang
	nettest::LoopbackListener listener(0);
	std::vector<int> fillers;
	for (int i = 0; i < QUEUE_FILLERS; ++i)
	{
		fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
		const sockaddr_in address = nettest::LoopbackListener::loopback(listener.port());
		connect(fillers.back(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
	}

	net::InetTimeouts timeouts;
	timeouts.m_connectMillis = SHORT_MILLIS;
	const int before = nettest::openDescriptorCount();
	net::InetSocket socket;
	EXPECT_EQ(messageOfConnect(socket, "127.0.0.1", listener.port(), timeouts), "Could not connect to host 127.0.0.1");
	EXPECT_EQ(nettest::openDescriptorCount(), before);
	for (int fd : fillers)
		close(fd);
}

TEST(InetSocketTest, DestroyingTheSocketClosesTheConnection)
{
	bool closedByClient = false;
	std::string received;
	nettest::LoopbackServer server([&](int connection) {
		char byte;
		if (recv(connection, &byte, 1, 0) == 1)
			received += byte;
		closedByClient = nettest::waitForClose(connection);
	});
	{
		net::InetSocket socket;
		socket.connect("127.0.0.1", server.port());
		EXPECT_EQ(socket.send("x", 1), 1);
	}
	server.finish();
	EXPECT_EQ(received, "x");
	EXPECT_TRUE(closedByClient);
}

} // namespace
