// Strings built from encoded bytes and UTF-16, and copied out in other encodings.
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cstring>
#include <string>
#include <vector>

using lang::String;
using lang::UTFConverter;

namespace
{

typedef std::vector<unsigned char> Bytes;

// Builds the std::string from length bytes rather than stopping at a zero byte, so the exact
// length and any embedded zeros are compared.
std::string bytesOf(const String& s)
{
	return std::string(s.c_str(), size_t(s.length()));
}

String decode(const Bytes& bytes, int encoding)
{
	return String(bytes.data(), int(bytes.size()), UTFConverter(encoding));
}

// Holds one row of the decode table: the input bytes in the given encoding and the UTF-8 bytes the
// String is expected to hold.
struct FromBytesCase
{
	const char* name;
	int encoding;
	Bytes input;
	std::string utf8;
};

// Tests are listed by their case name, not by a dump of the case's bytes.
void PrintTo(const FromBytesCase& c, std::ostream* os) { *os << c.name; }

// Runs the parameterised fixture once per FromBytesCase row of the table below.
class StringFromEncodedBytes : public ::testing::TestWithParam<FromBytesCase>
{
};

TEST_P(StringFromEncodedBytes, KeepsUtf8AndDropsWhatCannotBeDecoded)
{
	const FromBytesCase& c = GetParam();
	String s = decode(c.input, c.encoding);
	EXPECT_EQ(c.utf8, bytesOf(s));
	// The result must stay zero-terminated just past its last byte, even when input bytes were
	// dropped.
	EXPECT_EQ(0, s.c_str()[s.length()]);
}

// Undecodable input is skipped rather than replaced. For example, {0x41, 0x80, 0x42} keeps 0x41
// and 0x42, and a truncated trailing sequence is dropped byte by byte, leaving only 0x41. A UTF-16
// surrogate pair yields one four-byte sequence, and a code point outside UTF-8's range is dropped.
INSTANTIATE_TEST_SUITE_P(Table, StringFromEncodedBytes, ::testing::Values(
	FromBytesCase{"Utf8PassesThrough", UTFConverter::ENCODING_UTF8, {0x41, 0xC3, 0xA9}, "A\xC3\xA9"},
	FromBytesCase{"StrayContinuationDropped", UTFConverter::ENCODING_UTF8, {0x41, 0x80, 0x42}, "AB"},
	FromBytesCase{"LoneLeaderGivesEmpty", UTFConverter::ENCODING_UTF8, {0xC3}, ""},
	FromBytesCase{"TruncatedSequenceDroppedByteByByte", UTFConverter::ENCODING_UTF8, {0x41, 0xE2, 0x82}, "A"},
	FromBytesCase{"AsciiHighBytesBecomeTwoUtf8Bytes", UTFConverter::ENCODING_ASCII, {0x41, 0xE9}, "A\xC3\xA9"},
	FromBytesCase{"Utf16PairBecomesFourBytes", UTFConverter::ENCODING_UTF16_LE, {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE},
		"A\xF0\x9F\x98\x80"},
	FromBytesCase{"Utf16TrailingHighSurrogateDropped", UTFConverter::ENCODING_UTF16_LE, {0x41, 0x00, 0x3D, 0xD8}, "A"},
	FromBytesCase{"Utf16BigEndian", UTFConverter::ENCODING_UTF16_BE, {0x20, 0xAC, 0x00, 0x42}, "\xE2\x82\xAC" "B"},
	FromBytesCase{"Utf32UnencodableDropped", UTFConverter::ENCODING_UTF32_BE,
		{0x00, 0x00, 0x00, 0x41, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42}, "AB"},
	FromBytesCase{"Empty", UTFConverter::ENCODING_UTF8, {}, ""}),
	[](const ::testing::TestParamInfo<FromBytesCase>& info) { return std::string(info.param.name); });

TEST(StringFromEncodedBytes, NonPositiveSizeOrUnknownEncodingGivesEmpty)
{
	const char text[] = "abc";
	// A negative size and an encoding outside the named constants both give an empty string rather
	// than an error.
	EXPECT_EQ(0, String(text, -3, UTFConverter(UTFConverter::ENCODING_UTF8)).length());
	EXPECT_EQ(0, String(text, 3, UTFConverter(9)).length());
}

TEST(StringFromEncodedBytes, LongTextMovesToTheHeapIntact)
{
	// The 300 units give 150 one-byte and 150 two-byte results, 450 UTF-8 bytes in all, far beyond
	// the 15 bytes held in place.
	const int UNITS = 300;
	Bytes utf16;
	std::string expected;
	for (int i = 0; i < UNITS; ++i)
	{
		// Alternating one- and two-byte UTF-8 results make the counting pass matter.
		int cp = i % 2 ? 0x41 + i % 26 : 0xE0 + i % 16;
		// Every code point here is below 0x100, so its UTF-16LE unit is the code point's byte
		// followed by a zero byte.
		utf16.push_back((unsigned char)cp);
		utf16.push_back(0);
		unsigned char buf[4];
		int n = 0;
		// The expected bytes come from the converter's own encoder, so the check covers the String
		// constructor's sizing and decoding against it.
		UTFConverter(UTFConverter::ENCODING_UTF8).encode(buf, buf + 4, &n, cp);
		expected.append((const char*)buf, size_t(n));
	}
	String s = decode(utf16, UTFConverter::ENCODING_UTF16_LE);
	EXPECT_EQ(expected, bytesOf(s));
}

TEST(StringFromUtf16, StopsAtTheFirstZeroUnit)
{
	// Decoding ends at the first zero unit, so the 0x42 after it is not included. The surrogate
	// pair becomes one four-byte sequence.
	const uint16_t text[] = {0x48, 0xD83D, 0xDE00, 0x20AC, 0, 0x42, 0};
	EXPECT_EQ("H\xF0\x9F\x98\x80\xE2\x82\xAC", bytesOf(String(text)));
	const uint16_t empty[] = {0};
	EXPECT_EQ(0, String(empty).length());
}

TEST(StringGetBytes, ReturnsTheWholeLengthAndCopiesWhatFits)
{
	const unsigned char FILL = 0xAA;
	unsigned char dst[16];

	memset(dst, FILL, sizeof(dst));
	// getBytes returns the full encoded length even when the buffer is shorter: 5 for a 3-byte
	// room. It writes only 3 bytes and adds no terminator.
	EXPECT_EQ(5, String("hello").getBytes(dst, 3, UTFConverter(UTFConverter::ENCODING_ASCII)));
	EXPECT_EQ(0, memcmp(dst, "hel", 3));
	EXPECT_EQ(FILL, dst[3]) << "no terminator";

	memset(dst, FILL, sizeof(dst));
	// A code point ASCII cannot represent is skipped, so the result is 0 and nothing is written.
	EXPECT_EQ(0, String("\xC3\xA9").getBytes(dst, 16, UTFConverter(UTFConverter::ENCODING_ASCII)));
	EXPECT_EQ(FILL, dst[0]);

	// A code point that does not fit whole is cut byte-wise at the size.
	memset(dst, FILL, sizeof(dst));
	EXPECT_EQ(3, String("a\xC3\xA9").getBytes(dst, 2, UTFConverter(UTFConverter::ENCODING_UTF8)));
	EXPECT_EQ(0x61, dst[0]);
	EXPECT_EQ(0xC3, dst[1]);
	EXPECT_EQ(FILL, dst[2]);

	memset(dst, FILL, sizeof(dst));
	// UTF-32BE takes four bytes per code point, so two code points give 8 bytes, most significant
	// byte first.
	EXPECT_EQ(8, String("A\xE2\x82\xAC").getBytes(dst, 16, UTFConverter(UTFConverter::ENCODING_UTF32_BE)));
	EXPECT_EQ(Bytes({0, 0, 0, 0x41, 0, 0, 0x20, 0xAC}), Bytes(dst, dst + 8));

	EXPECT_EQ(0, String().getBytes(dst, 16, UTFConverter(UTFConverter::ENCODING_UTF8)));
	// Undecodable bytes of the text are skipped.
	EXPECT_EQ(2, String("a\x80" "b").getBytes(dst, 16, UTFConverter(UTFConverter::ENCODING_ASCII)));
	EXPECT_EQ(0, memcmp(dst, "ab", 2));
}

TEST(StringGetUTF16, TerminatesWithinTheGivenUnits)
{
	uint16_t buf[10];
	String abc("abc");

	// getUTF16 returns the units written without counting the terminator, and always keeps one
	// unit for it. With room 3, that means 2 letters and a zero.
	EXPECT_EQ(3, abc.getUTF16(buf, 10));
	EXPECT_EQ((std::vector<uint16_t>{'a', 'b', 'c', 0}), std::vector<uint16_t>(buf, buf + 4));

	EXPECT_EQ(2, abc.getUTF16(buf, 3));
	EXPECT_EQ((std::vector<uint16_t>{'a', 'b', 0}), std::vector<uint16_t>(buf, buf + 3));

	EXPECT_EQ(0, String().getUTF16(buf, 10));
	EXPECT_EQ(0, buf[0]);

	// A four-byte UTF-8 sequence becomes a surrogate pair, which counts as 2 units.
	EXPECT_EQ(2, String("\xF0\x9F\x98\x80").getUTF16(buf, 10));
	EXPECT_EQ((std::vector<uint16_t>{0xD83D, 0xDE00, 0}), std::vector<uint16_t>(buf, buf + 3));

	// Room for 1 unit holds only the terminator, so the result is 0.
	EXPECT_EQ(0, abc.getUTF16(buf, 1));
	EXPECT_EQ(0, buf[0]);
}

TEST(StringGetUTF16, RoundTripsThroughTheUtf16Constructor)
{
	String text("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80!");
	// length + 1 units always hold the whole text.
	std::vector<uint16_t> units(size_t(text.length()) + 1);
	int n = text.getUTF16(units.data(), int(units.size()));
	// The 11 units break down as 2 letters, 2 two-byte sequences, 2 more ASCII bytes, 1 three-byte
	// sequence, 1 space, 2 units for the four-byte sequence and 1 for the final byte. The 17 bytes
	// plus 1 comfortably cover this.
	EXPECT_EQ(11, n);
	// Comparing with == checks that the bytes survive the trip to UTF-16 and back unchanged.
	EXPECT_TRUE(String(units.data()) == text);
}

} // namespace
