// Scoped lock of a context object: lock on entry, unlock on exit, the object kept alive in between.
#pragma once

#include "gr/ContextObject.h"
#include "lang/Ptr.h"

namespace gr
{

class LockGuard
{
public:
	/** Holds the object (not null) and calls lock(mode). */
	LockGuard(ContextObject* object, int mode);

	/** Calls unlock while the object is still held, then lets it go. */
	~LockGuard();

	LockGuard(const LockGuard&) = delete;
	LockGuard& operator=(const LockGuard&) = delete;

private:
	lang::Ptr<ContextObject> m_object;
};

} // gr
