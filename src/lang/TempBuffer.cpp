// Scratch buffers: pool memory when it fits, a heap block of their own when it does not.
#include "lang/TempBuffer.h"

#include "lang/TempBufferPool.h"
#include "lang/throwError.h"

#include <climits>
#include <cstdlib>

namespace lang
{

TempBuffer::TempBuffer() :
	m_data(nullptr),
	m_size(0),
	m_index(0)
{
}

TempBuffer::TempBuffer(int bytes) :
	m_data(nullptr),
	m_size(0),
	m_index(0)
{
	const long long align = TempBufferPool::ALIGNMENT;
	// Rounded in 64 bits: a request near the int limit must not wrap to a small or negative size.
	long long requested = bytes < 0 ? 0 : bytes;
	long long rounded = (requested + align - 1) / align * align;

	TempBufferPool* pool = TempBufferPool::instance();
	if (rounded <= INT_MAX && pool->take(static_cast<int>(rounded), &m_data, &m_index))
	{
		m_size = static_cast<int>(rounded);
		return;
	}

	// Too big for what is left of the pool, or every slot is taken: a block of its own, freed on release.
	m_data = static_cast<char*>(malloc(static_cast<size_t>(rounded > 0 ? rounded : align)));
	if (!m_data)
		throwOutOfMemory();
	m_size = rounded > INT_MAX ? INT_MAX : static_cast<int>(rounded);
	m_index = HEAP_SLOT;
}

TempBuffer::~TempBuffer()
{
	if (!m_data)
		return;
	if (m_index == HEAP_SLOT)
		free(m_data);
	else
		TempBufferPool::instance()->release(m_index);
}

} // lang
