// A POSIX thread that runs its own copy of one delegate once.
#pragma once

#include "lang/Object.h"

#include <pthread.h>

namespace lang
{

class FuncBase;

/**
 * Starts a thread at construction that runs a clone of the given delegate once.
 * With the join flag the destructor waits for the body to return, so its owner
 * must first make the body return. Without it the thread is detached when the
 * object goes away and ends by itself; the object may go out of scope at once.
 * An exception escaping a body is caught and printed on that thread.
 */
class Thread : public Object
{
public:
	/** Clones body and starts the thread; throws Exception "Creating thread failed". */
	Thread(const FuncBase& body, bool join);
	~Thread() override;

	Thread(const Thread&) = delete;
	Thread& operator=(const Thread&) = delete;

	/** Suspends the calling thread for millis milliseconds (negative: no wait). */
	static void sleep(int millis);

	/** Gives up the processor once. */
	static void yield();

	/** The thread's current scheduling priority. */
	int getPriority() const;

	/**
	 * Sets the scheduling priority, keeping the policy. Best effort: the
	 * default policy of most systems accepts only 0, and a refusal is ignored.
	 */
	void setPriority(int priority);

private:
	FuncBase** m_body;  // cell owned by the new thread once started
	pthread_t m_thread;
	bool m_join;

	void start();
	static void* run(void* cell);
};

} // lang
