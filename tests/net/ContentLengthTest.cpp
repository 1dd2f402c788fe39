// The announced body length: where the field counts, which values are numbers, and what reads as absent.
#include "net/ContentLength.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

int lengthOf(const std::string& header)
{
	return net::parseContentLength(header.data(), static_cast<int>(header.size()));
}

struct LengthCase
{
	const char* header;
	int expected;
};

TEST(ContentLengthTest, ReadsTheFirstWellFormedField)
{
	const LengthCase cases[] = {
		{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", 5},
		{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0},
		{"HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n", 2147483647},
		// blanks before and after the digits are allowed
		{"HTTP/1.1 200 OK\r\nContent-Length:  5\r\n\r\n", 5},
		{"HTTP/1.1 200 OK\r\nContent-Length: 5 \t\r\n\r\n", 5},
		{"HTTP/1.1 200 OK\r\nContent-Length: 007\r\n\r\n", 7},
		// the first field counts
		{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\n", 3},
		// a header cut off by the server still counts up to its end
		{"HTTP/1.1 200 OK\r\nContent-Length: 12", 12},
		// the search starts at the first byte, status line included
		{"Content-Length: 4\r\n\r\n", 4},
	};
	for (const LengthCase& c : cases)
		EXPECT_EQ(lengthOf(c.header), c.expected) << c.header;
}

TEST(ContentLengthTest, AnythingButAPlainNumberInRangeIsAbsent)
{
	const LengthCase cases[] = {
		{"HTTP/1.1 200 OK\r\n\r\n", -1},
		{"", -1},
		// the field name is matched exactly: case and the single space after the colon
		{"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: 5abc\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: 5 6\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", -1},
		{"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", -1},
		// blanks never reach past the line end to a number on the next line
		{"HTTP/1.1 200 OK\r\nContent-Length: \r\n 5\r\n\r\n", -1},
		// a malformed first field is not rescued by a later one
		{"HTTP/1.1 200 OK\r\nContent-Length: x\r\nContent-Length: 5\r\n\r\n", -1},
	};
	for (const LengthCase& c : cases)
		EXPECT_EQ(lengthOf(c.header), c.expected) << c.header;
}

TEST(ContentLengthTest, LooksOnlyWithinTheGivenBytes)
{
	const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
	const int cutInsideTheName = static_cast<int>(header.find("Length"));
	EXPECT_EQ(net::parseContentLength(header.data(), cutInsideTheName), -1);
	const int cutAfterFirstDigit = static_cast<int>(header.find('5')) + 1;
	const std::string longer = "HTTP/1.1 200 OK\r\nContent-Length: 56\r\n\r\n";
	EXPECT_EQ(net::parseContentLength(longer.data(), cutAfterFirstDigit), 5);
}

} // namespace
