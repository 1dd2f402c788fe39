// Whole reads and writes over a socket; a reset peer, signals during a wait, and the overall deadline.
#include "net/InetStream.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <pthread.h>
#include <string>
#include <thread>

using nettest::messageOf;

namespace
{

const int LARGE_TRANSFER_BYTES = 1 << 20;
/** Signals sent at the reader while it waits. */
const int INTERRUPTIONS = 3;
/** Pause of the server between signals, so they land while the reader waits in recv. */
const int INTERRUPT_PAUSE_MILLIS = 20;
const int SHORT_MILLIS = 100;

/** The message of the exception that f throws, or "<none>". */
template <class F>
std::string failureOf(F f)
{
	try
	{
		f();
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "<none>";
}

TEST(InetStreamTest, ReadCollectsTheCountAcrossPiecesUntilTheServerCloses)
{
	nettest::LoopbackServer server([](int connection) {
		nettest::sendAll(connection, "abc");
		nettest::sendAll(connection, "defg");
	});
	net::InetStream stream("127.0.0.1", server.port());
	char buffer[16] = {};
	ASSERT_EQ(stream.read(buffer, 5), 5);
	EXPECT_EQ(std::string(buffer, 5), "abcde");
	ASSERT_EQ(stream.read(buffer, 10), 2);
	EXPECT_EQ(std::string(buffer, 2), "fg");
	EXPECT_EQ(stream.read(buffer, 10), 0);
}

TEST(InetStreamTest, WriteSendsEveryByte)
{
	std::string received;
	nettest::LoopbackServer server([&](int connection) {
		char chunk[4096];
		ssize_t got;
		while ((got = recv(connection, chunk, sizeof(chunk), 0)) > 0)
			received.append(chunk, static_cast<size_t>(got));
	});
	std::string sent(LARGE_TRANSFER_BYTES, '\0');
	for (size_t i = 0; i < sent.size(); ++i)
		sent[i] = static_cast<char>(i * 7 + i / 251);
	{
		net::InetStream stream("127.0.0.1", server.port());
		stream.write(sent.data(), static_cast<int>(sent.size()));
	}
	server.finish();
	EXPECT_TRUE(received == sent) << "received " << received.size() << " of " << sent.size() << " bytes";
}

TEST(InetStreamTest, ResetPeerFailsReadAndWriteWithoutEndingTheProcess)
{
	// The reset waits until the client holds the connection: one that came during the handshake would
	// fail the connect instead (seen on a loaded machine).
	std::promise<void> connected;
	const std::shared_future<void> clientConnected = connected.get_future().share();
	nettest::LoopbackServer server([clientConnected](int connection) {
		clientConnected.wait_for(std::chrono::seconds(10));
		nettest::resetOnClose(connection);
	});
	net::InetStream stream("127.0.0.1", server.port());
	connected.set_value();
	char byte;
	EXPECT_EQ(failureOf([&] { stream.read(&byte, 1); }), "Receive failed, error: 104");
	// writing to the dead connection would raise SIGPIPE, whose default action ends the process
	EXPECT_EQ(failureOf([&] { stream.write("GET", 3); }), "Send failed, error: 32");
}

void ignoreSignal(int) {}

TEST(InetStreamTest, SignalsDuringAWaitAreRetried)
{
	struct sigaction quiet;
	memset(&quiet, 0, sizeof(quiet));
	quiet.sa_handler = ignoreSignal;
	// without SA_RESTART, so every signal breaks the waiting recv with EINTR
	quiet.sa_flags = 0;
	struct sigaction previous;
	ASSERT_EQ(sigaction(SIGUSR1, &quiet, &previous), 0);

	const pthread_t reader = pthread_self();
	nettest::LoopbackServer server([reader](int connection) {
		char byte;
		if (recv(connection, &byte, 1, 0) != 1)
			return;
		for (int i = 0; i < INTERRUPTIONS; ++i)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(INTERRUPT_PAUSE_MILLIS));
			pthread_kill(reader, SIGUSR1);
		}
		nettest::sendAll(connection, "done");
	});
	std::string result;
	{
		net::InetStream stream("127.0.0.1", server.port());
		stream.write("?", 1);
		char buffer[4] = {};
		int got = 0;
		const std::string failure = failureOf([&] { got = stream.read(buffer, 4); });
		result = failure == "<none>" ? std::string(buffer, static_cast<size_t>(got)) : failure;
	}
	server.finish();
	sigaction(SIGUSR1, &previous, nullptr);
	EXPECT_EQ(result, "done");
}

TEST(InetStreamTest, StalledServerEndsTheReadWithTheTimeOut)
{
	nettest::LoopbackServer server([](int connection) { nettest::waitForClose(connection); });
	net::InetTimeouts timeouts;
	timeouts.m_transferMillis = SHORT_MILLIS;
	net::InetStream stream("127.0.0.1", server.port(), timeouts);
	char byte;
	EXPECT_EQ(failureOf([&] { stream.read(&byte, 1); }), "Receive failed, error: 11");
}

} // namespace
