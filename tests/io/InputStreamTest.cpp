// Default skip of the input interface: reads in 256-byte pieces and stops at the end.
#include "io/InputStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

/** A stream of a given length that records the size of every read asked of it. */
class CountingStream : public io::InputStream
{
public:
	explicit CountingStream(int length) : m_left(length) {}

	int read(void*, int n) override
	{
		m_asks.push_back(n);
		const int count = n < m_left ? n : m_left;
		m_left -= count;
		return count;
	}
	bool seek(int, int) override { return false; }
	int available() override { return m_left; }
	lang::String toString() const override { return "counting"; }

	std::vector<int> m_asks;
	int m_left;
};

TEST(InputStreamTest, DefaultSkipReadsInPiecesOfAtMost256Bytes)
{
	CountingStream in(1100);
	EXPECT_EQ(in.skip(1000), 1000);
	EXPECT_EQ(in.m_asks, (std::vector<int>{256, 256, 256, 232}));
	EXPECT_EQ(in.available(), 100);
}

TEST(InputStreamTest, DefaultSkipStopsAtTheEnd)
{
	CountingStream in(300);
	EXPECT_EQ(in.skip(1000), 300);
	EXPECT_EQ(in.available(), 0);
	EXPECT_EQ(in.skip(10), 0);
}

TEST(InputStreamTest, DefaultSkipOfNothingReadsNothing)
{
	CountingStream in(50);
	EXPECT_EQ(in.skip(0), 0);
	EXPECT_EQ(in.skip(-7), 0);
	EXPECT_TRUE(in.m_asks.empty());
}

} // namespace
