// The engine's growable array: a value type owning one block of elements.
#pragma once

#include "lang/throwError.h"

#include <climits>
#include <algorithm>
#include <functional>
#include <new>
#include <utility>

namespace lang
{

/**
 * Growable array of T held by value. Every slot of the block is a constructed
 * T, also those past the size; slots given up by shrinking or removal are reset
 * to T() so they hold no resources. The capacity never shrinks. Elements are
 * only copy-assigned, so T needs a default constructor and copy assignment.
 *
 * m_a and m_size are public: holders that hand the whole block on read them.
 */
template <class T>
class Array
{
public:
	/** The smallest first block, in bytes, so small elements do not regrow on every add. */
	static constexpr int MIN_BLOCK_BYTES = 32;

	T* m_a;
	int m_size;
	int m_cap;

	Array() : m_a(nullptr), m_size(0), m_cap(0) {}

	Array(const Array& other) : m_a(nullptr), m_size(0), m_cap(0) { *this = other; }

	~Array() { delete[] m_a; }

	/** Makes this an element-by-element copy of other; the capacity is never reduced. */
	Array& operator=(const Array& other)
	{
		if (this == &other)
			return *this;
		resize(other.m_size, T());
		for (int i = 0; i < m_size; ++i)
			m_a[i] = other.m_a[i];
		return *this;
	}

	/**
	 * Sets the size to n: new elements are copies of fill, dropped ones are
	 * reset. A size of 0 or less empties the array and keeps its block.
	 */
	void resize(int n, const T& fill = T())
	{
		if (n < 0)
			n = 0;
		if (m_cap < n)
		{
			// fill may live in this array, and growth resets the old block
			const T keep(fill);
			setCapacity(n);
			assignRange(m_size, n, keep);
		}
		else
		{
			assignRange(m_size, n, fill);
		}
		if (n < m_size)
		{
			const T blank = T();
			for (int i = n; i < m_size; ++i)
				m_a[i] = blank;
		}
		m_size = n;
	}

	/** Appends a copy of item; item may be an element of this array. */
	void add(const T& item)
	{
		if (m_size >= m_cap)
		{
			if (isElement(item))
			{
				const T keep(item);
				setCapacity(m_size + 1);
				m_a[m_size] = keep;
			}
			else
			{
				setCapacity(m_size + 1);
				m_a[m_size] = item;
			}
		}
		else
		{
			m_a[m_size] = item;
		}
		++m_size;
	}

	/** Inserts a copy of item at index (0..size); later elements move up by one. */
	void add(int index, const T& item)
	{
		const T keep(item);
		if (m_size >= m_cap)
			setCapacity(m_size + 1);
		for (int i = m_size; i > index; --i)
			m_a[i] = m_a[i - 1];
		m_a[index] = keep;
		++m_size;
	}

	/** Removes the element at index; later elements move down by one. */
	void remove(int index)
	{
		for (int i = index; i < m_size - 1; ++i)
			m_a[i] = m_a[i + 1];
		--m_size;
		m_a[m_size] = T();
	}

	/**
	 * Grows the block to hold at least n elements: the larger of n, twice the
	 * capacity and MIN_BLOCK_BYTES worth of elements. Each old element is reset
	 * right after it is copied so old and new copies never all exist at once.
	 * Throws OutOfMemoryException, with the array unchanged, when no block can be had;
	 * when an element's own copy fails, the elements copied so far go back and the
	 * new block is freed before the exception passes on.
	 */
	void setCapacity(int n)
	{
		const long long minElements = (MIN_BLOCK_BYTES + sizeof(T) - 1) / sizeof(T);
		long long grown = 2LL * m_cap;
		if (grown < minElements)
			grown = minElements;
		long long cap = n > grown ? n : grown;
		if (cap > INT_MAX)
			cap = INT_MAX;
		const int newCap = static_cast<int>(cap);

		T* block = new (std::nothrow) T[newCap]();
		if (!block)
			throwOutOfMemory();

		const int count = newCap < m_size ? newCap : m_size;
		const T blank = T();
		int copied = 0;
		try
		{
			for (; copied < count; ++copied)
			{
				block[copied] = m_a[copied];
				m_a[copied] = blank;
			}
		}
		catch (...)
		{
			// Moving back into the reset slots needs no new memory for strings and pointers.
			for (int i = 0; i < copied; ++i)
				m_a[i] = std::move(block[i]);
			delete[] block;
			throw;
		}
		delete[] m_a;
		m_a = block;
		m_cap = newCap;
	}

	T& operator[](int i) { return m_a[i]; }
	const T& operator[](int i) const { return m_a[i]; }

	int size() const { return m_size; }

private:
	bool isElement(const T& x) const
	{
		const std::less<const T*> before;
		return m_a && !before(&x, m_a) && before(&x, m_a + m_cap);
	}

	void assignRange(int from, int to, const T& value)
	{
		if (from < 0 || to <= from)
			return;
		// A local copy cannot alias the block, so the loop becomes a plain fill (memset for bytes).
		const T local = value;
		std::fill(m_a + from, m_a + to, local);
	}
};

} // lang
