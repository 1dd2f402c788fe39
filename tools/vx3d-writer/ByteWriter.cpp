// Big-endian byte buffer with chunk headers.
#include "ByteWriter.h"

#include <climits>
#include <cstring>

namespace vx3d
{

namespace
{
// Throws a WriteError that names the field and its inclusive range, for example "uint8 value 300
// is outside 0..255"; the comparison is done in long long, so any int argument is compared without
// overflow.
void checkRange(long long value, long long low, long long high, const char* what)
{
	if (value < low || value > high)
		throw WriteError(std::string(what) + " value " + std::to_string(value) + " is outside " +
			std::to_string(low) + ".." + std::to_string(high));
}
} // namespace

void ByteWriter::tag(const char* fourLetters)
{
	if (!fourLetters || std::strlen(fourLetters) != 4)
		throw WriteError("a chunk tag must have exactly four letters");
	bytes(fourLetters, 4);
}

void ByteWriter::int8(int value)
{
	checkRange(value, SCHAR_MIN, SCHAR_MAX, "int8");
	m_data.push_back(static_cast<uint8_t>(value));
}

void ByteWriter::uint8(int value)
{
	checkRange(value, 0, UCHAR_MAX, "uint8");
	m_data.push_back(static_cast<uint8_t>(value));
}

void ByteWriter::int16(int value)
{
	checkRange(value, SHRT_MIN, SHRT_MAX, "int16");
	// Casting to uint16_t wraps a negative value into two's complement, so -2 becomes 0xfffe and
	// is written as the bytes ff fe.
	const uint16_t bits = static_cast<uint16_t>(value);
	m_data.push_back(static_cast<uint8_t>(bits >> 8));
	m_data.push_back(static_cast<uint8_t>(bits));
}

void ByteWriter::uint16(int value)
{
	checkRange(value, 0, USHRT_MAX, "uint16");
	m_data.push_back(static_cast<uint8_t>(value >> 8));
	m_data.push_back(static_cast<uint8_t>(value));
}

// Every int32_t fits in four bytes, so there is no range check; the most significant byte goes
// first, so 258 is written as 00 00 01 02.
void ByteWriter::int32(int32_t value)
{
	const uint32_t bits = static_cast<uint32_t>(value);
	for (int shift = 24; shift >= 0; shift -= 8)
		m_data.push_back(static_cast<uint8_t>(bits >> shift));
}

void ByteWriter::string(const std::string& text)
{
	if (text.size() > static_cast<size_t>(MAX_STRING_BYTES))
		throw WriteError("a string of " + std::to_string(text.size()) + " bytes is longer than " +
			std::to_string(MAX_STRING_BYTES));
	// The size was already checked against MAX_STRING_BYTES, so this int16 cannot throw; an empty
	// string writes only two zero bytes.
	int16(static_cast<int>(text.size()));
	bytes(text.data(), text.size());
}

void ByteWriter::bytes(const void* data, size_t count)
{
	const uint8_t* b = static_cast<const uint8_t*>(data);
	m_data.insert(m_data.end(), b, b + count);
}

size_t ByteWriter::beginChunk(const char* fourLetters)
{
	const size_t mark = m_data.size();
	tag(fourLetters);
	// The zero is a placeholder size, and endChunk later overwrites it at mark + 4.
	int32(0);
	return mark;
}

void ByteWriter::endChunk(size_t mark)
{
	// The payload is everything after the header, including any chunks begun and ended inside this
	// one; for example, mark 10 with the data now 30 bytes long gives 30 - 10 - 8 = 12.
	const size_t payload = m_data.size() - mark - CHUNK_HEADER_BYTES;
	if (payload > static_cast<size_t>(INT32_MAX))
		throw WriteError("a chunk is larger than 2 GB");
	patchInt32(mark + 4, static_cast<int32_t>(payload));
}

void ByteWriter::patchInt32(size_t at, int32_t value)
{
	if (at + 4 > m_data.size())
		throw WriteError("patch position past the end of the data");
	const uint32_t bits = static_cast<uint32_t>(value);
	for (int i = 0; i < 4; ++i)
		m_data[at + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

} // vx3d
