// Reading white-space-delimited words, with cutting to the buffer and the end pointer.
#include "lang/readToken.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ReadToken, ReadsSuccessiveWords)
{
	const char* text = "  ab cd";
	char buf[10];
	const char* end = nullptr;
	// "ab" begins after two spaces and ends at index 4, so end is left on the space after it, not
	// past that space.
	EXPECT_EQ(2, lang::readToken(text, buf, sizeof(buf), &end));
	EXPECT_EQ(std::string("ab"), buf);
	EXPECT_EQ(text + 4, end);

	EXPECT_EQ(2, lang::readToken(end, buf, sizeof(buf), &end));
	EXPECT_EQ(std::string("cd"), buf);
	EXPECT_EQ(text + 7, end);

	// From the terminator at text + 7 no word remains: the count is 0, and buf still receives an
	// empty, terminated string.
	EXPECT_EQ(0, lang::readToken(end, buf, sizeof(buf), &end));
	EXPECT_EQ(std::string(""), buf);
}

TEST(ReadToken, CutsToTheBufferButEndsAfterTheWholeWord)
{
	const char* text = "  ab cd";
	char buf[2] = {'x', 'x'};
	const char* end = nullptr;
	// A buffer of 2 holds one character plus the terminator, so only "a" is kept, yet end still
	// moves past the whole word to text + 4.
	EXPECT_EQ(1, lang::readToken(text, buf, sizeof(buf), &end));
	EXPECT_EQ(std::string("a"), buf);
	EXPECT_EQ(text + 4, end);

	char one[1] = {'x'};
	// With room for the terminator only, nothing is copied and one[0] becomes 0; a null end
	// pointer is accepted.
	EXPECT_EQ(0, lang::readToken(text, one, 1, nullptr));
	EXPECT_EQ(0, one[0]);
}

TEST(ReadToken, EveryAsciiSpaceDelimits)
{
	char buf[16];
	const char* end = nullptr;
	// The five control spaces before RANGE are skipped, and end stops on the tab that follows the
	// word.
	EXPECT_EQ(5, lang::readToken("\t\r\n\v\fRANGE\t0.5", buf, sizeof(buf), &end));
	EXPECT_EQ(std::string("RANGE"), buf);
	EXPECT_EQ(std::string("\t0.5"), end);
	EXPECT_EQ(0, lang::readToken(" \t ", buf, sizeof(buf), nullptr));
}

} // namespace
