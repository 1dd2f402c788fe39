// Property text: entries, comments, separators, typed queries and their messages.
#include "io/IOException.h"
#include "io/PropertyParser.h"
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The set name is what every error message quotes.
const char* const SET_NAME = "fx/smoke.prop";

/** The message of the io::IOException that f throws. */
template <class Body>
std::string failureOf(Body body)
{
	return testsupport::thrownMessage<io::IOException>(body);
}

// Maps a null result to "<null>", so a missing key and an empty value are told apart.
std::string valueOf(io::PropertyParser& p, const char* key)
{
	const char* value = p.getString(key);
	return value ? value : "<null>";
}

struct EntriesCase
{
	const char* text;
	const char* key;
	const char* value; // "<null>" when the key must be missing
};

// Keys are lower-cased when read, but lookups compare exactly, so "Rate" misses. "--" starts a
// comment even inside a value, so "my--file" gives "my". ';' ends an entry like a newline does.
// When nothing follows '=' on its line, the next line becomes the value. Trailing spaces, tabs and
// CR are trimmed, and an empty key is allowed.
const EntriesCase ENTRY_CASES[] = {
	{"Rate = 5", "rate", "5"},
	{"Rate = 5", "Rate", "<null>"},
	{"-- header\na = 1", "a", "1"},
	{"-- header\na = 1", "--", "<null>"},
	{"a = 1 -- note\nb = 2", "a", "1"},
	{"a = 1 -- note\nb = 2", "b", "2"},
	{"name = my--file", "name", "my"},
	{"a=1;b=2", "a", "1"},
	{"a=1;b=2", "b", "2"},
	{"a =\nb = 2", "a", "b = 2"},
	{"a =\nb = 2", "b", "<null>"},
	{"a = 1\r\nb = x y \t\r\n", "a", "1"},
	{"a = 1\r\nb = x y \t\r\n", "b", "x y"},
	{"Title = Mixed Case", "title", "Mixed Case"},
	{"= v", "", "v"},
	{"a =", "a", ""},
	{"a = ;b = 3", "a", ""},
	{"a = ;b = 3", "b", "3"},
	{"\xC3\x84X = 1", "\xC3\x84x", "1"},
	{"a = \xC2\xA0", "a", "\xC2\xA0"},
	{"", "a", "<null>"},
	{"-- only a comment", "a", "<null>"},
	{"  \n\t-- c1\n  -- c2\n\n", "", "<null>"},
	{"k=-", "k", "-"},
};

TEST(PropertyParserTest, EntriesAndComments)
{
	for (const EntriesCase& c : ENTRY_CASES)
	{
		SCOPED_TRACE(std::string(c.text) + " | " + c.key);
		io::PropertyParser p(c.text, SET_NAME);
		EXPECT_EQ(c.value, valueOf(p, c.key));
		// hasKey must agree with getString for every case.
		EXPECT_EQ(std::string(c.value) != "<null>", p.hasKey(c.key));
	}
}

TEST(PropertyParserTest, TextEndsAtItsFirstNul)
{
	const char text[] = "a = 1\0b = 2";
	// The string's length includes the NUL and what follows, but parsing stops at the NUL.
	io::PropertyParser p(lang::String(text, static_cast<int>(sizeof(text) - 1)), SET_NAME);
	EXPECT_EQ("1", valueOf(p, "a"));
	EXPECT_FALSE(p.hasKey("b"));
}

TEST(PropertyParserTest, LookupFindsEveryKeyAmongPrefixes)
{
	// Keys share prefixes with one another, and there is an empty key and a key with a non-ASCII
	// byte, so only an exact match may be found.
	io::PropertyParser p("b = 1\nabc = 2\na = 3\nab = 4\nzz = 5\n= 6\n\xF0 = 7", SET_NAME);
	const struct
	{
		const char* key;
		const char* value;
	} cases[] = {
		{"b", "1"}, {"abc", "2"}, {"a", "3"}, {"ab", "4"}, {"zz", "5"}, {"", "6"}, {"\xF0", "7"},
		{"aa", "<null>"}, {"abcd", "<null>"}, {"c", "<null>"}, {"zzz", "<null>"}, {"\xF1", "<null>"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.key);
		EXPECT_EQ(c.value, valueOf(p, c.key));
	}
}

TEST(PropertyParserTest, MissingEqualsNamesKeyLineSetAndText)
{
	// The message quotes the key as read, in lower case. Lines are counted through comment lines,
	// and the quoted text has its comments removed.
	EXPECT_EQ("Missing \"b=<value>\" on line 2 of property set \"fx/smoke.prop\":\na = 1\nb",
		failureOf([] { io::PropertyParser p("a = 1\nb", SET_NAME); }));

	// the key as read (lower case), lines counted through comments, the text without its comments
	EXPECT_EQ("Missing \"size=<value>\" on line 4 of property set \"fx/smoke.prop\":\n\na = 1 \n\nSize 3",
		failureOf([] { io::PropertyParser p("-- header\na = 1 -- one\n\nSize 3", SET_NAME); }));
}

TEST(PropertyParserTest, Booleans)
{
	// Accepted words ignore case: true, yes, enabled and 1, and false, no, disabled and 0.
	// Anything else, including extra words after a valid one, throws.
	io::PropertyParser p("a = TRUE\nb = Yes\nc = enabled\nd = 1\ne = Disabled\nf = false\ng = 0\nh = NO\n"
						 "i = true story\nj = 2",
		SET_NAME);
	const char* trueKeys[] = {"a", "b", "c", "d"};
	for (const char* key : trueKeys)
		EXPECT_TRUE(p.getBoolean(key)) << key;
	const char* falseKeys[] = {"e", "f", "g", "h"};
	for (const char* key : falseKeys)
		EXPECT_FALSE(p.getBoolean(key)) << key;

	EXPECT_EQ("Failed to parse boolean i from \"fx/smoke.prop\"", failureOf([&] { p.getBoolean("i"); }));
	EXPECT_EQ("Failed to parse boolean j from \"fx/smoke.prop\"", failureOf([&] { p.getBoolean("j"); }));
	EXPECT_EQ("Failed to parse boolean, no key x in \"fx/smoke.prop\"", failureOf([&] { p.getBoolean("x"); }));
}

TEST(PropertyParserTest, Integers)
{
	// Values go through the number reader: "1e3" gives 1000 and a trailing unit is ignored. A
	// fraction or a value outside the int range is "not integer", while ".x" fails to parse.
	io::PropertyParser p("rate = 5\nneg = -7\nexp = 1e3\nunit = 12 px\nhalf = 2.5\nbig = 3000000000\n"
						 "bad = .x\nword = many\nmax = 2147483647\nmin = -2147483648",
		SET_NAME);
	EXPECT_EQ(5, p.getInt("rate"));
	EXPECT_EQ(-7, p.getInt("neg"));
	EXPECT_EQ(1000, p.getInt("exp"));
	EXPECT_EQ(12, p.getInt("unit"));
	EXPECT_EQ(2147483647, p.getInt("max"));
	EXPECT_EQ(-2147483647 - 1, p.getInt("min"));
	// text without a number reads as 0, as the number reader has it
	EXPECT_EQ(0, p.getInt("word"));

	EXPECT_EQ("Failed to parse integer half from \"fx/smoke.prop\" (number is not integer)",
		failureOf([&] { p.getInt("half"); }));
	EXPECT_EQ("Failed to parse integer big from \"fx/smoke.prop\" (number is not integer)",
		failureOf([&] { p.getInt("big"); }));
	EXPECT_EQ("Failed to parse integer bad from \"fx/smoke.prop\"", failureOf([&] { p.getInt("bad"); }));
	// A missing key is reported as a number failure, not an integer failure.
	EXPECT_EQ("Failed to parse number, no key Rate in \"fx/smoke.prop\"", failureOf([&] { p.getInt("Rate"); }));
}

TEST(PropertyParserTest, Floats)
{
	io::PropertyParser p("half = 2.5\nneg = -0.125\nbad = 1ex", SET_NAME);
	EXPECT_FLOAT_EQ(2.5f, p.getFloat("half"));
	EXPECT_FLOAT_EQ(-0.125f, p.getFloat("neg"));
	// "1ex" is refused as a float, whereas getInt accepts "12 px".
	EXPECT_EQ("Failed to parse number bad from \"fx/smoke.prop\"", failureOf([&] { p.getFloat("bad"); }));
	EXPECT_EQ("Failed to parse number, no key none in \"fx/smoke.prop\"", failureOf([&] { p.getFloat("none"); }));
}

TEST(PropertyParserTest, EveryLookupReusesOneBuffer)
{
	// getString returns a pointer into one buffer that every lookup overwrites, including hasKey.
	// The first pointer therefore shows "bb" afterwards, and callers must copy a value before the
	// next lookup.
	io::PropertyParser p("first = aaaa\nsecond = bb\nflag = YES", SET_NAME);
	const char* first = p.getString("first");
	ASSERT_STREQ("aaaa", first);
	EXPECT_TRUE(p.hasKey("second"));
	EXPECT_STREQ("bb", first);

	// getBoolean lower-cases the value in the buffer, not the entry
	EXPECT_TRUE(p.getBoolean("flag"));
	// The stored entry keeps its case even after getBoolean lower-cased the buffer copy.
	EXPECT_STREQ("YES", p.getString("flag"));
}

} // namespace
