// A recursive lock shared by reference between its copies.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"

#include <pthread.h>

namespace lang
{

/**
 * Recursive POSIX mutex: the thread that holds it may lock it again and must
 * unlock it as often. Copies share one lock; it is destroyed with the last copy.
 */
class Mutex
{
public:
	Mutex();

	void lock();
	void unlock();

	/** Takes the lock when it is free or already held by the caller. */
	bool tryLock();

	/** The shared lock state. */
	class MutexImpl : public Object
	{
	public:
		MutexImpl();
		~MutexImpl() override;

		MutexImpl(const MutexImpl&) = delete;
		MutexImpl& operator=(const MutexImpl&) = delete;

		pthread_mutex_t m_mutex;
	};

private:
	Ptr<MutexImpl> m_impl;
};

} // lang
