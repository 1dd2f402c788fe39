// HTTP GET against a server of the test's own: request bytes, header parsing, body reads and every failure.
#include "net/HttpFileInputStream.h"

#include "LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using net::HttpFileInputStream;
using nettest::LoopbackServer;
using nettest::messageOf;

namespace
{

const int SHORT_MILLIS = 100;
/** Longer than the whole test: only the overall deadline may end the trickle test. */
const int PATIENT_MILLIS = 60000;
/** Pause of the trickling server between header bytes: far below any transfer time-out. */
const int TRICKLE_PAUSE_MILLIS = 2;
const char STATUS_LINE[] = "HTTP/1.1 200 OK\r\n";

std::string requestFor(const std::string& path, const LoopbackServer& server, const std::string& extraLines = "")
{
	return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
		"\r\nAccept: */*\r\n" + extraLines + "Connection: close\r\n\r\n";
}

/** Reads the whole body in calls of at most chunk bytes. */
std::string readBody(io::InputStream& in, int chunk = 64)
{
	std::string body;
	std::string buffer(static_cast<size_t>(chunk), '\0');
	int got;
	while ((got = in.read(&buffer[0], chunk)) > 0)
		body.append(buffer, 0, static_cast<size_t>(got));
	return body;
}

/** The message of the exception that fetching url throws, or "<none>". */
std::string fetchFailure(const std::string& url, const std::string& userAgent = "",
	const net::InetTimeouts& timeouts = net::InetTimeouts())
{
	try
	{
		HttpFileInputStream in(lang::String(url.data(), static_cast<int>(url.size())), userAgent.c_str(), timeouts);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "<none>";
}

TEST(HttpFileInputStreamTest, SendsTheExactRequestAndStopsAtTheBody)
{
	std::string request;
	LoopbackServer server(nettest::replyWith("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", &request));
	HttpFileInputStream in(server.url("/a/b?x=1").c_str(), "");
	EXPECT_EQ(in.available(), 5);
	char buffer[6] = {};
	ASSERT_EQ(in.read(buffer, 6), 5);
	EXPECT_EQ(std::string(buffer, 5), "hello");
	EXPECT_EQ(in.available(), 5);
	EXPECT_EQ(in.read(buffer, 6), 0);
	server.finish();
	EXPECT_EQ(request, requestFor("/a/b?x=1", server));
}

TEST(HttpFileInputStreamTest, UserAgentLineStandsBetweenAcceptAndConnection)
{
	std::string request;
	LoopbackServer server(nettest::replyWith("HTTP/1.1 200 OK\r\n\r\n", &request));
	// without a scheme everything before the first ':' or '/' is the host
	const std::string url = "127.0.0.1:" + std::to_string(server.port()) + "/x";
	HttpFileInputStream in(url.c_str(), "Game/2.0 (test)");
	server.finish();
	EXPECT_EQ(request, requestFor("/x", server, "User-Agent: Game/2.0 (test)\r\n"));
}

struct ReplyCase
{
	const char* reply;
	int available;
	const char* body;
};

TEST(HttpFileInputStreamTest, AnnouncedLengthComesFromTheExactFieldOnly)
{
	const ReplyCase cases[] = {
		{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 5, "hello"},
		{"HTTP/1.1 200 OK\r\nServer: x\r\n\r\nhello", -1, "hello"},
		{"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", -1, "hello"},
		// the length is only announced: the body runs until the server closes
		{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", 2, "hello"},
		// an error status is no error here; its body is delivered like any other
		{"HTTP/1.1 404 Not Found\r\n\r\nnot here", -1, "not here"},
		// a header cut off before its empty line: whatever came counts, and there is no body
		{"HTTP/1.1 200 OK\r\nContent-Length: 3", 3, ""},
		// a body that starts with CR LF keeps it: the header took no byte beyond its empty line
		{"HTTP/1.1 200 OK\r\n\r\n\r\n\r\nx", -1, "\r\n\r\nx"},
	};
	for (const ReplyCase& c : cases)
	{
		std::string request;
		LoopbackServer server(nettest::replyWith(c.reply, &request));
		HttpFileInputStream in(server.url("/x").c_str(), "");
		EXPECT_EQ(in.available(), c.available) << c.reply;
		EXPECT_EQ(readBody(in), c.body) << c.reply;
	}
}

struct StatusCase
{
	std::string reply;
	int status;
	std::string line;
};

TEST(HttpFileInputStreamTest, TheStatusComesFromAnHttp1FirstLineAndItsTextIsPrintable)
{
	const StatusCase cases[] = {
		{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "HTTP/1.1 200 OK"},
		{"HTTP/1.0 404 Not Found\r\n\r\n", 404, "HTTP/1.0 404 Not Found"},
		{"HTTP/1.1 204\r\n\r\n", 204, "HTTP/1.1 204"},
		// a header cut off in its first line still has the status it gave
		{"HTTP/1.1 500 Internal Server Error", 500, "HTTP/1.1 500 Internal Server Error"},
		{"HTTP/1.1 404 Not\x7f\x01 Found\n\n", 404, "HTTP/1.1 404 Not Found"},
		{"HTTP/1.1 200 " + std::string(200, 'a') + "\r\n\r\n", 200,
			"HTTP/1.1 200 " + std::string(HttpFileInputStream::MAX_STATUS_LINE_CHARS - 13, 'a')},
		{std::string("\0\xff", 2) + "GARBAGE 999\r\nContent-Length: 2\r\n\r\nok", -1, "GARBAGE 999"},
		{"HTTP/2 200 OK\r\n\r\n", -1, "HTTP/2 200 OK"},
		{"http/1.1 200 OK\r\n\r\n", -1, "http/1.1 200 OK"},
		{"HTTP/1.1 20 OK\r\n\r\n", -1, "HTTP/1.1 20 OK"},
		{"HTTP/1.1 2000 OK\r\n\r\n", -1, "HTTP/1.1 2000 OK"},
		{"HTTP/1.1  200 OK\r\n\r\n", -1, "HTTP/1.1  200 OK"},
		{"\r\nHTTP/1.1 200 OK\r\n\r\n", -1, ""},
		{"", -1, ""},
	};
	for (const StatusCase& c : cases)
	{
		SCOPED_TRACE(c.reply);
		std::string request;
		LoopbackServer server(nettest::replyWith(c.reply, &request));
		HttpFileInputStream in(server.url("/x").c_str(), "");
		EXPECT_EQ(in.statusCode(), c.status);
		EXPECT_EQ(in.statusLine().c_str(), c.line);
	}
}

TEST(HttpFileInputStreamTest, SkipsButNeverSeeksAndHasNoName)
{
	std::string request;
	LoopbackServer server(nettest::replyWith("HTTP/1.1 200 OK\r\n\r\n0123456789abcde", &request));
	HttpFileInputStream in(server.url("/x").c_str(), "");
	EXPECT_FALSE(in.seek(0, io::InputStream::SEEK_FROM_BEGIN));
	EXPECT_EQ(in.toString(), "");
	EXPECT_EQ(in.skip(10), 10);
	EXPECT_EQ(readBody(in), "abcde");
}

TEST(HttpFileInputStreamTest, UrlWithoutPathConnectsThenFailsAndCloses)
{
	std::string request = "<not served>";
	bool closedByClient = false;
	LoopbackServer server([&](int connection) {
		request = nettest::readRequest(connection);
		closedByClient = request.empty() && nettest::waitForClose(connection);
	});
	const std::string url = server.url("");
	EXPECT_EQ(fetchFailure(url), "Missing filename in url " + url);
	server.finish();
	EXPECT_EQ(request, "");
	EXPECT_TRUE(closedByClient);
}

TEST(HttpFileInputStreamTest, ForgedLinesAreRefusedBeforeConnecting)
{
	nettest::LoopbackListener listener;
	const std::string url = listener.url("/a\r\nX-Injected: 1");
	EXPECT_EQ(fetchFailure(url), "Invalid character in url " + url);
	EXPECT_EQ(fetchFailure(listener.url("/a b")), "Invalid character in url " + listener.url("/a b"));
	EXPECT_EQ(fetchFailure(listener.url("/x"), "Game\r\nX-Injected: 1"),
		"Invalid character in user agent Game\r\nX-Injected: 1");
	EXPECT_FALSE(listener.hasPendingConnection());
}

struct StallCase
{
	const char* sentBeforeStalling;
	bool constructs;
};

TEST(HttpFileInputStreamTest, StalledServerFailsWithTheReceiveTimeOut)
{
	const StallCase cases[] = {
		{"", false},
		{"HTTP/1.1 200 OK\r\nContent-", false},
		{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true},
	};
	net::InetTimeouts timeouts;
	timeouts.m_transferMillis = SHORT_MILLIS;
	for (const StallCase& c : cases)
	{
		bool closedByClient = false;
		const std::string sent = c.sentBeforeStalling;
		LoopbackServer server([&](int connection) {
			nettest::readRequest(connection);
			nettest::sendAll(connection, sent);
			closedByClient = nettest::waitForClose(connection);
		});
		std::string failure;
		try
		{
			HttpFileInputStream in(server.url("/x").c_str(), "", timeouts);
			EXPECT_TRUE(c.constructs) << sent;
			char buffer[10];
			in.read(buffer, 10);
			failure = "<read ended>";
		}
		catch (const lang::Exception& e)
		{
			failure = messageOf(e);
		}
		EXPECT_EQ(failure, "Receive failed, error: 11") << sent;
		server.finish();
		// the failed request let go of its connection
		EXPECT_TRUE(closedByClient) << sent;
	}
}

/** A header of exactly size bytes, ended by the empty line, with the status line first. */
std::string headerOfSize(int size)
{
	const std::string start = std::string(STATUS_LINE) + "X-Fill: ";
	const std::string end = "\r\n\r\n";
	return start + std::string(static_cast<size_t>(size) - start.size() - end.size(), 'a') + end;
}

TEST(HttpFileInputStreamTest, HeaderIsCappedAtItsLimit)
{
	{
		std::string request;
		LoopbackServer server(nettest::replyWith(headerOfSize(HttpFileInputStream::MAX_HEADER_BYTES) + "ok", &request));
		HttpFileInputStream in(server.url("/x").c_str(), "");
		EXPECT_EQ(readBody(in), "ok");
	}
	const std::string tooLong = "Reply header longer than " + std::to_string(HttpFileInputStream::MAX_HEADER_BYTES) + " bytes";
	{
		std::string request;
		LoopbackServer server(nettest::replyWith(headerOfSize(HttpFileInputStream::MAX_HEADER_BYTES + 1) + "ok", &request));
		EXPECT_EQ(fetchFailure(server.url("/x")), tooLong);
	}
	{
		// a server that never ends its header
		LoopbackServer server([](int connection) {
			nettest::readRequest(connection);
			bool open = nettest::sendAll(connection, STATUS_LINE);
			while (open)
				open = nettest::sendAll(connection, "X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n");
		});
		EXPECT_EQ(fetchFailure(server.url("/x")), tooLong);
	}
}

TEST(HttpFileInputStreamTest, TricklingServerIsCutOffByTheRequestDeadline)
{
	// every byte comes well within the transfer time-out, so only the whole request's deadline can end this
	LoopbackServer server([](int connection) {
		nettest::readRequest(connection);
		bool open = nettest::sendAll(connection, STATUS_LINE);
		while (open)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(TRICKLE_PAUSE_MILLIS));
			open = nettest::sendAll(connection, "a");
		}
	});
	net::InetTimeouts timeouts;
	timeouts.m_transferMillis = PATIENT_MILLIS;
	timeouts.m_requestMillis = SHORT_MILLIS;
	EXPECT_EQ(fetchFailure(server.url("/x"), "", timeouts), "Receive failed, error: 11");
}

TEST(HttpFileInputStreamTest, ResetBeforeTheRequestIsAnErrorNotASignal)
{
	LoopbackServer server([](int connection) { nettest::resetOnClose(connection); });
	// the reset may overtake the end of the connect (on a loaded machine) or the request, or follow it
	EXPECT_THAT(fetchFailure(server.url("/x")),
		::testing::AnyOf("Could not connect to host 127.0.0.1", "Send failed, error: 32", "Send failed, error: 104",
			"Receive failed, error: 104"));
}

TEST(HttpFileInputStreamTest, UnresolvableHostFailsWithItsName)
{
	// a label over 63 bytes is refused by the resolver library itself, so no query leaves the machine
	const std::string host = std::string(64, 'a') + ".invalid";
	EXPECT_EQ(fetchFailure("http://" + host + "/x"), "Failed to resolve address for " + host);
}

} // namespace
