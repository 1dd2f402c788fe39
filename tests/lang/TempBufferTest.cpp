// Temporary buffers: stack discipline of the pool, out-of-order release, and heap blocks for overflow.
#include "lang/TempBuffer.h"
#include "lang/TempBufferPool.h"
#include "lang/Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using lang::TempBuffer;
using lang::TempBufferPool;

namespace
{

// Every test starts without a pool, so creation and addresses are predictable; the process's own
// pool (if any) is put back afterwards.
class TempBufferTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Saves the process's pool and clears the global, so each test creates its own pool on its
		// first buffer.
		m_saved = lang::globals.m_tempBufferPool;
		lang::globals.m_tempBufferPool = nullptr;
	}

	void TearDown() override
	{
		// Deletes only the pool the test created, then restores the saved one.
		delete lang::globals.m_tempBufferPool;
		lang::globals.m_tempBufferPool = m_saved;
	}

	static TempBufferPool* pool() { return lang::globals.m_tempBufferPool; }

private:
	TempBufferPool* m_saved = nullptr;
};

TEST_F(TempBufferTest, SizesRoundUpToSixteenAndZeroStillTakesASlot)
{
	struct Case
	{
		int request;
		int used;
	};
	// Sizes round up to multiples of 16, so 17 gives 32 and 65535 gives 65536. Zero and negative
	// requests take no bytes but still occupy one slot.
	const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {0, 0}, {65535, 65536}, {65536, 65536}, {-5, 0}};
	for (const Case& c : cases)
	{
		TempBuffer b(c.request);
		EXPECT_EQ(c.used, b.size()) << c.request;
		// b is destroyed at the end of each iteration, so every case starts with an empty pool.
		EXPECT_EQ(c.used, pool()->used()) << c.request;
		EXPECT_EQ(1, pool()->count()) << c.request;
		EXPECT_FALSE(b.isHeap()) << c.request;
	}
	EXPECT_EQ(0, pool()->used());
	EXPECT_EQ(0, pool()->count());
}

TEST_F(TempBufferTest, FirstBufferCreatesThePoolAtTheBlockStart)
{
	ASSERT_EQ(nullptr, pool());
	TempBuffer a(1);
	ASSERT_NE(nullptr, pool());
	EXPECT_EQ(TempBufferPool::DEFAULT_BLOCK_SIZE, pool()->blockSize());
	// The first buffer starts at the block. 1 byte takes 16, so b begins 16 after a, and 40 rounds
	// to 48, so c begins 48 after b.
	EXPECT_EQ(pool()->block(), a.data());
	TempBuffer b(40);
	EXPECT_EQ(a.data() + 16, b.data());
	TempBuffer c(1);
	EXPECT_EQ(b.data() + 48, c.data());
	EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(c.data()) % TempBufferPool::ALIGNMENT);
}

TEST_F(TempBufferTest, ReleaseInReverseOrderEmptiesThePool)
{
	{
		TempBuffer a(100);
		TempBuffer b(20);
		// 100 rounds to 112 and 20 rounds to 32.
		EXPECT_EQ(112 + 32, pool()->used());
		EXPECT_EQ(2, pool()->count());
	}
	EXPECT_EQ(0, pool()->used());
	EXPECT_EQ(0, pool()->count());
}

TEST_F(TempBufferTest, OutOfOrderReleaseWaitsForTheBuffersAbove)
{
	std::unique_ptr<TempBuffer> a(new TempBuffer(16));
	std::unique_ptr<TempBuffer> b(new TempBuffer(32));
	char* bData = b->data();
	a.reset();
	// Releasing a while b lies above it only marks a as free, so used stays 16 + 32 = 48 with 2
	// slots.
	EXPECT_EQ(48, pool()->used());
	EXPECT_EQ(2, pool()->count());

	// The freed space is not reused while b lies above it.
	TempBuffer c(16);
	EXPECT_EQ(bData + 32, c.data());

	b.reset();
	// b is released while c still lies above it, so it is only marked too: 48 + 16 = 64 bytes in 3
	// slots.
	EXPECT_EQ(64, pool()->used());
	EXPECT_EQ(3, pool()->count());
}

TEST_F(TempBufferTest, OutOfOrderReleaseReturnsEverythingInOneSweep)
{
	std::unique_ptr<TempBuffer> a(new TempBuffer(16));
	std::unique_ptr<TempBuffer> b(new TempBuffer(32));
	a.reset();
	// Releasing b, the top buffer, also sweeps away a, which was already marked free.
	b.reset();
	EXPECT_EQ(0, pool()->used());
	EXPECT_EQ(0, pool()->count());
}

TEST_F(TempBufferTest, EmptyHandleTakesAndReleasesNothing)
{
	{
		TempBuffer empty;
		EXPECT_EQ(nullptr, empty.data());
		EXPECT_EQ(0, empty.size());
	}
	EXPECT_EQ(nullptr, pool()) << "an empty handle needs no pool";

	TempBuffer a(16);
	{
		TempBuffer empty;
	}
	EXPECT_EQ(16, pool()->used());
	EXPECT_EQ(1, pool()->count());
}

TEST_F(TempBufferTest, BuffersDoNotOverlap)
{
	TempBuffer a(100);
	TempBuffer b(100);
	memset(a.data(), 0x11, size_t(a.size()));
	memset(b.data(), 0x22, size_t(b.size()));
	for (int i = 0; i < a.size(); ++i)
		ASSERT_EQ(0x11, a.data()[i]) << i;
}

TEST_F(TempBufferTest, RequestLargerThanThePoolGetsItsOwnBlock)
{
	const int big = TempBufferPool::DEFAULT_BLOCK_SIZE + 1;
	{
		TempBuffer b(big);
		EXPECT_TRUE(b.isHeap());
		// The expected big + 15 is big rounded up to the next multiple of 16.
		EXPECT_EQ(big + 15, b.size());
		// The whole rounded size is usable (the address checker would see an overrun).
		memset(b.data(), 0x5A, size_t(b.size()));
		EXPECT_EQ(0, pool()->used());
		EXPECT_EQ(0, pool()->count());
	}
	EXPECT_EQ(0, pool()->used());
}

TEST_F(TempBufferTest, RequestBeyondWhatIsLeftGetsItsOwnBlockAndLeavesThePoolUsable)
{
	TempBuffer a(60000);
	TempBuffer b(8000); // 60000 + 8000 exceeds the block
	EXPECT_TRUE(b.isHeap());
	// The heap block leaves the pool untouched, so used stays at 60000, which is already a
	// multiple of 16.
	EXPECT_EQ(60000, pool()->used());
	memset(b.data(), 0x33, size_t(b.size()));

	TempBuffer c(4000); // still fits behind a
	EXPECT_FALSE(c.isHeap());
	EXPECT_EQ(a.data() + 60000, c.data());
	// 60000 + 4000 = 64000 still fits in the block, right behind a.
	EXPECT_EQ(64000, pool()->used());
}

TEST_F(TempBufferTest, ThirtyThirdLiveBufferGetsItsOwnBlock)
{
	std::vector<std::unique_ptr<TempBuffer>> live;
	for (int i = 0; i < TempBufferPool::MAX_BUFFERS; ++i)
	{
		live.emplace_back(new TempBuffer(16));
		ASSERT_FALSE(live.back()->isHeap()) << i;
	}
	EXPECT_EQ(TempBufferPool::MAX_BUFFERS, pool()->count());

	{
		TempBuffer extra(16);
		EXPECT_TRUE(extra.isHeap());
		memset(extra.data(), 0x44, 16);
		// With every slot taken, even a zero-size request goes to the heap.
		TempBuffer empty(0);
		EXPECT_TRUE(empty.isHeap());
		EXPECT_EQ(TempBufferPool::MAX_BUFFERS, pool()->count());
		// The heap blocks add nothing to the pool's slot count or its used bytes.
		EXPECT_EQ(16 * TempBufferPool::MAX_BUFFERS, pool()->used());
	}

	// With the top slot free again the next buffer comes from the pool.
	live.pop_back();
	TempBuffer again(16);
	EXPECT_FALSE(again.isHeap());
	// Clearing destroys the buffers in vector order, bottom first, so the pool relies on its sweep
	// to reclaim them.
	live.clear();
}

TEST_F(TempBufferTest, HeapBlocksMixWithPoolBuffersInAnyReleaseOrder)
{
	std::unique_ptr<TempBuffer> a(new TempBuffer(32));
	// A full-block request goes to the heap, between two pool buffers.
	std::unique_ptr<TempBuffer> h(new TempBuffer(TempBufferPool::DEFAULT_BLOCK_SIZE));
	std::unique_ptr<TempBuffer> b(new TempBuffer(32));
	EXPECT_TRUE(h->isHeap());
	EXPECT_EQ(64, pool()->used());
	a.reset();
	h.reset();
	// Freeing a and the heap block leaves used at 64, because b above a is still live. Releasing b
	// then sweeps both away.
	EXPECT_EQ(64, pool()->used());
	b.reset();
	EXPECT_EQ(0, pool()->used());
	EXPECT_EQ(0, pool()->count());
}

} // namespace
