// Splitting strings at a separator: empty pieces, non-overlapping occurrences and the empty cases.
#include "lang/Array.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Converts each piece using its length, so empty pieces and embedded zero bytes compare exactly.
std::vector<std::string> split(const char* text, const char* separator)
{
	lang::Array<lang::String> pieces = lang::String(text).split(lang::String(separator));
	std::vector<std::string> out;
	for (int i = 0; i < pieces.size(); ++i)
		out.push_back(std::string(pieces[i].c_str(), pieces[i].length()));
	return out;
}

} // namespace

TEST(StringSplitTest, PiecesBetweenSeparators)
{
	struct Case
	{
		const char* text;
		const char* separator;
		std::vector<std::string> pieces;
	};
	// Several rules are expected here. n separators give n+1 pieces, including empty ones at
	// either end. Matches never overlap, so "aaa" split at "aa" gives "" and "a". An empty
	// separator, or one longer than the text, leaves the text whole, and empty text gives one
	// empty piece.
	const Case cases[] = {
		{"a,b", ",", {"a", "b"}},
		{"a,,b", ",", {"a", "", "b"}},
		{"a,", ",", {"a", ""}},
		{",a", ",", {"", "a"}},
		{",", ",", {"", ""}},
		{"xababy", "ab", {"x", "", "y"}},
		{"aaa", "aa", {"", "a"}},
		{"no separator", ";", {"no separator"}},
		{"abc", "abcd", {"abc"}},
		{"abc", "", {"abc"}},
		{"", ",", {""}},
		{"", "", {""}},
		{"one::two::three", "::", {"one", "two", "three"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.pieces, split(c.text, c.separator)) << '"' << c.text << "\" at \"" << c.separator << '"';
}

TEST(StringSplitTest, PiecesMayHoldZeroBytes)
{
	const char text[] = {'a', 0, 'b', ',', 0};
	// The explicit length 5 keeps the zero bytes, so 'a', 0, 'b' form the 3-byte first piece and
	// the trailing 0 forms the 1-byte second piece.
	lang::Array<lang::String> pieces = lang::String(text, 5).split(lang::String(","));
	ASSERT_EQ(2, pieces.size());
	EXPECT_EQ(3, pieces[0].length());
	EXPECT_EQ(1, pieces[1].length());
}
