// Decoding and encoding of single code points for the UTF family and plain bytes.
#include "lang/UTFConverter.h"

#include <cstddef>
#include <cstdint>

namespace lang
{

namespace
{

// unsigned char is used throughout so that bytes of 0x80 and up read as 128 to 255, not as
// negative values.
typedef unsigned char Byte;

const int ASCII_MAX = 0x7F;
// These are the exclusive upper bounds of the code points that take one, two, three and four UTF-8
// bytes.
const unsigned UTF8_ONE_BYTE_LIMIT = 0x80;
const unsigned UTF8_TWO_BYTE_LIMIT = 0x800;
const unsigned UTF8_THREE_BYTE_LIMIT = 0x10000;
const unsigned UTF8_FOUR_BYTE_LIMIT = 0x200000;
const unsigned UTF8_CONTINUATION_PAYLOAD = 0x3F;
const unsigned UTF8_CONTINUATION_PREFIX = 0x80;
// A lead byte that announces more than this many continuation bytes is refused.
const int UTF8_MAX_CONTINUATIONS = 3;

// Only a unit in this range starts a pair; a lone low surrogate decodes as its own value.
const unsigned UTF16_HIGH_SURROGATE_FIRST = 0xD800;
const unsigned UTF16_HIGH_SURROGATE_LAST = 0xDBFF;
const unsigned UTF16_BMP_LIMIT = 0x10000;
// 0xD800 * 1024 + 0xDC00 - 0x10000: folds both surrogate offsets and the plane base into one constant.
const int UTF16_PAIR_BIAS = 56613888;
// High unit of a pair is this plus the code point shifted right by 10 (0xD800 - (0x10000 >> 10)).
const unsigned UTF16_HIGH_BASE = 0xD7C0;
const unsigned UTF16_LOW_BASE = 0xDC00;
const unsigned UTF16_LOW_PAYLOAD = 0x3FF;

// Without the compiler's byte-order macro, the platform is taken as little-endian.
bool nativeIsLittleEndian()
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	return false;
#else
	return true;
#endif
}

// Native-order UTF-16 and UTF-32 become the explicit-order code for this platform, so decode and
// encode only ever switch on explicit orders.
int storedEncoding(int encoding)
{
	if (encoding == UTFConverter::ENCODING_UTF16)
		return nativeIsLittleEndian() ? UTFConverter::ENCODING_UTF16_LE : UTFConverter::ENCODING_UTF16_BE;
	if (encoding == UTFConverter::ENCODING_UTF32)
		return nativeIsLittleEndian() ? UTFConverter::ENCODING_UTF32_LE : UTFConverter::ENCODING_UTF32_BE;
	return encoding;
}

unsigned readUnit16(const Byte* p, bool bigEndian)
{
	return bigEndian ? (unsigned(p[0]) << 8 | p[1]) : (unsigned(p[1]) << 8 | p[0]);
}

void writeUnit16(Byte* p, unsigned unit, bool bigEndian)
{
	Byte hi = Byte(unit >> 8);
	Byte lo = Byte(unit);
	p[0] = bigEndian ? hi : lo;
	p[1] = bigEndian ? lo : hi;
}

// On failure bytes is 0 when the input is empty and 1 when the lead byte is bad or the sequence is
// cut short, so a caller can step past that one byte.
bool decodeUTF8(const Byte* p, ptrdiff_t avail, int* bytes, int* code)
{
	if (avail < 1)
	{
		*bytes = 0;
		return false;
	}
	unsigned first = p[0];
	if (first < UTF8_ONE_BYTE_LIMIT)
	{
		*bytes = 1;
		*code = int(first);
		return true;
	}
	// Count the 1 bits after the leading one: that many continuation bytes follow.
	int continuations = 0;
	// Example: lead 0xC3 (11000011) has bit 0x40 set and bit 0x20 clear, so one continuation
	// follows; a lead of 0x80 to 0xBF gives zero, and leads of 0xF8 and up stop the count at four.
	for (unsigned mask = 0x40; (first & mask) != 0 && continuations <= UTF8_MAX_CONTINUATIONS; mask >>= 1)
		++continuations;
	if (continuations == 0 || continuations > UTF8_MAX_CONTINUATIONS || avail < continuations + 1)
	{
		*bytes = 1;
		return false;
	}
	// The lead keeps the bits below its prefix: for 0xC3 then 0xA9, 0xC3 & 0x1F is 3, and 3 << 6 |
	// 0x29 gives 0xE9.
	unsigned value = first & (0x3Fu >> continuations);
	for (int i = 1; i <= continuations; ++i)
		value = value << 6 | (p[i] & UTF8_CONTINUATION_PAYLOAD);
	*bytes = continuations + 1;
	*code = int(value);
	return true;
}

// bytes is 0 with fewer than two bytes left, and 2 when a high surrogate has no room left for its
// partner.
bool decodeUTF16(const Byte* p, ptrdiff_t avail, bool bigEndian, int* bytes, int* code)
{
	if (avail < 2)
	{
		*bytes = 0;
		return false;
	}
	unsigned unit = readUnit16(p, bigEndian);
	// Example: 0xD83D then 0xDE00 gives 55357 * 1024 + 56832 - 56613888 = 128512, which is
	// 0x1F600.
	if (unit >= UTF16_HIGH_SURROGATE_FIRST && unit <= UTF16_HIGH_SURROGATE_LAST)
	{
		if (avail < 4)
		{
			*bytes = 2;
			return false;
		}
		// The partner is taken as it is; a malformed pair still yields some code point.
		unsigned low = readUnit16(p + 2, bigEndian);
		*bytes = 4;
		*code = int(unit * 1024 + low) - UTF16_PAIR_BIAS;
		return true;
	}
	*bytes = 2;
	*code = int(unit);
	return true;
}

bool decodeUTF32(const Byte* p, ptrdiff_t avail, bool bigEndian, int* bytes, int* code)
{
	if (avail < 4)
	{
		*bytes = 0;
		return false;
	}
	// The value is not range-checked, so a word of 0x80000000 or more becomes a negative code.
	uint32_t value = bigEndian
		? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
		: (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
	*bytes = 4;
	*code = int(value);
	return true;
}

// This is the shared failure path of the encoders: nothing has been written and bytes reports 0.
bool fail(int* bytes)
{
	*bytes = 0;
	return false;
}

bool encodeUTF8(Byte* p, ptrdiff_t space, unsigned cp, int* bytes)
{
	int count;
	if (cp < UTF8_ONE_BYTE_LIMIT)
		count = 1;
	else if (cp < UTF8_TWO_BYTE_LIMIT)
		count = 2;
	else if (cp < UTF8_THREE_BYTE_LIMIT)
		count = 3;
	else if (cp < UTF8_FOUR_BYTE_LIMIT)
		count = 4;
	else
		return fail(bytes);
	// Room is checked before any byte is written, so a failed call leaves the output untouched.
	if (space < count)
		return fail(bytes);
	if (count == 1)
	{
		p[0] = Byte(cp);
	}
	else
	{
		// Leading byte: count one bits, a zero, then the top payload bits.
		static const Byte LEAD_PREFIX[5] = {0, 0, 0xC0, 0xE0, 0xF0};
		// Continuation bytes fill from the end with six payload bits each; 0xE9 gives p[1] = 0x80
		// | 0x29 = 0xA9 and leaves 3 in cp, so the lead becomes 0xC0 | 3 = 0xC3.
		for (int i = count - 1; i > 0; --i)
		{
			p[i] = Byte(UTF8_CONTINUATION_PREFIX | (cp & UTF8_CONTINUATION_PAYLOAD));
			cp >>= 6;
		}
		p[0] = Byte(LEAD_PREFIX[count] | cp);
	}
	*bytes = count;
	return true;
}

bool encodeUTF16(Byte* p, ptrdiff_t space, unsigned cp, bool bigEndian, int* bytes)
{
	// Every value below 0x10000, surrogate values included, goes out as a single unit.
	if (cp < UTF16_BMP_LIMIT)
	{
		if (space < 2)
			return fail(bytes);
		writeUnit16(p, cp, bigEndian);
		*bytes = 2;
		return true;
	}
	if (space < 4)
		return fail(bytes);
	// For 0x1F600 the high unit is 0xD7C0 + 0x7D = 0xD83D and the low unit is 0xDC00 + 0x200 =
	// 0xDE00.
	writeUnit16(p, UTF16_HIGH_BASE + (cp >> 10), bigEndian);
	writeUnit16(p + 2, UTF16_LOW_BASE + (cp & UTF16_LOW_PAYLOAD), bigEndian);
	*bytes = 4;
	return true;
}

bool encodeUTF32(Byte* p, ptrdiff_t space, unsigned cp, bool bigEndian, int* bytes)
{
	if (space < 4)
		return fail(bytes);
	for (int i = 0; i < 4; ++i)
	{
		// Byte i takes shifts 24, 16, 8, 0 in big-endian order and 0, 8, 16, 24 in little-endian
		// order.
		int shift = bigEndian ? 24 - 8 * i : 8 * i;
		p[i] = Byte(cp >> shift);
	}
	*bytes = 4;
	return true;
}

} // namespace

UTFConverter::UTFConverter(int encoding) :
	m_encoding(storedEncoding(encoding))
{
}

bool UTFConverter::decode(const void* src, const void* srcEnd, int* bytes, int* code) const
{
	const Byte* p = static_cast<const Byte*>(src);
	// The byte count comes from the pointer difference, so a srcEnd at or before src decodes as
	// empty input.
	ptrdiff_t avail = static_cast<const Byte*>(srcEnd) - p;
	switch (m_encoding)
	{
	// Every byte value passes, so bytes of 0x80 and up decode as codes 128 to 255.
	case ENCODING_ASCII:
		if (avail < 1)
		{
			*bytes = 0;
			return false;
		}
		*bytes = 1;
		*code = p[0];
		return true;
	case ENCODING_UTF8:
		return decodeUTF8(p, avail, bytes, code);
	case ENCODING_UTF16_BE:
	case ENCODING_UTF16_LE:
		return decodeUTF16(p, avail, m_encoding == ENCODING_UTF16_BE, bytes, code);
	case ENCODING_UTF32_BE:
	case ENCODING_UTF32_LE:
		return decodeUTF32(p, avail, m_encoding == ENCODING_UTF32_BE, bytes, code);
	// An encoding code outside the table fails without setting bytes or code.
	default:
		return false;
	}
}

bool UTFConverter::encode(void* dst, void* dstEnd, int* bytes, int code) const
{
	Byte* p = static_cast<Byte*>(dst);
	ptrdiff_t space = static_cast<Byte*>(dstEnd) - p;
	// Compared unsigned so that negative values count as out of every range.
	unsigned cp = unsigned(code);
	switch (m_encoding)
	{
	case ENCODING_ASCII:
		// ASCII output refuses any code above 0x7F rather than writing its low byte.
		if (cp > unsigned(ASCII_MAX) || space < 1)
			return fail(bytes);
		p[0] = Byte(cp);
		*bytes = 1;
		return true;
	case ENCODING_UTF8:
		return encodeUTF8(p, space, cp, bytes);
	case ENCODING_UTF16_BE:
	case ENCODING_UTF16_LE:
		return encodeUTF16(p, space, cp, m_encoding == ENCODING_UTF16_BE, bytes);
	case ENCODING_UTF32_BE:
	case ENCODING_UTF32_LE:
		return encodeUTF32(p, space, cp, m_encoding == ENCODING_UTF32_BE, bytes);
	// As in decode, an unknown encoding fails and leaves bytes unset.
	default:
		return false;
	}
}

} // lang
