// Root of every shared engine object: a virtual destructor and an intrusive reference count.
#pragma once

#include <atomic>

namespace lang
{

/**
 * Base of every object shared through Ptr. The count starts at 0; Ptr (and code
 * that manages counts by hand exactly as Ptr does) raises and lowers it, and the
 * last release deletes the object through its virtual destructor.
 * The count is atomic so that objects may be shared between threads; the object
 * itself is still guarded by its users' own locks.
 */
class Object
{
public:
	Object() : m_refs(0) {}

	/** A copy is a new object: nothing references it yet. */
	Object(const Object&) : m_refs(0) {}

	/** Assignment copies the object's value, never its count. */
	Object& operator=(const Object&) { return *this; }

	virtual ~Object() {}

	/** Takes one reference. */
	void addReference() { m_refs.fetch_add(1, std::memory_order_relaxed); }

	/**
	 * Drops one reference and deletes the object when the count reaches
	 * exactly 0.
	 */
	void releaseReference()
	{
		if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete this;
	}

	/** The current number of references. */
	int references() const { return m_refs.load(std::memory_order_relaxed); }

private:
	std::atomic<int> m_refs;
};

} // lang
