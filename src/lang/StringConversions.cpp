// String construction from encoded bytes and UTF-16, and copying a string out in another encoding.
#include "lang/String.h"

#include "lang/UTFConverter.h"

#include <climits>
#include <cstring>

namespace lang
{

namespace
{

typedef unsigned char Byte;

// Room for the longest UTF-8 sequence the converters produce, with margin.
const int DECODE_SCRATCH_BYTES = 32;
// Room for one code point in any supported encoding.
const int ENCODE_SCRATCH_BYTES = 8;
// The longest text a String holds; decoding stops at the last whole code point within it.
const long long MAX_TEXT_BYTES = INT_MAX - 1;
const int UTF16_UNIT_BYTES = 2;

int clampToInt(long long value)
{
	return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Byte count of a zero-terminated UTF-16 text, kept within what an int size can describe.
int utf16ByteCount(const uint16_t* text)
{
	const long long maxUnits = INT_MAX / UTF16_UNIT_BYTES;
	long long units = 0;
	while (units < maxUnits && text[units] != 0)
		++units;
	return static_cast<int>(units * UTF16_UNIT_BYTES);
}

// Re-encodes UTF-8 text with encoder, copying what fits into size bytes of dest; returns the whole length.
long long encodeText(const char* text, int length, Byte* dest, long long size, const Converter& encoder)
{
	UTFConverter utf8(UTFConverter::ENCODING_UTF8);
	const Byte* p = reinterpret_cast<const Byte*>(text);
	const Byte* end = p + length;
	Byte scratch[ENCODE_SCRATCH_BYTES];
	long long total = 0;
	while (p < end)
	{
		int used = 0;
		int code = 0;
		if (!utf8.decode(p, end, &used, &code))
		{
			++p;
			continue;
		}
		p += used;
		int written = 0;
		if (!encoder.encode(scratch, scratch + ENCODE_SCRATCH_BYTES, &written, code))
			continue;
		if (total < size)
		{
			long long room = size - total;
			memcpy(dest + total, scratch, static_cast<size_t>(written < room ? written : room));
		}
		total += written;
	}
	return total;
}

} // namespace

String::String(const void* bytes, int size, const Converter& decoder) :
	String()
{
	if (size <= 0)
		return;

	UTFConverter utf8(UTFConverter::ENCODING_UTF8);
	const Byte* begin = static_cast<const Byte*>(bytes);
	const Byte* end = begin + size;

	// Counting pass, so that the text is allocated once. Undecodable bytes are skipped one at a time.
	Byte scratch[DECODE_SCRATCH_BYTES];
	const Byte* stop = end;
	long long total = 0;
	for (const Byte* p = begin; p < end;)
	{
		int used = 0;
		int code = 0;
		if (!decoder.decode(p, end, &used, &code))
		{
			++p;
			continue;
		}
		int written = 0;
		utf8.encode(scratch, scratch + DECODE_SCRATCH_BYTES, &written, code);
		if (total + written > MAX_TEXT_BYTES)
		{
			stop = p;
			break;
		}
		total += written;
		p += used;
	}
	if (total == 0)
		return;

	setLength(static_cast<int>(total));
	Byte* text = reinterpret_cast<Byte*>(data());
	Byte* textEnd = text + total;
	long long offset = 0;
	for (const Byte* p = begin; p < stop;)
	{
		int used = 0;
		int code = 0;
		if (!decoder.decode(p, end, &used, &code))
		{
			++p;
			continue;
		}
		int written = 0;
		utf8.encode(text + offset, textEnd, &written, code);
		offset += written;
		p += used;
	}
}

String::String(const uint16_t* utf16) :
	String(utf16, utf16ByteCount(utf16), UTFConverter(UTFConverter::ENCODING_UTF16))
{
}

int String::getBytes(void* dest, int size, const Converter& encoder) const
{
	if (m_size == 0)
		return 0;
	return clampToInt(encodeText(data(), m_size, static_cast<Byte*>(dest), size, encoder));
}

int String::getUTF16(uint16_t* dest, int size) const
{
	UTFConverter utf16(UTFConverter::ENCODING_UTF16);
	// The byte room is computed wide so that a large unit count cannot overflow it.
	long long byteSize = static_cast<long long>(size) * UTF16_UNIT_BYTES;
	long long bytes = m_size == 0 ? 0 : encodeText(data(), m_size, reinterpret_cast<Byte*>(dest), byteSize, utf16);
	long long units = bytes / UTF16_UNIT_BYTES;
	if (units >= size)
		units = size - 1;
	dest[units] = 0;
	return static_cast<int>(units);
}

} // lang
