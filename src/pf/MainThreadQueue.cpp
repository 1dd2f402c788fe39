// Platform callbacks wait here until the shell runs them on the main thread, between frames.
#include "pf/MainThreadQueue.h"

#include "lang/Throwable.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace pf
{

namespace
{
std::mutex s_mutex;
std::deque<MainThreadQueue::Task> s_tasks;
std::atomic<void (*)()> s_wakeUp{nullptr};
std::vector<std::function<bool()>> s_tickers; // main thread only

/** Runs one task or ticker; an escaping exception is reported and counts as a failure. */
template <class F> bool runReporting(F& f, bool failed)
{
	try
	{
		return f();
	}
	catch (const lang::Throwable& e)
	{
		e.print();
	}
	catch (const std::exception& e)
	{
		fprintf(stderr, "EXCEPTION: %s\n", e.what());
	}
	return failed;
}
} // namespace

void MainThreadQueue::post(Task task)
{
	{
		std::lock_guard<std::mutex> lock(s_mutex);
		s_tasks.push_back(std::move(task));
	}
	if (void (*wakeUp)() = s_wakeUp.load())
		wakeUp();
}

int MainThreadQueue::runPending()
{
	std::deque<Task> batch;
	{
		std::lock_guard<std::mutex> lock(s_mutex);
		batch.swap(s_tasks);
	}
	int count = 0;
	for (Task& task : batch)
	{
		++count;
		auto call = [&task] { task(); return true; };
		runReporting(call, false);
	}
	return count;
}

void MainThreadQueue::addTicker(std::function<bool()> ticker)
{
	s_tickers.push_back(std::move(ticker));
}

void MainThreadQueue::tick()
{
	// Tickers added while ticking run from the next pass on.
	std::vector<std::function<bool()>> running;
	running.swap(s_tickers);
	std::vector<std::function<bool()>> kept;
	for (auto& ticker : running)
	{
		if (runReporting(ticker, false))
			kept.push_back(std::move(ticker));
	}
	for (auto& added : s_tickers)
		kept.push_back(std::move(added));
	s_tickers.swap(kept);
}

int MainThreadQueue::tickers()
{
	return static_cast<int>(s_tickers.size());
}

int MainThreadQueue::pending()
{
	std::lock_guard<std::mutex> lock(s_mutex);
	return static_cast<int>(s_tasks.size());
}

void MainThreadQueue::clear()
{
	std::deque<Task> dropped;
	{
		std::lock_guard<std::mutex> lock(s_mutex);
		dropped.swap(s_tasks);
	}
	s_tickers.clear();
}

void MainThreadQueue::setWakeUp(void (*wakeUp)())
{
	s_wakeUp.store(wakeUp);
}

} // pf
