// Waits for the game's programs let go of in the sanitizer build away from the frame loop, then reaps them.
#include "pf/ChildProgramReaper.h"

#include "pf/ChildProgram.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace pf
{

namespace
{
/**
 * How long a child let go of may take to end by itself: a leak check takes
 * a fraction of a second on an idle machine and up to six seconds on one
 * busy six times over.
 */
const int LEAK_CHECK_LIMIT_MS = 10000;

/** How many children were taken and are not reaped yet, and the wait for that number to fall. */
struct Outstanding
{
	std::mutex lock;
	std::condition_variable fell;
	int children = 0;
};

/**
 * A process forked from the game has none of its threads, nor its children:
 * it starts with none outstanding (and its own lock, which a thread may have
 * held as the process forked).
 */
void startAfresh();

/** Never destroyed: a thread may still count its child off while the game exits. */
Outstanding& outstanding()
{
	static Outstanding* const s_outstanding = [] {
		pthread_atfork(nullptr, nullptr, startAfresh);
		return new Outstanding;
	}();
	return *s_outstanding;
}

void startAfresh()
{
	new (&outstanding()) Outstanding;
}

void countOff()
{
	Outstanding& taken = outstanding();
	std::lock_guard<std::mutex> hold(taken.lock);
	--taken.children;
	taken.fell.notify_all();
}

void reapOnThisThread(ChildProgram* let)
{
	std::unique_ptr<ChildProgram> child(let);
	child->waitForEnd(LEAK_CHECK_LIMIT_MS);
	child.reset();
	countOff();
}
} // namespace

void ChildProgramReaper::reapWhenEnded(std::unique_ptr<ChildProgram> child)
{
	{
		Outstanding& taken = outstanding();
		std::lock_guard<std::mutex> hold(taken.lock);
		++taken.children;
	}
	try
	{
		std::thread(reapOnThisThread, child.get()).detach();
		child.release();
	}
	catch (const std::system_error&)
	{
		// No thread to be had: it is ended now, unchecked, as where no leak is checked.
		child.reset();
		countOff();
	}
}

void ChildProgramReaper::awaitAll()
{
	Outstanding& taken = outstanding();
	std::unique_lock<std::mutex> hold(taken.lock);
	taken.fell.wait(hold, [&taken] { return taken.children == 0; });
}

} // pf
