// Intrusive smart pointer that shares an Object by its reference count.
#pragma once

#include <utility>

namespace lang
{

/**
 * Holds one T (derived from Object) and one reference on it. Taking an object
 * adds a reference; letting go releases it, and the last release deletes it.
 * Assignment takes the new reference before it releases the old one, so
 * assigning the object already held keeps it alive.
 * T may be incomplete where a Ptr<T> is only declared.
 */
template <class T>
class Ptr
{
public:
	Ptr() : m_o(nullptr) {}

	Ptr(T* o) : m_o(o)
	{
		if (m_o)
			m_o->addReference();
	}

	Ptr(const Ptr& other) : m_o(other.m_o)
	{
		if (m_o)
			m_o->addReference();
	}

	/** Shares an object held as a derived type. */
	template <class U>
	Ptr(const Ptr<U>& other) : m_o(other.ptr())
	{
		if (m_o)
			m_o->addReference();
	}

	/** Takes over the other's reference; the count does not change. */
	Ptr(Ptr&& other) noexcept : m_o(other.m_o) { other.m_o = nullptr; }

	~Ptr() { release(); }

	Ptr& operator=(const Ptr& other) { return *this = other.m_o; }

	template <class U>
	Ptr& operator=(const Ptr<U>& other) { return *this = other.ptr(); }

	Ptr& operator=(Ptr&& other) noexcept
	{
		if (this != &other)
		{
			T* old = m_o;
			m_o = other.m_o;
			other.m_o = nullptr;
			if (old)
				old->releaseReference();
		}
		return *this;
	}

	Ptr& operator=(T* o)
	{
		if (o)
			o->addReference();
		T* old = m_o;
		m_o = o;
		if (old)
			old->releaseReference();
		return *this;
	}

	T* operator->() const { return m_o; }
	T& operator*() const { return *m_o; }

	/** The raw pointer; the reference stays with this Ptr. */
	T* ptr() const { return m_o; }
	operator T*() const { return m_o; }

	/** Releases the object held and holds null. */
	void release()
	{
		T* old = m_o;
		m_o = nullptr;
		if (old)
			old->releaseReference();
	}

private:
	T* m_o;
};

} // lang
