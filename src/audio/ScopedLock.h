// Holds a lang::Mutex for the life of a block, also while an exception leaves it.
#pragma once

#include "lang/Mutex.h"

namespace audio
{

class ScopedLock
{
public:
	explicit ScopedLock(lang::Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
	~ScopedLock() { m_mutex.unlock(); }

	ScopedLock(const ScopedLock&) = delete;
	ScopedLock& operator=(const ScopedLock&) = delete;

private:
	lang::Mutex& m_mutex;
};

} // audio
