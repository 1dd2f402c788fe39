// A value one thread writes and another reads without a lock, copyable so it can live in records copied by value.
#pragma once

#include <atomic>

namespace audio
{

/**
 * Wraps std::atomic<T> with relaxed loads and stores. Used for flags and
 * volumes that the main thread changes while the audio thread mixes: nothing
 * else is published through them, so no ordering is needed, only freedom
 * from torn or racing accesses. Copying takes a snapshot of the value.
 */
template <class T>
class RelaxedAtomic
{
public:
	RelaxedAtomic() : m_value(T()) {}
	RelaxedAtomic(T value) : m_value(value) {}
	RelaxedAtomic(const RelaxedAtomic& other) : m_value(other.load()) {}

	RelaxedAtomic& operator=(const RelaxedAtomic& other)
	{
		store(other.load());
		return *this;
	}

	RelaxedAtomic& operator=(T value)
	{
		store(value);
		return *this;
	}

	operator T() const { return load(); }

	T load() const { return m_value.load(std::memory_order_relaxed); }
	void store(T value) { m_value.store(value, std::memory_order_relaxed); }

private:
	std::atomic<T> m_value;
};

} // audio
