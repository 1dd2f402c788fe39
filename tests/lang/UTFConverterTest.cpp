// Single code points through every encoding: decoding, encoding, failures and stored codes.
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cstring>
#include <vector>

using lang::UTFConverter;

namespace
{

// Holds both the input bytes of a decode case and the expected output bytes of an encode case.
typedef std::vector<unsigned char> Bytes;

// A sentinel stored in the output variables before each call, so a test can tell whether the call
// wrote them.
const int UNTOUCHED = 0x5A5A5A5A;

// One decode scenario: the encoding code, the input bytes, and the expected result, byte count and
// code point.
struct DecodeCase
{
	const char* name;
	int encoding;
	Bytes input;
	bool ok;
	// On success, the length of the sequence read; on failure, the number of bytes the caller
	// should skip (0 when nothing is there to skip).
	int bytes;
	int code; // checked only when ok
};

// Tests are listed by their case name, not by a dump of the case's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture that exists only to carry DecodeCase as the test parameter.
class UTFConverterDecode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(UTFConverterDecode, ReadsOneCodePointOrReportsBytesToSkip)
{
	const DecodeCase& c = GetParam();
	UTFConverter conv(c.encoding);
	int bytes = UNTOUCHED;
	int code = UNTOUCHED;
	const unsigned char* begin = c.input.data();
	// The end pointer bounds the read, so truncated cases check that decode never reads past the
	// end of the input.
	bool ok = conv.decode(begin, begin + c.input.size(), &bytes, &code);
	EXPECT_EQ(c.ok, ok);
	EXPECT_EQ(c.bytes, bytes);
	if (c.ok)
		EXPECT_EQ(c.code, code);
}

// Notable rows: ASCII decodes 0xE9 even though ASCII encoding rejects it. UTF-8 only checks the
// prefix of the lead byte, so {0xC3, 0x41} gives (0x03 << 6) | 0x01 = 0xC1. Malformed UTF-8
// reports one byte to skip, and empty input reports 0. A UTF-16 high surrogate followed by a lone
// byte fails after 2 bytes. UTF-32 bytes FF FF FF FF come back as -1.
INSTANTIATE_TEST_SUITE_P(Table, UTFConverterDecode, ::testing::Values(
	DecodeCase{"AsciiHighBytePassesThrough", UTFConverter::ENCODING_ASCII, {0xE9}, true, 1, 0xE9},
	DecodeCase{"AsciiEmpty", UTFConverter::ENCODING_ASCII, {}, false, 0, 0},
	DecodeCase{"Utf8OneByte", UTFConverter::ENCODING_UTF8, {0x41, 0xC3}, true, 1, 0x41},
	DecodeCase{"Utf8TwoBytes", UTFConverter::ENCODING_UTF8, {0xC3, 0xA9}, true, 2, 0xE9},
	DecodeCase{"Utf8ThreeBytes", UTFConverter::ENCODING_UTF8, {0xE2, 0x82, 0xAC}, true, 3, 0x20AC},
	DecodeCase{"Utf8FourBytes", UTFConverter::ENCODING_UTF8, {0xF0, 0x9F, 0x98, 0x80}, true, 4, 0x1F600},
	DecodeCase{"Utf8StrayContinuation", UTFConverter::ENCODING_UTF8, {0x80, 0x41}, false, 1, 0},
	DecodeCase{"Utf8FiveByteLeader", UTFConverter::ENCODING_UTF8, {0xF8, 0x88, 0x80, 0x80, 0x80}, false, 1, 0},
	DecodeCase{"Utf8AllOnesLeader", UTFConverter::ENCODING_UTF8, {0xFF, 0x80, 0x80, 0x80, 0x80}, false, 1, 0},
	DecodeCase{"Utf8Truncated", UTFConverter::ENCODING_UTF8, {0xE2, 0x82}, false, 1, 0},
	DecodeCase{"Utf8Empty", UTFConverter::ENCODING_UTF8, {}, false, 0, 0},
	DecodeCase{"Utf8OverlongAccepted", UTFConverter::ENCODING_UTF8, {0xC0, 0x80}, true, 2, 0},
	DecodeCase{"Utf8ContinuationPrefixNotChecked", UTFConverter::ENCODING_UTF8, {0xC3, 0x41}, true, 2, 0xC1},
	DecodeCase{"Utf8SurrogateAccepted", UTFConverter::ENCODING_UTF8, {0xED, 0xA0, 0x80}, true, 3, 0xD800},
	DecodeCase{"Utf16LeUnit", UTFConverter::ENCODING_UTF16_LE, {0xE9, 0x00}, true, 2, 0xE9},
	DecodeCase{"Utf16BeUnit", UTFConverter::ENCODING_UTF16_BE, {0x20, 0xAC}, true, 2, 0x20AC},
	DecodeCase{"Utf16LePair", UTFConverter::ENCODING_UTF16_LE, {0x3D, 0xD8, 0x00, 0xDE}, true, 4, 0x1F600},
	DecodeCase{"Utf16BePair", UTFConverter::ENCODING_UTF16_BE, {0xD8, 0x3D, 0xDE, 0x00}, true, 4, 0x1F600},
	DecodeCase{"Utf16NativeIsLittleEndian", UTFConverter::ENCODING_UTF16, {0x3D, 0xD8, 0x00, 0xDE}, true, 4, 0x1F600},
	DecodeCase{"Utf16HighSurrogateAtEnd", UTFConverter::ENCODING_UTF16_LE, {0x3D, 0xD8, 0x41}, false, 2, 0},
	DecodeCase{"Utf16LoneLowSurrogate", UTFConverter::ENCODING_UTF16_LE, {0x00, 0xDC}, true, 2, 0xDC00},
	DecodeCase{"Utf16OddByte", UTFConverter::ENCODING_UTF16_LE, {0x41}, false, 0, 0},
	DecodeCase{"Utf32Le", UTFConverter::ENCODING_UTF32_LE, {0x00, 0xF6, 0x01, 0x00}, true, 4, 0x1F600},
	DecodeCase{"Utf32Be", UTFConverter::ENCODING_UTF32_BE, {0x00, 0x01, 0xF6, 0x00}, true, 4, 0x1F600},
	DecodeCase{"Utf32NativeIsLittleEndian", UTFConverter::ENCODING_UTF32, {0x41, 0x00, 0x00, 0x00}, true, 4, 0x41},
	DecodeCase{"Utf32NoRangeCheck", UTFConverter::ENCODING_UTF32_BE, {0xFF, 0xFF, 0xFF, 0xFF}, true, 4, -1},
	DecodeCase{"Utf32Short", UTFConverter::ENCODING_UTF32_LE, {0x41, 0x00, 0x00}, false, 0, 0}),
	[](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// One encode scenario: the encoding code, the code point, the writable space, and the expected
// result and bytes.
struct EncodeCase
{
	const char* name;
	int encoding;
	int code;
	// How many bytes after dst the encoder may write. This is at most 8, the size of the buffer.
	int space;
	bool ok;
	Bytes output; // empty when the call must fail
};

// Tests are listed by their case name, not by a dump of the case's bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture that exists only to carry EncodeCase as the test parameter.
class UTFConverterEncode : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(UTFConverterEncode, WritesOneCodePointOrNothing)
{
	const EncodeCase& c = GetParam();
	UTFConverter conv(c.encoding);
	// A fill pattern that encode is never expected to write, so any changed byte shows a stray
	// write.
	const unsigned char FILL = 0xAA;
	unsigned char dst[8];
	memset(dst, FILL, sizeof(dst));
	int bytes = UNTOUCHED;
	// Passing dst + c.space as the end limits the encoder to the first c.space bytes of the 8-byte
	// buffer.
	bool ok = conv.encode(dst, dst + c.space, &bytes, c.code);
	EXPECT_EQ(c.ok, ok);
	// On failure the expected count is 0, because failing cases list no output bytes.
	EXPECT_EQ(int(c.output.size()), bytes);
	EXPECT_EQ(c.output, Bytes(dst, dst + c.output.size()));
	// Nothing beyond the sequence (and nothing at all on failure) is written.
	for (size_t i = c.output.size(); i < sizeof(dst); ++i)
		EXPECT_EQ(FILL, dst[i]) << "byte " << i;
}

// Pair arithmetic for 0x1F600: subtract 0x10000 to get 0xF600. The high unit is 0xD800 + (0xF600
// >> 10) = 0xD83D, and the low unit is 0xDC00 + (0xF600 & 0x3FF) = 0xDE00. For 0x110000 the same
// steps give 0xDC00 for both units, with no error. UTF-8 accepts values up to 0x1FFFFF, using lead
// byte 0xF7.
INSTANTIATE_TEST_SUITE_P(Table, UTFConverterEncode, ::testing::Values(
	EncodeCase{"AsciiLetter", UTFConverter::ENCODING_ASCII, 0x41, 8, true, {0x41}},
	EncodeCase{"AsciiRejectsAbove127", UTFConverter::ENCODING_ASCII, 0x80, 8, false, {}},
	EncodeCase{"AsciiNoSpace", UTFConverter::ENCODING_ASCII, 0x41, 0, false, {}},
	EncodeCase{"Utf8OneByteLimit", UTFConverter::ENCODING_UTF8, 0x7F, 8, true, {0x7F}},
	EncodeCase{"Utf8TwoBytes", UTFConverter::ENCODING_UTF8, 0x80, 8, true, {0xC2, 0x80}},
	EncodeCase{"Utf8TwoByteLimit", UTFConverter::ENCODING_UTF8, 0x7FF, 8, true, {0xDF, 0xBF}},
	EncodeCase{"Utf8ThreeBytes", UTFConverter::ENCODING_UTF8, 0x800, 8, true, {0xE0, 0xA0, 0x80}},
	EncodeCase{"Utf8ThreeByteLimit", UTFConverter::ENCODING_UTF8, 0xFFFF, 8, true, {0xEF, 0xBF, 0xBF}},
	EncodeCase{"Utf8FourBytes", UTFConverter::ENCODING_UTF8, 0x1F600, 8, true, {0xF0, 0x9F, 0x98, 0x80}},
	EncodeCase{"Utf8FourByteLimit", UTFConverter::ENCODING_UTF8, 0x1FFFFF, 8, true, {0xF7, 0xBF, 0xBF, 0xBF}},
	EncodeCase{"Utf8RejectsTooLarge", UTFConverter::ENCODING_UTF8, 0x200000, 8, false, {}},
	EncodeCase{"Utf8RejectsNegative", UTFConverter::ENCODING_UTF8, -1, 8, false, {}},
	EncodeCase{"Utf8SpaceTooSmall", UTFConverter::ENCODING_UTF8, 0x20AC, 2, false, {}},
	EncodeCase{"Utf16LeUnit", UTFConverter::ENCODING_UTF16_LE, 0xE9, 8, true, {0xE9, 0x00}},
	EncodeCase{"Utf16BeUnit", UTFConverter::ENCODING_UTF16_BE, 0xE9, 8, true, {0x00, 0xE9}},
	EncodeCase{"Utf16LePair", UTFConverter::ENCODING_UTF16_LE, 0x1F600, 8, true, {0x3D, 0xD8, 0x00, 0xDE}},
	EncodeCase{"Utf16BePair", UTFConverter::ENCODING_UTF16_BE, 0x1F600, 8, true, {0xD8, 0x3D, 0xDE, 0x00}},
	EncodeCase{"Utf16AboveUnicodeNotRejected", UTFConverter::ENCODING_UTF16_LE, 0x110000, 8, true, {0x00, 0xDC, 0x00, 0xDC}},
	EncodeCase{"Utf16PairNeedsFourBytes", UTFConverter::ENCODING_UTF16_LE, 0x1F600, 3, false, {}},
	EncodeCase{"Utf16UnitNeedsTwoBytes", UTFConverter::ENCODING_UTF16_BE, 0x41, 1, false, {}},
	EncodeCase{"Utf32Be", UTFConverter::ENCODING_UTF32_BE, 0x1F600, 8, true, {0x00, 0x01, 0xF6, 0x00}},
	EncodeCase{"Utf32Le", UTFConverter::ENCODING_UTF32_LE, 0x1F600, 8, true, {0x00, 0xF6, 0x01, 0x00}},
	EncodeCase{"Utf32NeedsFourBytes", UTFConverter::ENCODING_UTF32_LE, 0x41, 3, false, {}}),
	[](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// The native-order codes ENCODING_UTF16 and ENCODING_UTF32 are normalised to their little-endian
// codes at construction. Other codes, including the unknown 9, are stored as given.
TEST(UTFConverter, NativeOrderCodesAreStoredAsLittleEndian)
{
	EXPECT_EQ(UTFConverter::ENCODING_UTF16_LE, UTFConverter(UTFConverter::ENCODING_UTF16).encoding());
	EXPECT_EQ(UTFConverter::ENCODING_UTF32_LE, UTFConverter(UTFConverter::ENCODING_UTF32).encoding());
	EXPECT_EQ(UTFConverter::ENCODING_UTF8, UTFConverter(UTFConverter::ENCODING_UTF8).encoding());
	EXPECT_EQ(9, UTFConverter(9).encoding());
}

// Unlike a failure in a known encoding, which sets the byte count to 0, an unknown code writes
// neither the count nor the code point nor the buffer.
TEST(UTFConverter, UnknownCodeFailsEveryCallAndSetsNothing)
{
	for (int encoding : {0, 9, -1})
	{
		UTFConverter conv(encoding);
		unsigned char data[4] = {0x41, 0x42, 0x43, 0x44};
		int bytes = UNTOUCHED;
		int code = UNTOUCHED;
		EXPECT_FALSE(conv.decode(data, data + 4, &bytes, &code)) << encoding;
		EXPECT_EQ(UNTOUCHED, bytes);
		EXPECT_EQ(UNTOUCHED, code);
		EXPECT_FALSE(conv.encode(data, data + 4, &bytes, 0x41)) << encoding;
		EXPECT_EQ(UNTOUCHED, bytes);
		EXPECT_EQ(0x41, data[0]);
	}
}

// Encodes each sampled code point and decodes it again. The decoder must consume exactly the bytes
// written and return the same value.
TEST(UTFConverter, EveryEncodingRoundTripsItsRange)
{
	struct Range
	{
		int encoding;
		int last;
	};
	// UTF-8 is tested up to 0x1FFFFF, the largest value the encoder accepts, while UTF-16 and
	// UTF-32 stop at 0x10FFFF.
	const Range ranges[] = {
		{UTFConverter::ENCODING_ASCII, 0x7F},
		{UTFConverter::ENCODING_UTF8, 0x1FFFFF},
		{UTFConverter::ENCODING_UTF16_LE, 0x10FFFF},
		{UTFConverter::ENCODING_UTF16_BE, 0x10FFFF},
		{UTFConverter::ENCODING_UTF32_LE, 0x10FFFF},
		{UTFConverter::ENCODING_UTF32_BE, 0x10FFFF},
	};
	const int STEP = 97; // a prime stride visits every byte pattern without testing each value
	for (const Range& r : ranges)
	{
		UTFConverter conv(r.encoding);
		// Below 0x800 every value is visited, which covers all one- and two-byte UTF-8 sequences.
		// Above that, only every 97th value is tested.
		for (int cp = 0; cp <= r.last; cp += (cp < 0x800 ? 1 : STEP))
		{
			// A lone surrogate does not survive UTF-16: a high one always starts a pair.
			bool isUtf16 = r.encoding == UTFConverter::ENCODING_UTF16_LE || r.encoding == UTFConverter::ENCODING_UTF16_BE;
			if (isUtf16 && cp >= 0xD800 && cp <= 0xDFFF)
				continue;
			unsigned char buf[8];
			int written = 0;
			// ASSERT stops at the first failing value, so a broken encoding produces one report
			// instead of thousands.
			ASSERT_TRUE(conv.encode(buf, buf + sizeof(buf), &written, cp)) << r.encoding << " " << cp;
			int used = 0;
			// -1 is outside every tested range, so a decode that leaves back untouched cannot pass
			// the comparison.
			int back = -1;
			ASSERT_TRUE(conv.decode(buf, buf + written, &used, &back)) << r.encoding << " " << cp;
			ASSERT_EQ(written, used);
			ASSERT_EQ(cp, back) << r.encoding;
		}
	}
}

} // namespace
