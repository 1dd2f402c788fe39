// Scratch memory of the triangle depth sorts, kept from frame to frame and only ever grown.
#include "gr/SortBuffer.h"
#include "lang/throwError.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gr
{

SortBuffer::SortBuffer() :
	m_data(nullptr), m_size(0), m_capacity(0), m_order(nullptr), m_keys(nullptr), m_scratch(nullptr)
{
}

SortBuffer::~SortBuffer()
{
	delete[] m_data;
}

void SortBuffer::reserve(int shorts, int triangles)
{
	shorts = std::max(shorts, 0);
	triangles = std::max(std::min(triangles, shorts), 0);
	const int needed = 2 * shorts + 4 * triangles;

	if (m_capacity < needed)
	{
		const int capacity = std::max(std::max(needed, 2 * m_capacity), int(MIN_CAPACITY));
		uint8_t* block = new (std::nothrow) uint8_t[size_t(capacity)];
		if (!block)
			lang::throwOutOfMemory();
		if (m_size > 0)
			std::memcpy(block, m_data, size_t(m_size));
		delete[] m_data;
		m_data = block;
		m_capacity = capacity;
	}
	// Zero what lies between the old and the new size, whichever way the size moved.
	const int low = std::min(m_size, needed);
	const int high = std::max(m_size, needed);
	if (high > low)
		std::memset(m_data + low, 0, size_t(high - low));
	m_size = needed;

	m_keys = reinterpret_cast<float*>(m_data);
	m_order = reinterpret_cast<uint16_t*>(m_data + 4 * triangles);
	m_scratch = m_order + triangles;
}

} // gr
