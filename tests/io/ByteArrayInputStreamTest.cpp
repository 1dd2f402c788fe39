// Memory input stream: reads, skips and seeks at and beyond the ends, the fill-through-getData road, setData.
#include "io/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using io::ByteArrayInputStream;

namespace
{

// TEN_BYTES leaves out the string's terminating zero, so the streams hold just the ten digits.
const char TEN[] = "0123456789";
const int TEN_BYTES = 10;

TEST(ByteArrayInputStreamTest, EmptyStreamHasNothingAndNamesItself)
{
	ByteArrayInputStream in;
	char buf[4];
	EXPECT_EQ(in.read(buf, 4), 0);
	EXPECT_EQ(in.skip(4), 0);
	EXPECT_EQ(in.available(), 0);
	EXPECT_EQ(in.getData(), nullptr);
	// The class name returned by toString is what DataInputStream's error messages name as the
	// source.
	EXPECT_STREQ(in.toString().c_str(), "ByteArrayInputStream");
}

TEST(ByteArrayInputStreamTest, ReadsUpToTheEndThenNothing)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	char buf[100] = {};
	ASSERT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(std::string(buf, 4), "0123");
	EXPECT_EQ(in.available(), 6);
	// Asking for 100 bytes returns only the 6 that remain.
	ASSERT_EQ(in.read(buf, 100), 6);
	EXPECT_EQ(std::string(buf, 6), "456789");
	EXPECT_EQ(in.read(buf, 100), 0);
	EXPECT_EQ(in.available(), 0);
}

TEST(ByteArrayInputStreamTest, KeepsItsOwnCopyOfTheBytes)
{
	char source[] = "abc";
	ByteArrayInputStream in(source, 3);
	// Changing the source after construction leaves the stream's bytes unchanged, because the
	// stream holds its own copy.
	source[0] = 'x';
	char buf[3];
	ASSERT_EQ(in.read(buf, 3), 3);
	EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(ByteArrayInputStreamTest, SeekOriginsAndPastTheEnd)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	EXPECT_TRUE(in.seek(-2, 2));
	EXPECT_EQ(in.available(), 2);
	// 8 + 5 gives position 13, three past the end, so available reports 10 - 13 = -3.
	EXPECT_TRUE(in.seek(5, 1)); // position 13
	EXPECT_EQ(in.available(), -3);
	char buf[4];
	// Past the end nothing is copied: the negative distance comes back and the position returns to the end.
	EXPECT_EQ(in.read(buf, 4), -3);
	EXPECT_EQ(in.available(), 0);

	EXPECT_TRUE(in.seek(3, 0));
	EXPECT_TRUE(in.seek(100, 7)); // unknown origin: succeeds and moves nothing
	// The unknown origin left the position at 3, so 10 - 3 = 7 bytes remain.
	EXPECT_EQ(in.available(), 7);

	EXPECT_TRUE(in.seek(12, 0));
	// From 12, skip returns the negative distance 10 - 12 = -2, like read, and moves the position
	// back to the end.
	EXPECT_EQ(in.skip(1), -2);
	EXPECT_EQ(in.available(), 0);
}

TEST(ByteArrayInputStreamTest, SkipMovesLikeReadWithoutCopying)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	EXPECT_EQ(in.skip(3), 3);
	// A negative skip returns 0 and does not move: the next read still starts at position 3 and
	// gives "34".
	EXPECT_EQ(in.skip(-5), 0);
	char buf[100];
	EXPECT_EQ(in.read(buf, -1), 0);
	ASSERT_EQ(in.read(buf, 2), 2);
	EXPECT_EQ(std::string(buf, 2), "34");
	EXPECT_EQ(in.skip(100), 5);
	EXPECT_EQ(in.skip(100), 0);
}

TEST(ByteArrayInputStreamTest, PositionBeforeTheStartDeliversNothing)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	char buf[TEN_BYTES];
	memset(buf, '#', sizeof(buf));
	// Positions before the start, down to INT_MIN: for each of them read, skip and available all
	// give 0.
	const int positions[] = {-1, -5, -TEN_BYTES, -TEN_BYTES - 4, INT_MIN};
	for (int pos : positions)
	{
		SCOPED_TRACE(pos);
		EXPECT_TRUE(in.seek(pos, 0));
		EXPECT_EQ(in.read(buf, 4), 0);
		EXPECT_EQ(in.skip(4), 0);
		EXPECT_EQ(in.available(), 0);
	}
	// buf still holds only '#', so no read before the start copied any byte.
	EXPECT_EQ(std::string(buf, TEN_BYTES), "##########");

	// Back inside, the stream reads normally again.
	EXPECT_TRUE(in.seek(-4, 1)); // still before the start
	EXPECT_EQ(in.read(buf, 1), 0);
	EXPECT_TRUE(in.seek(8, 0));
	// From position 8 only two bytes remain, so a request for 4 returns 2.
	ASSERT_EQ(in.read(buf, 4), 2);
	EXPECT_EQ(std::string(buf, 2), "89");
}

TEST(ByteArrayInputStreamTest, FarSeeksClampInsteadOfOverflowing)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	EXPECT_TRUE(in.seek(INT_MAX, 0));
	// Two moves of INT_MAX leave the position far past the end, not wrapped to a negative value,
	// so available stays negative; the read then returns a negative distance and moves the
	// position back to the end.
	EXPECT_TRUE(in.seek(INT_MAX, 1));
	EXPECT_LT(in.available(), 0);
	char buf[4];
	EXPECT_LT(in.read(buf, 4), 0);
	EXPECT_EQ(in.available(), 0);
	EXPECT_TRUE(in.seek(INT_MIN, 1));
	// Two moves of INT_MIN from the end leave the position before the start, where a read gives 0.
	EXPECT_TRUE(in.seek(INT_MIN, 1));
	EXPECT_EQ(in.read(buf, 4), 0);
}

TEST(ByteArrayInputStreamTest, NullDataGivesZeroBytesToFillThroughGetData)
{
	// A null source with length 8 still gets 8 writable zero bytes, reachable through getData.
	ByteArrayInputStream in(nullptr, 8);
	ASSERT_NE(in.getData(), nullptr);
	EXPECT_EQ(in.available(), 8);
	char buf[8];
	ASSERT_EQ(in.read(buf, 8), 8);
	EXPECT_EQ(std::string(buf, 8), std::string(8, '\0'));

	// The rewind is needed because the first read used up all 8 bytes.
	in.seek(0, 0);
	memcpy(in.getData(), "ABCDEFGH", 8);
	ASSERT_EQ(in.read(buf, 8), 8);
	EXPECT_EQ(std::string(buf, 8), "ABCDEFGH");
}

TEST(ByteArrayInputStreamTest, SetDataRewindsAndReplacesTheBytes)
{
	ByteArrayInputStream in(TEN, TEN_BYTES);
	in.skip(3);
	// setData also moves the position from 3 back to 0.
	in.setData("xyz", 3);
	EXPECT_EQ(in.available(), 3);
	char buf[8];
	ASSERT_EQ(in.read(buf, 8), 3);
	EXPECT_EQ(std::string(buf, 3), "xyz");

	// A null source keeps the bytes that stay and zero-fills the new ones.
	in.setData(nullptr, 5);
	EXPECT_EQ(in.available(), 5);
	ASSERT_EQ(in.read(buf, 8), 5);
	EXPECT_EQ(std::string(buf, 5), std::string("xyz\0\0", 5));

	// A length of zero leaves nothing to read.
	in.setData(TEN, 0);
	EXPECT_EQ(in.available(), 0);
	EXPECT_EQ(in.read(buf, 8), 0);
}

} // namespace
