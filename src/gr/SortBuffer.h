// Scratch memory of the triangle depth sorts, kept from frame to frame and only ever grown.
#pragma once

#include <cstdint>

namespace gr
{

/**
 * One byte block viewed as float keys (one per triangle), the uint16 triangle
 * order, and a scratch area with room for every index.
 */
class SortBuffer
{
public:
	static const int MIN_CAPACITY = 32;

	SortBuffer();
	~SortBuffer();
	SortBuffer(const SortBuffer&) = delete;
	SortBuffer& operator=(const SortBuffer&) = delete;

	/** Makes room for `shorts` 16-bit values of which `triangles` are the order, plus a key per triangle. */
	void reserve(int shorts, int triangles);

	float* keys() const { return m_keys; }
	uint16_t* order() const { return m_order; }
	/** Room for every index, right after the order. */
	uint16_t* scratch() const { return m_scratch; }
	const uint8_t* data() const { return m_data; }
	int size() const { return m_size; }
	int capacity() const { return m_capacity; }

private:
	uint8_t* m_data;
	int m_size;
	int m_capacity;
	uint16_t* m_order;
	float* m_keys;
	uint16_t* m_scratch;
};

} // gr
