// URL splitting: host, port, Host field and path, and the URLs refused before any connection.
#include "net/HttpUrl.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

using net::HttpUrl;

namespace
{

struct UrlCase
{
	const char* url;
	const char* host;
	int port;
	const char* hostField;
	bool hasPath;
	const char* path;
};

const UrlCase SPLITS[] = {
	{"http://example.com/a/b?x=1", "example.com", 80, "example.com", true, "/a/b?x=1"},
	// any scheme is accepted and ignored
	{"ftp://example.com/x", "example.com", 80, "example.com", true, "/x"},
	{"example.com/x", "example.com", 80, "example.com", true, "/x"},
	{"http://example.com:8080/x", "example.com", 8080, "example.com:8080", true, "/x"},
	{"example.com:65535/x", "example.com", 65535, "example.com:65535", true, "/x"},
	// a port written with leading zeros is still that port, and the Host field names it plainly
	{"http://h:0081/x", "h", 81, "h:81", true, "/x"},
	// an empty port is the default one
	{"http://h:/x", "h", 80, "h", true, "/x"},
	// a ':' after the path starts is part of the path
	{"http://h/p:1/q", "h", 80, "h", true, "/p:1/q"},
	{"http://h", "h", 80, "h", false, ""},
	{"http://h:8080", "h", 8080, "h:8080", false, ""},
	{"http://h/", "h", 80, "h", true, "/"},
};

TEST(HttpUrlTest, SplitsHostPortAndPath)
{
	for (const UrlCase& c : SPLITS)
	{
		const HttpUrl url(c.url);
		EXPECT_EQ(url.host(), c.host) << c.url;
		EXPECT_EQ(url.port(), c.port) << c.url;
		EXPECT_EQ(url.hostField(), c.hostField) << c.url;
		EXPECT_EQ(url.hasPath(), c.hasPath) << c.url;
		EXPECT_EQ(url.path(), c.path) << c.url;
	}
}

struct RefusedCase
{
	std::string url;
	const char* messagePattern;
};

TEST(HttpUrlTest, RefusesForgedLinesAndBadPorts)
{
	const RefusedCase cases[] = {
		{"http://h/a b", "Invalid character in url {0}"},
		{"http://h/a\r\nX-Injected: 1", "Invalid character in url {0}"},
		{"http://h/a\nb", "Invalid character in url {0}"},
		{"http://h/\t", "Invalid character in url {0}"},
		{"http://h/\x7f", "Invalid character in url {0}"},
		{std::string("http://h/a\0b", 12), "Invalid character in url {0}"},
		{"http://h:80a/x", "Invalid port in url {0}"},
		{"http://h:-1/x", "Invalid port in url {0}"},
		{"http://h:0/x", "Invalid port in url {0}"},
		{"http://h:65536/x", "Invalid port in url {0}"},
		{"http://h:99999999999999999999/x", "Invalid port in url {0}"},
	};
	for (const RefusedCase& c : cases)
	{
		const lang::String url(c.url.data(), static_cast<int>(c.url.size()));
		try
		{
			HttpUrl parts(url);
			ADD_FAILURE() << "accepted " << c.url;
		}
		catch (const lang::Exception& e)
		{
			EXPECT_EQ(nettest::messageOf(e), lang::Format(c.messagePattern, url).format().c_str()) << c.url;
		}
	}
}

TEST(HttpUrlTest, KeepsBytesAboveAsciiInThePath)
{
	const HttpUrl url("http://h/caf\xc3\xa9");
	EXPECT_EQ(url.path(), "/caf\xc3\xa9");
}

} // namespace
