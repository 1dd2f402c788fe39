// Byte strings: storage and growth, assignment and appending (also from their own text), queries and copies out.
#include "lang/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

using lang::String;

namespace
{

// Uses the length rather than the terminator, so embedded zeros and exact lengths are compared.
std::string text(const String& s)
{
	return std::string(s.c_str(), s.length());
}

// Builds the text through std::string, so repeated('a', 15) gives exactly 15 bytes.
String repeated(char c, int n)
{
	return String(std::string(n, c).c_str());
}

} // namespace

TEST(StringTest, NewStringIsEmptyInPlace)
{
	String s;
	EXPECT_EQ(0, s.length());
	// 15 bytes fit in the in-place buffer, so a new String needs no heap block.
	EXPECT_EQ(15, s.capacity());
	EXPECT_STREQ("", s.c_str());
}

TEST(StringTest, GrowthMovesToTheHeapAndGrowsByHalf)
{
	String s(repeated('a', 15));
	EXPECT_EQ(15, s.capacity());
	s.assign(repeated('b', 16));
	// 16 bytes exceed the in-place 15, so capacity grows by half: 15 + 7 = 22. Appending 6 reaches
	// exactly 22 with no growth, and one more byte gives 22 + 11 = 33.
	EXPECT_EQ(22, s.capacity());
	s.append(repeated('c', 6));
	EXPECT_EQ(22, s.capacity());
	s.append("d", 1);
	EXPECT_EQ(33, s.capacity());
	EXPECT_EQ(std::string(16, 'b') + std::string(6, 'c') + "d", text(s));

	// A single large request takes exactly what it needs.
	s.append(repeated('e', 100));
	// 23 + 100 = 123 is more than 33 grown by half (49), so the needed 123 becomes the capacity.
	EXPECT_EQ(123, s.capacity());
}

TEST(StringTest, ShorterTextKeepsTheHeapCapacity)
{
	String s(repeated('x', 40));
	const int capacity = s.capacity();
	// Shorter text reuses the heap block, and even an empty assignment does not return to in-place
	// storage.
	s = "hi";
	EXPECT_EQ("hi", text(s));
	EXPECT_EQ(capacity, s.capacity());
	s = String();
	EXPECT_EQ(capacity, s.capacity());
	EXPECT_STREQ("", s.c_str());
}

TEST(StringTest, AssignClipsTheCountToWhatRemains)
{
	// A count of -1, or one running past the end, is cut to the bytes left after begin. A begin
	// equal to the length gives empty text.
	const struct
	{
		int begin;
		int count;
		const char* expected;
	} cases[] = {
		{2, -1, "llo"},
		{1, 100, "ello"},
		{5, -1, ""},
		{0, 0, ""},
		{1, 3, "ell"},
		{0, -1, "hello"},
	};
	const String hello("hello");
	for (const auto& c : cases)
	{
		String s("previous text");
		s.assign(hello, c.begin, c.count);
		EXPECT_EQ(c.expected, text(s)) << "begin " << c.begin << " count " << c.count;
		// Each result must be terminated right after its new length, even though the previous text
		// was longer.
		EXPECT_EQ('\0', s.c_str()[s.length()]);
	}
}

TEST(StringTest, AssigningOwnTextTakesTheTail)
{
	String inPlace("0123456789");
	// The source lies inside the string's own buffer, so the bytes must be moved forward without
	// being corrupted by the overlap.
	inPlace.assign(inPlace.c_str() + 2, 8);
	EXPECT_EQ("23456789", text(inPlace));

	String onHeap("abcdefghijklmnopqrstuvwxyz");
	const int capacity = onHeap.capacity();
	// Taking a tail of its own heap text keeps the block and its capacity.
	onHeap.assign(onHeap, 20, -1);
	EXPECT_EQ("uvwxyz", text(onHeap));
	EXPECT_EQ(capacity, onHeap.capacity());

	String self("same");
	self = self;
	EXPECT_EQ("same", text(self));
}

TEST(StringTest, AppendingToItselfDoubles)
{
	String s("abc");
	// Appending itself must read the 3 source bytes before growth can replace the storage, giving
	// 6 bytes.
	s += s;
	EXPECT_EQ("abcabc", text(s));

	String tail("0123456789abcdef0123");
	s = tail;
	// Appends bytes 16 to the end ("0123") of its own 20-byte text. The resulting 24 bytes are
	// more than the 22 of capacity that assigning 20 bytes leaves, so the append grows while
	// reading from itself.
	s.append(s, 16, -1);
	EXPECT_EQ("0123456789abcdef01230123", text(s));
}

TEST(StringTest, AppendingCharactersFromOwnStorageSurvivesGrowth)
{
	// In place: the growth overwrites the in-place buffer with the heap pointer.
	String inPlace(repeated('p', 15));
	inPlace.append(inPlace.c_str(), inPlace.length());
	EXPECT_EQ(std::string(30, 'p'), text(inPlace));

	// On the heap: the growth releases the block the characters lie in.
	String onHeap("ABCDEFGHIJKLMNOPQRSTUV");
	// 22 bytes need more than 15, and 15 grown by half is exactly 22, so length equals capacity
	// and any append must grow.
	ASSERT_EQ(onHeap.length(), onHeap.capacity());
	onHeap.append(onHeap.c_str() + 4, 10);
	EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVEFGHIJKLMN", text(onHeap));

	// Without growth the bytes are copied as they were.
	String roomy(repeated('r', 40));
	// After shrinking to 3 bytes in a 40-byte block, appending 3 of its own bytes needs no growth.
	roomy = "xyz";
	roomy.append(roomy.c_str(), 3);
	EXPECT_EQ("xyzxyz", text(roomy));
}

TEST(StringTest, AppendingNothingChangesNothing)
{
	String s("keep");
	// A null pointer with count 0, a begin at the end and an empty String must all leave both the
	// text and the in-place capacity of 15 unchanged.
	s.append(nullptr, 0);
	s.append(String("other"), 5, -1);
	s += String();
	EXPECT_EQ("keep", text(s));
	EXPECT_EQ(15, s.capacity());
}

TEST(StringTest, ConcatenationCopiesTheLeftOperand)
{
	const String left("left");
	// operator+ builds a new String, so the left operand keeps its text.
	const String joined = left + String("-right");
	EXPECT_EQ("left-right", text(joined));
	EXPECT_EQ("left", text(left));
	String s("a");
	s += "bc";
	EXPECT_EQ("abc", text(s));
}

TEST(StringTest, CopiesAreIndependent)
{
	String original(repeated('o', 30));
	// Even on the heap, a copy must own a separate block, so changing either one leaves the other
	// as it was.
	String copy(original);
	copy.append("!", 1);
	original.assign("changed", 7);
	EXPECT_EQ(std::string(30, 'o') + "!", text(copy));
	EXPECT_EQ("changed", text(original));
}

TEST(StringTest, MovingTakesTheTextAndLeavesTheSourceEmpty)
{
	String heap(repeated('h', 30));
	// Moving a heap string leaves the source empty, zero-terminated and still usable for
	// assignment.
	String moved(std::move(heap));
	EXPECT_EQ(std::string(30, 'h'), text(moved));
	EXPECT_EQ(0, heap.length());
	EXPECT_STREQ("", heap.c_str());
	heap = "reusable";
	EXPECT_EQ("reusable", text(heap));

	String small("short");
	String target(repeated('t', 50));
	const int capacity = target.capacity();
	// Move-assigning a short text into a heap string keeps the target's own larger block.
	target = std::move(small);
	EXPECT_EQ("short", text(target));
	EXPECT_EQ(capacity, target.capacity());

	String big(repeated('b', 60));
	target = std::move(big);
	EXPECT_EQ(std::string(60, 'b'), text(target));
	EXPECT_EQ(0, big.length());
}

TEST(StringTest, EmbeddedZeroBytesAreText)
{
	const char bytes[] = {'a', '\0', 'b'};
	// The explicit length keeps the zero byte, so the length is 3 and the text is not equal to
	// "a".
	String s(bytes, 3);
	EXPECT_EQ(3, s.length());
	EXPECT_EQ('b', s.charAt(2));
	EXPECT_NE(String("a"), s);
}

TEST(StringTest, IndexOfFindsTheFirstOccurrenceFromTheStart)
{
	// The search begins at start, and a start equal to the length finds nothing. An empty needle
	// returns -1 rather than a match. "aab" in "aaab" is found at 1 after a failed partial match
	// at 0.
	const struct
	{
		const char* text;
		const char* find;
		int start;
		int expected;
	} cases[] = {
		{"abcb", "b", 0, 1},
		{"abcb", "b", 2, 3},
		{"abcb", "b", 4, -1},
		{"abcb", "", 0, -1},
		{"", "b", 0, -1},
		{"abcb", "cb", 0, 2},
		{"abcb", "abcb", 0, 0},
		{"abcb", "abcbx", 0, -1},
		{"aaab", "aab", 0, 1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, String(c.text).indexOf(c.find, c.start)) << c.text << " / " << c.find << " from " << c.start;
}

TEST(StringTest, SubstringTakesBeginToEnd)
{
	const String s("path/name.ext");
	// substring(begin, end) takes end minus begin bytes: 9 - 5 = 4 gives "name", and equal bounds
	// give empty text.
	EXPECT_EQ("name", text(s.substring(5, 9)));
	EXPECT_EQ("", text(s.substring(4, 4)));
	EXPECT_EQ("ext", text(s.substring(10, 13)));
}

TEST(StringTest, UpperCasingChangesOnlyAsciiLetters)
{
	const String s("abc XYZ 09 \xc3\xa9 z{");
	// Only a to z change. The two bytes at 128 or above and the '{' right after 'z' are kept.
	EXPECT_EQ("ABC XYZ 09 \xc3\xa9 Z{", text(s.toUpperCase()));
	EXPECT_EQ("", text(String().toUpperCase()));
	// A 20-byte text also checks upper-casing of a heap-stored string.
	EXPECT_EQ(std::string(20, 'Q'), text(repeated('q', 20).toUpperCase()));
}

TEST(StringTest, TrimRemovesAsciiWhiteSpaceAtBothEnds)
{
	// Space, tab, newline, vertical tab, form feed and carriage return count as white space at
	// either end, while inner spaces stay.
	const struct
	{
		const char* text;
		const char* expected;
	} cases[] = {
		{" \tx y \n", "x y"},
		{"   ", ""},
		{"", ""},
		{"\v\f\rword\r", "word"},
		{"inner  space", "inner  space"},
		// A byte of 128 or more is text, not space.
		{"\xa0x\xa0", "\xa0x\xa0"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, text(String(c.text).trim())) << '"' << c.text << '"';
}

TEST(StringTest, GetBytesCopiesACStringCutToFit)
{
	const struct
	{
		const char* text;
		int size;
		const char* expected;
	} cases[] = {
		{"hello", 4, "hel"},
		{"hello", 10, "hello"},
		{"hello", 6, "hello"},
		{"hello", 1, ""},
		{"", 5, ""},
	};
	for (const auto& c : cases)
	{
		char buf[16];
		memset(buf, '#', sizeof buf);
		// At most size bytes are written, terminator included. Size 4 gives 3 letters and a zero,
		// size 6 fits all 5 and a zero, and buf[size] must keep its '#'.
		String(c.text).getBytes(buf, c.size);
		EXPECT_STREQ(c.expected, buf) << c.text << " into " << c.size;
		EXPECT_EQ('#', buf[c.size]) << "wrote past the size";
	}
}

TEST(StringTest, GetBytesWithNoRoomWritesNothing)
{
	for (int size : {0, -1, -100})
	{
		char buf[4] = {'#', '#', '#', '#'};
		// Non-positive sizes must write nothing at all, not even a terminator. Writing at buf + 2
		// lets the check catch stray writes on either side.
		String("hello").getBytes(buf + 2, size);
		EXPECT_EQ(0, memcmp(buf, "####", 4)) << "size " << size;
	}
}

TEST(StringTest, GetCharsCopiesARangeWithoutTerminator)
{
	char buf[8];
	memset(buf, '#', sizeof buf);
	// Copies bytes from begin up to end, with no terminator: 1 to 4 gives 3 bytes. The equal and
	// reversed ranges after it must write nothing.
	String("abcdef").getChars(1, 4, buf);
	EXPECT_EQ(0, memcmp(buf, "bcd#", 4));
	String("abcdef").getChars(4, 4, buf);
	String("abcdef").getChars(5, 2, buf);
	EXPECT_EQ(0, memcmp(buf, "bcd#", 4));
}

TEST(StringTest, EqualityAndOrderCompareBytes)
{
	EXPECT_TRUE(String("abc") == String("abc"));
	EXPECT_TRUE(String("abc") == "abc");
	EXPECT_FALSE(String("abc") == String("ab"));
	EXPECT_TRUE(String("abc") != "abd");
	EXPECT_FALSE(String("ab") == "abc");

	// operator< compares byte by byte, and a proper prefix sorts before the longer text.
	const struct
	{
		const char* a;
		const char* b;
		bool less;
	} cases[] = {
		{"ab", "abc", true},
		{"abc", "ab", false},
		{"b", "abc", false},
		{"abc", "b", true},
		{"abc", "abc", false},
		{"", "a", true},
		{"a", "", false},
		// Bytes compare as unsigned: a UTF-8 lead byte sorts after ASCII.
		{"z", "\xc3\xa9", true},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.less, String(c.a) < String(c.b)) << '"' << c.a << "\" < \"" << c.b << '"';
}
