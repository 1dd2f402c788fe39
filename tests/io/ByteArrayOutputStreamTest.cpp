// Memory output stream: growth of its buffer, the bytes collected and its name.
#include "io/ByteArrayOutputStream.h"

#include <gtest/gtest.h>

#include <string>

using io::ByteArrayOutputStream;

namespace
{

// The test reads the stream's buffer fields directly; a requested capacity of 10 is raised to 32.
TEST(ByteArrayOutputStreamTest, InitialCapacityReservesAtLeastThirtyTwoBytes)
{
	ByteArrayOutputStream out(10);
	EXPECT_EQ(out.m_buf->m_cap, 32);
	EXPECT_EQ(out.m_buf->m_size, 0);
	const std::string bytes(33, 'a');
	out.write(bytes.data(), 33);
	// 33 bytes do not fit in 32, and the capacity doubles to 64.
	EXPECT_EQ(out.m_buf->m_cap, 64);
	EXPECT_EQ(out.size(), 33);
}

TEST(ByteArrayOutputStreamTest, GrowsToTheNeedOrDoubleFromNothing)
{
	ByteArrayOutputStream out(0);
	EXPECT_EQ(out.data(), nullptr);
	EXPECT_EQ(out.m_buf->m_cap, 0);
	const std::string forty(40, 'x');
	out.write(forty.data(), 40);
	// From capacity 0 the buffer grows to exactly the 40 bytes needed; one more byte then doubles
	// it to 80. These numbers and the 32 to 64 step all fit the larger of twice the capacity and
	// the size needed.
	EXPECT_EQ(out.m_buf->m_cap, 40);
	out.write("y", 1);
	EXPECT_EQ(out.m_buf->m_cap, 80);
	EXPECT_EQ(std::string(out.data(), out.size()), forty + "y");
}

TEST(ByteArrayOutputStreamTest, AppendsEveryWriteInOrderAndIgnoresEmptyOnes)
{
	ByteArrayOutputStream out;
	out.write("hello", 5);
	out.write(nullptr, 0);
	// A null pointer with length 0 and a negative length both append nothing.
	out.write("!!!", -3);
	out.write(", world", 7);
	EXPECT_EQ(std::string(out.m_buf->m_a, out.m_buf->m_size), "hello, world");
	EXPECT_STREQ(out.toString().c_str(), "ByteArrayInputStream");
}

} // namespace
