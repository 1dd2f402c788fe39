// Typed big-endian reads: values, strings, chunked fixed-size text, and the end-of-data and bad-length failures.
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

using io::ByteArrayInputStream;
using io::DataInputStream;
using testsupport::messageOf;

namespace
{

/** A memory stream over the given bytes and a typed reader over it. */
struct Reader
{
	// mem is declared before in, so it is constructed first and in wraps an existing stream; mem
	// copies the bytes, so the caller's string need not outlive the Reader.
	explicit Reader(const std::string& bytes) : mem(bytes.data(), static_cast<int>(bytes.size())), in(&mem) {}
	ByteArrayInputStream mem;
	DataInputStream in;
};

TEST(DataInputStreamTest, ReadsIntegersMostSignificantByteFirst)
{
	// Layout: a 4-byte int, the short FF FE (-2), 02 (a nonzero boolean, true), FF as a signed
	// byte (-1), FF as an unsigned byte (255) and 00 (false).
	Reader r(std::string("\x12\x34\x56\x78" "\xFF\xFE" "\x02" "\xFF" "\xFF" "\x00", 10));
	EXPECT_EQ(r.in.readInt(), 0x12345678);
	EXPECT_EQ(r.in.readShort(), -2);
	EXPECT_TRUE(r.in.readBoolean());
	EXPECT_EQ(r.in.readByte(), -1);
	EXPECT_EQ(r.in.readUnsignedByte(), 255);
	EXPECT_FALSE(r.in.readBoolean());
	EXPECT_EQ(r.in.available(), 0);
}

TEST(DataInputStreamTest, ReadsWideValuesAndTheirSigns)
{
	Reader r(std::string("\xFF\xFF\xFF\xFE" "\x3F\x80\x00\x00" "\xC0\x49\x0F\xDB"
						 "\x01\x02\x03\x04\x05\x06\x07\x08" "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFD" "\x80\x00", 30));
	EXPECT_EQ(r.in.readInt(), -2);
	// 3F800000 is the IEEE 754 float 1.0; FF...FD as a long is -3, and 80 00 as a short is -32768.
	EXPECT_EQ(r.in.readFloat(), 1.0f);
	EXPECT_FLOAT_EQ(r.in.readFloat(), -3.14159274f);
	EXPECT_EQ(r.in.readLong(), 0x0102030405060708LL);
	EXPECT_EQ(r.in.readLong(), -3);
	EXPECT_EQ(r.in.readShort(), -32768);
}

TEST(DataInputStreamTest, ShortDataThrowsAndConsumesWhatWasThere)
{
	Reader r(std::string("\x01\x02\x03", 3));
	try
	{
		// Only 3 of the 4 bytes an int needs are present; the message names the wrapped stream
		// through its toString.
		r.in.readInt();
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Unexpected end of file in ByteArrayInputStream.");
	}
	// The three bytes that were there are used up, so the next read fails too.
	EXPECT_EQ(r.in.available(), 0);
	EXPECT_THROW(r.in.readByte(), io::IOException);
}

TEST(DataInputStreamTest, ReadsLengthPrefixedUtf8)
{
	// Layout: "hello" with length 5, an empty text with length 0, four bytes "a\x80b\xC3" that
	// keep only "ab", and C3 A9, a complete two-byte UTF-8 sequence that is kept.
	Reader r(std::string("\x00\x05hello" "\x00\x00" "\x00\x04" "a\x80" "b\xC3" "\x00\x02\xC3\xA9", 19));
	EXPECT_STREQ(r.in.readUTF().c_str(), "hello");
	const int before = r.in.available();
	EXPECT_EQ(r.in.readUTF().length(), 0);
	// The empty text uses up only its 2-byte length.
	EXPECT_EQ(r.in.available(), before - 2);
	// Bytes that are not UTF-8 are dropped one at a time, without an error.
	EXPECT_STREQ(r.in.readUTF().c_str(), "ab");
	EXPECT_STREQ(r.in.readUTF().c_str(), "\xC3\xA9");
}

TEST(DataInputStreamTest, ReadsTheLongestUtf8Text)
{
	const std::string text(32767, 'q');
	// 7F FF is 32767, the largest positive value of the signed 16-bit length.
	Reader r(std::string("\x7F\xFF", 2) + text);
	const lang::String got = r.in.readUTF();
	EXPECT_EQ(got.length(), 32767);
	EXPECT_EQ(std::string(got.c_str()), text);
}

TEST(DataInputStreamTest, NegativeUtf8LengthIsInvalid)
{
	// 80 00 is negative as a signed 16-bit length; the 2-byte length is consumed before the throw,
	// so "zz" remains.
	Reader r(std::string("\x80\x00zz", 4));
	try
	{
		r.in.readUTF();
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Invalid UTF-8 data in ByteArrayInputStream.");
	}
	EXPECT_EQ(r.in.available(), 2);
}

TEST(DataInputStreamTest, Utf8IntoABufferNeedsRoomForTheTerminator)
{
	const std::string bytes("\x00\x05" "abcde", 7);
	{
		Reader r(bytes);
		char buf[5] = {'#', '#', '#', '#', '#'};
		try
		{
			// Five text bytes need six bytes with the terminator; the throw leaves buf untouched
			// and the five text bytes unread.
			r.in.readUTF(buf, 5);
			FAIL() << "no exception";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(messageOf(e), "Too small buffer (5) for UTF-8 data in ByteArrayInputStream.");
		}
		EXPECT_EQ(std::string(buf, 5), "#####");
		EXPECT_EQ(r.in.available(), 5);
	}
	{
		Reader r(bytes);
		char buf[6];
		r.in.readUTF(buf, 6);
		EXPECT_STREQ(buf, "abcde");
	}
	{
		// FF 00 is negative as a signed 16-bit length, and no text bytes follow it.
		Reader r(std::string("\xFF\x00", 2));
		char buf[6];
		EXPECT_THROW(r.in.readUTF(buf, 6), io::IOException);
	}
}

TEST(DataInputStreamTest, FixedSizeTextEndsAtTheZeroOfEachChunk)
{
	{
		// The text stops at the first zero, but all 8 bytes are consumed.
		Reader r(std::string("AB\0C\0\0\0\0", 8));
		EXPECT_STREQ(r.in.readString(8).c_str(), "AB");
		EXPECT_EQ(r.in.available(), 0);
	}
	{
		Reader r("xyz");
		EXPECT_EQ(r.in.readString(0).length(), 0);
		// A zero or negative size returns empty text and reads nothing.
		EXPECT_EQ(r.in.readString(-3).length(), 0);
		EXPECT_EQ(r.in.available(), 3);
	}
	{
		// 300 bytes with no zero span two chunks that are joined whole.
		Reader r(std::string(300, 'x'));
		EXPECT_EQ(std::string(r.in.readString(300).c_str()), std::string(300, 'x'));
	}
	{
		// Each chunk of 249 bytes is cut at its own first zero; the chunk after it starts afresh.
		const std::string first(249, 'a');
		// Trace of 502 bytes: the first chunk of 249 'a' has no zero and is kept whole; the second
		// 249 are "b", a zero, "c" and 246 'd', kept only as "b"; the last 4 'd' are kept, and "e"
		// is left unread.
		Reader r(first + std::string("b\0c", 3) + std::string(250, 'd') + std::string("e", 1));
		EXPECT_EQ(std::string(r.in.readString(249 + 3 + 250).c_str()), first + "b" + std::string(4, 'd'));
		EXPECT_EQ(r.in.available(), 1);
	}
	{
		Reader r("ab");
		// Asking for 3 bytes when only 2 are there throws.
		EXPECT_THROW(r.in.readString(3), io::IOException);
	}
}

TEST(DataInputStreamTest, StreamOperationsAreTheWrappedStreams)
{
	Reader r("0123456789");
	// Through the DataInput reference, skip, read and readFully reach the wrapped memory stream,
	// whose position and available agree with the reader's.
	io::DataInput& typed = r.in;
	EXPECT_EQ(typed.skip(2), 2);
	char buf[3];
	EXPECT_EQ(typed.read(buf, 3), 3);
	EXPECT_EQ(std::string(buf, 3), "234");
	// Two bytes back from the end is position 8, so readFully gets "89".
	EXPECT_TRUE(r.in.seek(-2, 2));
	EXPECT_EQ(r.in.available(), 2);
	EXPECT_EQ(r.mem.available(), 2);
	EXPECT_STREQ(r.in.toString().c_str(), "ByteArrayInputStream");
	typed.readFully(buf, 2);
	EXPECT_EQ(std::string(buf, 2), "89");
}

} // namespace
