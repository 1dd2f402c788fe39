// Threads: running the body once, waiting or detaching, exception guard, delegate ownership and priorities.
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/FuncBase.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "lang/ThreadInterruptedException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

using lang::Thread;

namespace
{

constexpr int WAIT_STEP_MILLIS = 1;
// Up to 10000 steps of 1 ms each, plus scheduling delays, before the wait gives up.
constexpr int WAIT_LIMIT_STEPS = 10000;  // generous: only a hung thread reaches it

/** Waits, with a generous bound, until cond holds; returns whether it did. */
bool waitFor(const std::function<bool()>& cond)
{
	for (int i = 0; i < WAIT_LIMIT_STEPS; ++i)
	{
		if (cond())
			return true;
		Thread::sleep(WAIT_STEP_MILLIS);
	}
	// One last check after the final sleep, so a condition met during that sleep still counts.
	return cond();
}

/** A delegate running a std::function, counting its live copies. */
class Body : public lang::FuncBase
{
public:
	// Counts the Body objects alive across all threads, so a test can see whether the copy handed
	// to a thread was deleted.
	static std::atomic<int> s_live;

	explicit Body(std::function<void()> run) : m_run(std::move(run)) { ++s_live; }
	Body(const Body& o) : lang::FuncBase(o), m_run(o.m_run) { ++s_live; }
	~Body() override { --s_live; }

	void operator()() override { m_run(); }
	// clone goes through the copy constructor, so each copy is counted.
	lang::FuncBase* clone() const override { return new Body(*this); }

private:
	std::function<void()> m_run;
};

std::atomic<int> Body::s_live(0);

/** Runs a joined thread that throws what thrower throws; returns what the thread printed. */
std::string outputOfThrowingThread(const std::function<void()>& thrower)
{
	// after stays 0 only if the throw ended the body before the increment.
	std::atomic<int> after(0);
	testing::internal::CaptureStdout();
	{
		// With the second argument true, dropping the last Ptr waits for the thread, as the first
		// test checks. All output is therefore written before the capture stops.
		lang::Ptr<Thread> t(new Thread(Body([&] {
			thrower();
			++after;
		}), true));
	}
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(0, after.load());
	return out;
}

int detachStateOfCurrentThread()
{
	pthread_attr_t attr;
	int state = -1;
	// -1 remains if pthread_getattr_np fails. Otherwise the state is the calling thread's detach
	// setting.
	if (pthread_getattr_np(pthread_self(), &attr) == 0)
	{
		pthread_attr_getdetachstate(&attr, &state);
		pthread_attr_destroy(&attr);
	}
	return state;
}

} // namespace

TEST(ThreadTest, BodyRunsOnceAndJoinedDestructionWaitsForIt)
{
	std::atomic<bool> go(false);
	std::atomic<int> runs(0);
	std::atomic<bool> finished(false);
	{
		lang::Ptr<Thread> t(new Thread(Body([&] {
			// The body spins until go is set after construction, then sleeps 20 ms, so it is still
			// running when the scope ends and destruction has to wait.
			while (!go)
				Thread::yield();
			Thread::sleep(20);
			++runs;
			finished = true;
		}), true));
		go = true;
	}
	// The joining destructor returned, so the body has completed.
	EXPECT_TRUE(finished.load());
	EXPECT_EQ(1, runs.load());
	// This polls rather than checking once, so the clone's deletion may finish after the body has
	// run.
	EXPECT_TRUE(waitFor([] { return Body::s_live == 0; }));
}

TEST(ThreadTest, FinishedBodyMakesJoinReturnAtOnce)
{
	std::atomic<bool> done(false);
	lang::Ptr<Thread> t(new Thread(Body([&] { done = true; }), true));
	ASSERT_TRUE(waitFor([&] { return done.load(); }));
	// Dropping the last Ptr must join a thread whose body has already ended, without hanging.
	t = nullptr;
	EXPECT_EQ(0, Body::s_live.load());
}

TEST(ThreadTest, ThreadWithoutJoinIsDetachedAndOutlivesItsObject)
{
	std::atomic<bool> objectGone(false);
	std::atomic<int> state(-1);
	std::atomic<bool> finished(false);
	Body* body = new Body([&] {
		while (!objectGone)
			Thread::yield();
		state = detachStateOfCurrentThread();
		finished = true;
	});
	{
		// With false, the object is destroyed at once while the body still spins, and the body is
		// deleted just after.
		Thread local(*body, false);
	}
	delete body;  // the thread runs its own clone
	objectGone = true;

	ASSERT_TRUE(waitFor([&] { return finished.load(); }));
	EXPECT_EQ(PTHREAD_CREATE_DETACHED, state.load());
	EXPECT_TRUE(waitFor([] { return Body::s_live == 0; }));
}

TEST(ThreadTest, JoinedThreadStaysJoinableWhileItsObjectLives)
{
	std::atomic<int> state(-1);
	{
		lang::Ptr<Thread> t(new Thread(Body([&] { state = detachStateOfCurrentThread(); }), true));
	}
	EXPECT_EQ(PTHREAD_CREATE_JOINABLE, state.load());
}

TEST(ThreadTest, EscapingExceptionsArePrintedAndEndOnlyTheirThread)
{
	// The expected output depends on what is thrown. A lang::Exception prints its formatted
	// message after "EXCEPTION: ", a std::runtime_error its what() text, any other type a fixed
	// line, and ThreadInterruptedException prints nothing.
	EXPECT_EQ("EXCEPTION: Download of level7 failed\n", outputOfThrowingThread([] {
		throw lang::Exception(lang::Format("Download of {0} failed", "level7"));
	}));
	EXPECT_EQ("EXCEPTION: bad thing\n", outputOfThrowingThread([] { throw std::runtime_error("bad thing"); }));
	EXPECT_EQ("EXCEPTION: unknown exception in thread\n", outputOfThrowingThread([] { throw 42; }));
	EXPECT_EQ("", outputOfThrowingThread([] { throw lang::ThreadInterruptedException(); }));
	EXPECT_TRUE(waitFor([] { return Body::s_live == 0; }));
}

TEST(ThreadTest, PriorityIsBestEffort)
{
	std::atomic<bool> release(false);
	lang::Ptr<Thread> t(new Thread(Body([&] {
		while (!release)
			Thread::yield();
	}), true));
	const int before = t->getPriority();
	t->setPriority(before + 5);  // refused by the default policy: ignored
	const int after = t->getPriority();
	// Either priority is accepted, because the outcome depends on the scheduling policy and
	// permissions.
	EXPECT_TRUE(after == before || after == before + 5) << after;
	release = true;
	t = nullptr;
}

TEST(ThreadTest, FailedStartThrowsAndDeletesTheClone)
{
	// A default stack no system can map makes every thread creation fail until the default is restored.
	const size_t unmappableStack = size_t(1) << 46;
	pthread_attr_t saved;
	// The process default is saved first and restored after the attempt, so later tests can start
	// threads again.
	ASSERT_EQ(0, pthread_getattr_default_np(&saved));
	pthread_attr_t huge;
	pthread_attr_init(&huge);
	ASSERT_EQ(0, pthread_attr_setstacksize(&huge, unmappableStack));
	ASSERT_EQ(0, pthread_setattr_default_np(&huge));

	std::string message;
	std::atomic<int> runs(0);
	Body body([&] { ++runs; });
	// The live count is read once body exists, so a clone left behind by the failed start would
	// show as one more.
	const int live = Body::s_live.load();
	try
	{
		Thread t(body, true);
	}
	catch (const lang::Exception& e)
	{
		// The exception's message is formatted into text, so its exact wording can be compared.
		const lang::String text = e.getMessage().format();
		message = text.c_str();
	}
	pthread_setattr_default_np(&saved);
	pthread_attr_destroy(&huge);
	pthread_attr_destroy(&saved);

	EXPECT_EQ("Creating thread failed", message);
	EXPECT_EQ(0, runs.load());
	EXPECT_EQ(live, Body::s_live.load()) << "the clone made for the thread is deleted";
}
