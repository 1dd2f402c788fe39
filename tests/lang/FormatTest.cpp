// Message patterns: placeholders, escapes, number options, malformed patterns and expansion limits.
#include "lang/Format.h"
#include "lang/FormatException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using lang::Format;
using lang::Formattable;
using lang::String;

namespace
{

std::string expand(const Format& f)
{
	const String s = f.format();
	return std::string(s.c_str(), s.length());
}

// The message of the FormatException that expanding f raises, or a note that none was raised.
std::string formatError(const Format& f)
{
	try
	{
		f.format();
	}
	catch (const lang::FormatException& e)
	{
		return expand(e.getMessage());
	}
	return "(no exception)";
}

std::string number(const char* pattern, double value)
{
	return expand(Format(pattern, value));
}

} // namespace

TEST(FormatTest, PlaceholdersTakeTheirArguments)
{
	const struct
	{
		Format format;
		const char* expected;
	} cases[] = {
		{Format("Failed to open {0} for writing", "app.cfg"), "Failed to open app.cfg for writing"},
		{Format("{1}-{0}-{1}", "a", String("b")), "b-a-b"},
		{Format("{0}{1}{2}{3}", 1, 2, 3, 4), "1234"},
		{Format("Failed to open {0} with errno {1}", "x.bin", 2), "Failed to open x.bin with errno 2"},
		{Format("no placeholders"), "no placeholders"},
		{Format(""), ""},
		{Format("{0}", ""), ""},
		// One digit only: "{12}" is argument 1 with the option 2, which "%g" ignores.
		{Format("{12}", "a", 5), "5"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, expand(c.format));
}

// A backslash makes the next character literal and is dropped at the end of the pattern; a '{'
// with no closing brace and an unmatched '}' are written as they stand.
TEST(FormatTest, EscapesAndStrayBracesAreLiteral)
{
	const struct
	{
		const char* pattern;
		const char* expected;
	} cases[] = {
		{"\\{0} is {0}", "{0} is A"},
		{"a\\\\b {0}", "a\\b A"},
		{"end\\", "end"},
		{"\\q{0}", "qA"},
		{"last {", "last {"},
		{"} and {0}}", "} and A}"},
		{"\\", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, expand(Format(c.pattern, "A"))) << c.pattern;
}

// As the cases show, the letters d and i truncate toward zero and clamp to the 32-bit range, x and
// X print the 32-bit pattern in hex, the characters before a point set a zero-padded width, those
// after it set the decimals, other characters are ignored, and halves round to even, so 2.5 gives
// 2 and 3.5 gives 4.
TEST(FormatTest, NumbersFollowTheirOptions)
{
	const struct
	{
		const char* pattern;
		double value;
		const char* expected;
	} cases[] = {
		{"{0}", 3, "3"},
		{"{0}", 0.5, "0.5"},
		{"{0}", 1234567, "1.23457e+06"},
		{"{0}", 3.14159, "3.14159"},
		{"{0,}", 3.14159, "3.14159"},
		{"{0,abc}", 3.14159, "3.14159"},
		{"0x{0,x}", 85, "0x55"},
		{"{0,X}", 255, "FF"},
		{"{0x}", 255, "ff"},
		{"{0,d}", -1.7, "-1"},
		{"{0,i}", 2.9, "2"},
		{"{0,x}", -1, "ffffffff"},
		{"{0,d}", 1e10, "2147483647"},
		{"{0,d}", -1e10, "-2147483648"},
		// The first integer letter ends the options: what follows is not read.
		{"{0,00x.##}", 7, "7"},
		{"{0,#.##}", 3.14159, "3.14"},
		{"{0,0000.0}", 3.14159, "03.1"},
		{"{0,#}", 2.5, "2"},
		{"{0,#}", 3.5, "4"},
		{"{0,.##}", 2.0, "2.00"},
		{"{0,00}", 7, "07"},
		{"{0,,#.#}", 1.25, "1.2"},
		{"{0,1#9.#}", 1.25, "1.2"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, number(c.pattern, c.value)) << c.pattern << " with " << c.value;
}

TEST(FormatTest, LongNumberTextComesOutWhole)
{
	char expected[400];
	// %.0f prints 1e300 in full as 301 digits, so the pattern must pass the whole text through.
	snprintf(expected, sizeof expected, "%.0f", 1e300);
	EXPECT_EQ(std::string("<") + expected + ">", number("<{0,#}>", 1e300));

	const std::string wide = "{0," + std::string(40, '0') + ".000}";
	snprintf(expected, sizeof expected, "%040.3f", -2.5);
	EXPECT_EQ(expected, number(wide.c_str(), -2.5));
	EXPECT_EQ(40u, strlen(expected));

	// Cut into a small buffer, the full length is still reported.
	char buf[8];
	// The result counts the terminating zero: 301 digits plus one gives 302, while only 7 digits
	// and the zero fit in 8 bytes.
	EXPECT_EQ(302, Format("{0,#}", 1e300).format(buf, sizeof buf));
	EXPECT_STREQ("1000000", buf);
}

// Positions count from 0 in the pattern: in "ab{a}" the 'a' after the brace is at 3, and an
// unclosed brace is reported after its own position.
TEST(FormatTest, MalformedPlaceholdersNameThePatternAndPosition)
{
	const struct
	{
		Format format;
		const char* expected;
	} cases[] = {
		{Format("{}", "a"), "Failed to format \"{}\", argument index not found at 1"},
		{Format("ab{a}", "a"), "Failed to format \"ab{a}\", digit expected at 3"},
		{Format("x {1}", "a"), "Failed to format \"x {1}\", invalid argument index at 3"},
		{Format("{0"), "Failed to format \"{0\", '}' not found after 1"},
		{Format("{a", "a"), "Failed to format \"{a\", '}' not found after 1"},
		{Format("{0} {0", "a"), "Failed to format \"{0} {0\", '}' not found after 5"},
		{Format("{\xc3\xa9}", "a"), "Failed to format \"{\xc3\xa9}\", digit expected at 1"},
		{Format("{0}"), "Failed to format \"{0}\", invalid argument index at 1"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, formatError(c.format));
}

TEST(FormatTest, TextBeforeAMalformedPlaceholderIsAlreadyWritten)
{
	char buf[32];
	memset(buf, 0, sizeof buf);
	EXPECT_THROW(Format("head {0} {x}", "A").format(buf, sizeof buf), lang::FormatException);
	EXPECT_EQ(0, strncmp(buf, "head A ", 7));
}

TEST(FormatTest, BufferExpansionCutsAndReportsTheLength)
{
	const struct
	{
		const char* pattern;
		int size;
		const char* expected;
		int result;
	} cases[] = {
		{"abcdef", 4, "abc", 5},
		{"abcdef", 7, "abcdef", 7},
		{"abcdef", 6, "abcde", 7},
		{"", 3, "", 1},
		// Cut inside an argument: counted to the end of that argument only.
		{"ab{0}cd", 4, "abX", 8},
		{"ab{0}", 10, "abXYZWV", 8},
	};
	for (const auto& c : cases)
	{
		char buf[16];
		memset(buf, '#', sizeof buf);
		EXPECT_EQ(c.result, Format(c.pattern, "XYZWV").format(buf, c.size)) << c.pattern << " into " << c.size;
		EXPECT_STREQ(c.expected, buf) << c.pattern << " into " << c.size;
		// The '#' fill at index size proves that nothing, not even the terminator, is written past
		// the given size.
		EXPECT_EQ('#', buf[c.size]) << "wrote past the size";
	}
}

// With no room the call returns 1 and touches nothing; even the malformed "{x}" does not throw.
TEST(FormatTest, NoRoomWritesNothing)
{
	char buf[2] = {'#', '#'};
	EXPECT_EQ(1, Format("abc").format(buf, 0));
	EXPECT_EQ(1, Format("{x}").format(buf, -5));
	EXPECT_EQ('#', buf[0]);
}

TEST(FormatTest, LongMessagesComeOutWholeAsStrings)
{
	const std::string arg(600, 'a');
	EXPECT_EQ("<" + arg, expand(Format("<{0}", arg.c_str())));
	// Text after an argument that crosses the stack buffer is kept in full.
	EXPECT_EQ("<" + arg + "wxyz", expand(Format("<{0}wxyz", arg.c_str())));

	const std::string part(300, 'p');
	EXPECT_EQ(part + "1" + part + "2" + part + "3" + part + ".",
		expand(Format("{0}1{1}2{2}3{3}.", part.c_str(), part.c_str(), part.c_str(), part.c_str())));

	const std::string literal(2000, 'l');
	EXPECT_EQ(literal + "=5", expand(Format((literal + "={0}").c_str(), 5)));
	EXPECT_EQ(std::string(511, 'e'), expand(Format(std::string(511, 'e').c_str())));
	EXPECT_EQ(std::string(512, 'e'), expand(Format(std::string(512, 'e').c_str())));
}

TEST(FormatTest, CopiesCarryPatternAndArguments)
{
	Format copy;
	{
		const Format original("{0}/{1}", String(std::string(40, 'd').c_str()), 7);
		// The copy outlives the original and its String argument, so it must hold its own pattern
		// and argument text.
		copy = original;
	}
	EXPECT_EQ(std::string(40, 'd') + "/7", expand(copy));
	EXPECT_EQ("", expand(Format()));
}

TEST(FormatTest, IsDigitAcceptsOnlyAsciiDigits)
{
	// The range runs past both ends of char, so negative values and values above 255 must be
	// rejected as well.
	for (int c = -300; c < 300; ++c)
		EXPECT_EQ(c >= '0' && c <= '9', lang::isDigit(c)) << c;
	// A char with the high bit set, negative where char is signed, is not a digit.
	EXPECT_FALSE(lang::isDigit(static_cast<char>(0xb9)));
}

TEST(FormattableTest, ArgumentTextIsCutToTheSpaceAndReportsItsLength)
{
	const String pattern("{0}");
	char buf[8];

	memset(buf, '#', sizeof buf);
	// The result is the argument's full length whatever the room: 5 for "hello" into 8 bytes, 3
	// bytes or none.
	EXPECT_EQ(5, Formattable("hello").format(buf, 8, pattern, 2));
	EXPECT_STREQ("hello", buf);

	memset(buf, '#', sizeof buf);
	EXPECT_EQ(5, Formattable("hello").format(buf, 3, pattern, 2));
	// Three bytes hold two characters and the terminator; the fourth is untouched.
	EXPECT_EQ(0, memcmp(buf, "he\0#", 4));

	memset(buf, '#', sizeof buf);
	EXPECT_EQ(5, Formattable("hello").format(buf, 0, pattern, 2));
	EXPECT_EQ('#', buf[0]);

	memset(buf, '#', sizeof buf);
	// An empty Formattable returns 0 and writes not even a terminator.
	EXPECT_EQ(0, Formattable().format(buf, 8, pattern, 2));
	EXPECT_EQ('#', buf[0]);

	memset(buf, '#', sizeof buf);
	EXPECT_EQ(2, Formattable(255).format(buf, 8, String("{0,x}"), 3));
	EXPECT_STREQ("ff", buf);
}
