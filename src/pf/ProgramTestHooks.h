// What tests may ask of the game's programs through their environment: a leak, a start held up, slow results.
#pragma once

#include "pf/ChildProgram.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace pf
{

/**
 * Faults and delays of the game's programs (webview-host, alertbox-dialog)
 * that only tests set off. They are built where the tests are
 * (ENGINE_TEST_HOOKS); elsewhere each hook does nothing, and no program
 * reads or holds the variables' names.
 */
namespace programtest
{

#ifdef ENGINE_TEST_HOOKS

/**
 * How many bytes a program leaks as it starts, and the page's program at
 * each finished load too, as a fault of its own code would.
 */
constexpr char LEAK_BYTES_VARIABLE[] = "ENGINE_TEST_PROGRAM_LEAK_BYTES";

/**
 * A file; while it exists the page's program holds its start, at work as a
 * slow start on a busy machine is.
 */
constexpr char HELD_START_VARIABLE[] = "ENGINE_TEST_WEBVIEW_HELD_START";

/**
 * Milliseconds the page's process takes longer to make each script's
 * result into a message, as a slow machine would.
 */
constexpr char SLOW_RESULT_VARIABLE[] = "ENGINE_TEST_WEBVIEW_SLOW_RESULT_MS";

/** Leaks the bytes LEAK_BYTES_VARIABLE asks for; unset, nothing. */
inline void leakAsAsked()
{
	const char* bytes = getenv(LEAK_BYTES_VARIABLE);
	const unsigned long size = bytes ? strtoul(bytes, nullptr, 10) : 0;
	if (size == 0)
		return;
	// Made on a thread that ends: no copy of the address stays on a stack that the leak check reads.
	std::thread([size] {
		void* lost = malloc(size);
		asm volatile("" : : "r"(lost) : "memory");
	}).join();
}

/** The calling thread's processor time in nanoseconds. */
inline long long threadProcessorNs()
{
	timespec used = {0, 0};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
	return used.tv_sec * 1000000000LL + used.tv_nsec;
}

/** Holds the calling thread while the file HELD_START_VARIABLE names exists; unset, returns at once. */
inline void holdStartAsAsked()
{
	const char* file = getenv(HELD_START_VARIABLE);
	while (file && access(file, F_OK) == 0)
	{
		// A millisecond of the processor's time between looks: the thread is seen at work, not blocked.
		const long long from = threadProcessorNs();
		while (threadProcessorNs() - from < 1000000)
		{
		}
		usleep(1000);
	}
}

/** Reads SLOW_RESULT_VARIABLE's milliseconds into ms (unset: 0); false when it holds no such number. */
inline bool readSlowResultAsAsked(unsigned long* ms)
{
	const char* slow = getenv(SLOW_RESULT_VARIABLE);
	*ms = 0;
	return !slow || ChildProgram::readArgument(slow, INT_MAX, ms);
}

#else

inline void leakAsAsked() {}

inline void holdStartAsAsked() {}

inline bool readSlowResultAsAsked(unsigned long* ms)
{
	*ms = 0;
	return true;
}

#endif

} // programtest

} // pf
