// Typed big-endian reader over any input stream.
#include "io/DataInputStream.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/UTFConverter.h"

#include <cstring>

namespace io
{

namespace
{
/** Room for one readString chunk and its terminator. */
const int STRING_SCRATCH_BYTES = 256;

// Builds the value with the first byte as most significant; for example, bytes 12 34 56 78 give
// 0x12345678.
uint32_t bigEndian32(const unsigned char* b)
{
	return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
} // namespace

DataInputStream::DataInputStream(InputStream* in) : FilterInputStream(in) {}

DataInputStream::~DataInputStream() {}

int DataInputStream::read(void* dst, int n) { return FilterInputStream::read(dst, n); }

int DataInputStream::skip(int n) { return FilterInputStream::skip(n); }

bool DataInputStream::seek(int offset, int whence) { return FilterInputStream::seek(offset, whence); }

int DataInputStream::available() { return FilterInputStream::available(); }

lang::String DataInputStream::toString() const { return FilterInputStream::toString(); }

// A negative count from a memory stream read past its end also differs from n, so it throws too.
void DataInputStream::readFully(void* dst, int n)
{
	// One read, no retry: every stream of the engine delivers all it has in one call.
	if (read(dst, n) != n)
		throw IOException(lang::Format("Unexpected end of file in {0}.", toString()));
}

bool DataInputStream::readBoolean()
{
	unsigned char b;
	readFully(&b, 1);
	return b != 0;
}

int DataInputStream::readUnsignedByte()
{
	unsigned char b;
	readFully(&b, 1);
	return b;
}

int DataInputStream::readByte()
{
	signed char b;
	readFully(&b, 1);
	return b;
}

// The 16 bits are cast to short, so bytes FF FE give 0xFFFE, which is -2.
short DataInputStream::readShort()
{
	unsigned char b[2];
	readFully(b, 2);
	return static_cast<short>((b[0] << 8) | b[1]);
}

int DataInputStream::readInt()
{
	unsigned char b[4];
	readFully(b, 4);
	return static_cast<int>(bigEndian32(b));
}

// memcpy moves the integer's bits into the float unchanged, without reading one type through a
// pointer to the other.
float DataInputStream::readFloat()
{
	unsigned char b[4];
	readFully(b, 4);
	const uint32_t bits = bigEndian32(b);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// The first four bytes form the high word and the next four the low word.
int64_t DataInputStream::readLong()
{
	unsigned char b[8];
	readFully(b, 8);
	const uint64_t bits = (uint64_t(bigEndian32(b)) << 32) | bigEndian32(b + 4);
	return static_cast<int64_t>(bits);
}

// Bytes are gathered into chunk and flushed after 249 bytes or at the last byte, which leaves room
// in the 256-byte buffer for the terminator. For example, n 300 flushes 249 bytes and then 51.
// Each flush keeps only the text before that chunk's first zero byte, but later chunks are still
// read and appended. An n of zero or less reads nothing and returns an empty string.
lang::String DataInputStream::readString(int n)
{
	lang::String result;
	char chunk[STRING_SCRATCH_BYTES];
	int used = 0;
	for (int i = 0; i < n; ++i)
	{
		chunk[used++] = static_cast<char>(readByte());
		if (used == STRING_CHUNK_BYTES || i == n - 1)
		{
			// A fixed-size field is padded with zero bytes: keep only the text before the first.
			chunk[used] = 0;
			result.append(chunk, static_cast<int>(strlen(chunk)));
			used = 0;
		}
	}
	return result;
}

// readShort sign-extends, so a prefix above 32767 (for example 0x8000, which becomes -32768) is
// negative here and is rejected.
int DataInputStream::readUTFLength()
{
	const int length = readShort();
	if (length < 0)
		throw IOException(lang::Format("Invalid UTF-8 data in {0}.", toString()));
	return length;
}

// The buffer gets one byte beyond length; the String is built from exactly length bytes, using
// UTF-8 decoding.
lang::String DataInputStream::readUTF()
{
	const int length = readUTFLength();
	if (length == 0)
		return lang::String();
	m_utfBuffer.resize(length + 1, 0);
	readFully(m_utfBuffer.m_a, length);
	const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
	return lang::String(m_utfBuffer.m_a, length, utf8);
}

// length must be smaller than size so the terminator fits: a size of 10 accepts at most 9 bytes,
// and a length of 0 writes only the zero byte.
void DataInputStream::readUTF(char* buf, int size)
{
	const int length = readUTFLength();
	if (length >= size)
		throw IOException(lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", size, toString()));
	readFully(buf, length);
	buf[length] = 0;
}

} // io
