// Scoped lock of a context object: lock on entry, unlock on exit, the object kept alive in between.
#include "gr/LockGuard.h"

namespace gr
{

LockGuard::LockGuard(ContextObject* object, int mode) : m_object(object)
{
	if (m_object)
		m_object->lock(mode);
}

LockGuard::~LockGuard()
{
	if (m_object)
		m_object->unlock();
}

} // gr
