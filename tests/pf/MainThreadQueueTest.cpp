// The main-thread queue: tasks run only when the loop asks, in order, once; tickers run until they stop.
#include "pf/MainThreadQueue.h"

#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// The queue is cleared on both sides of each test. The wake-up hook is reset so countWakeUp is not
// called from later tests.
class MainThreadQueueTest : public ::testing::Test
{
protected:
	void SetUp() override { pf::MainThreadQueue::clear(); }
	void TearDown() override
	{
		pf::MainThreadQueue::clear();
		pf::MainThreadQueue::setWakeUp(nullptr);
	}
};

// Atomic because four threads post at once and each post may call countWakeUp.
std::atomic<int> g_wakeUps{0};
void countWakeUp() { ++g_wakeUps; }

TEST_F(MainThreadQueueTest, TasksWaitForTheLoopAndRunInOrderOnce)
{
	std::vector<int> ran;
	pf::MainThreadQueue::post([&] { ran.push_back(1); });
	pf::MainThreadQueue::post([&] { ran.push_back(2); });
	EXPECT_TRUE(ran.empty());
	// runPending returns how many tasks it ran. The second call finds none and returns 0.
	EXPECT_EQ(2, pf::MainThreadQueue::runPending());
	EXPECT_EQ((std::vector<int>{1, 2}), ran);
	EXPECT_EQ(0, pf::MainThreadQueue::runPending());
}

// runPending runs only the tasks present when it starts. A task posted from inside one is left for
// the following call.
TEST_F(MainThreadQueueTest, TaskPostedByATaskWaitsForTheNextPass)
{
	int inner = 0;
	pf::MainThreadQueue::post([&] { pf::MainThreadQueue::post([&] { ++inner; }); });
	EXPECT_EQ(1, pf::MainThreadQueue::runPending());
	EXPECT_EQ(0, inner);
	EXPECT_EQ(1, pf::MainThreadQueue::runPending());
	EXPECT_EQ(1, inner);
}

// A lang::Exception and a std::runtime_error are each caught. Both count among the 3 run, and the
// task after them still runs.
TEST_F(MainThreadQueueTest, ThrowingTaskIsDroppedAndTheRestRun)
{
	int after = 0;
	pf::MainThreadQueue::post([] { throw lang::Exception(lang::Format("task failed")); });
	pf::MainThreadQueue::post([] { throw std::runtime_error("plain failure"); });
	pf::MainThreadQueue::post([&] { ++after; });
	EXPECT_EQ(3, pf::MainThreadQueue::runPending());
	EXPECT_EQ(1, after);
}

TEST_F(MainThreadQueueTest, PostsFromOtherThreadsWakeTheLoopAndAllArrive)
{
	g_wakeUps = 0;
	pf::MainThreadQueue::setWakeUp(countWakeUp);
	std::atomic<int> sum{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&] {
			for (int i = 0; i < 100; ++i)
				pf::MainThreadQueue::post([&] { ++sum; });
		});
	for (auto& thread : threads)
		thread.join();
	// Each post wakes the loop once: 4 threads × 100 posts = 400.
	EXPECT_EQ(400, g_wakeUps.load());
	EXPECT_EQ(400, pf::MainThreadQueue::runPending());
	EXPECT_EQ(400, sum.load());
}

// Ticker a returns true on passes 1 and 2 and false on pass 3, so it is removed with a = 3. Ticker
// b throws on its first pass and is removed with b = 1.
TEST_F(MainThreadQueueTest, TickersRunEachPassUntilTheyReturnFalse)
{
	int a = 0, b = 0;
	pf::MainThreadQueue::addTicker([&] { return ++a < 3; });
	pf::MainThreadQueue::addTicker([&] {
		++b;
		throw lang::Exception(lang::Format("ticker failed"));
		return true;
	});
	for (int pass = 0; pass < 5; ++pass)
		pf::MainThreadQueue::tick();
	EXPECT_EQ(3, a);
	EXPECT_EQ(1, b); // a throwing ticker is dropped
	EXPECT_EQ(0, pf::MainThreadQueue::tickers());
}

// The inner ticker is added during the first tick but runs only from the second. The outer one
// returns false, which leaves exactly one ticker.
TEST_F(MainThreadQueueTest, TickerAddedWhileTickingStartsNextPass)
{
	int added = 0;
	pf::MainThreadQueue::addTicker([&] {
		pf::MainThreadQueue::addTicker([&] { ++added; return true; });
		return false;
	});
	pf::MainThreadQueue::tick();
	EXPECT_EQ(0, added);
	EXPECT_EQ(1, pf::MainThreadQueue::tickers());
	pf::MainThreadQueue::tick();
	EXPECT_EQ(1, added);
}

} // namespace
