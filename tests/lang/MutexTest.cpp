// The recursive mutex: re-locking by its holder, exclusion of other threads and shared copies.
#include "lang/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Taking the mutex by value means the probe thread locks a copy, which works because copies share
// one lock. The probe unlocks at once after a successful try, so the caller's later checks start
// from the same state.
bool tryLockFromAnotherThread(lang::Mutex m)
{
	bool taken = false;
	std::thread other([&] {
		taken = m.tryLock();
		if (taken)
			m.unlock();
	});
	other.join();
	return taken;
}

} // namespace

TEST(MutexTest, HolderMayLockAgainAndMustUnlockAsOften)
{
	lang::Mutex m;
	m.lock();
	EXPECT_FALSE(tryLockFromAnotherThread(m));
	// The holder's second lock must succeed. One unlock then still leaves the mutex held, and only
	// the second unlock frees it for other threads.
	EXPECT_TRUE(m.tryLock());
	m.unlock();
	EXPECT_FALSE(tryLockFromAnotherThread(m));
	m.unlock();
	EXPECT_TRUE(tryLockFromAnotherThread(m));
}

TEST(MutexTest, CopiesShareOneLock)
{
	lang::Mutex m;
	lang::Mutex copy = m;
	copy.lock();
	EXPECT_FALSE(tryLockFromAnotherThread(m));
	copy.unlock();
	EXPECT_TRUE(tryLockFromAnotherThread(m));
}

TEST(MutexTest, SerialisesCountingThreads)
{
	lang::Mutex m;
	int counter = 0;
	const int perThread = 10000;
	auto work = [&] {
		for (int i = 0; i < perThread; ++i)
		{
			m.lock();
			// The nested lock checks re-entry while the other thread contends for the mutex, and
			// both unlocks are needed before that thread can enter.
			m.lock();
			++counter;
			m.unlock();
			m.unlock();
		}
	};
	std::thread a(work);
	std::thread b(work);
	a.join();
	b.join();
	// Any lost increment from unserialised access would leave the counter below 20000.
	EXPECT_EQ(2 * perThread, counter);
}
