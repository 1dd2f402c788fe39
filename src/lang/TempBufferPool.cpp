// The stack pool behind temporary buffers: cut from the top, given back when the top slots are free.
#include "lang/TempBufferPool.h"

#include "lang/Globals.h"
#include "lang/throwError.h"

#include <cstdlib>

namespace lang
{

TempBufferPool::TempBufferPool(int blockSize) :
	m_block(nullptr),
	m_used(0),
	m_size(blockSize),
	m_count(0)
{
	for (Slot& slot : m_slots)
		slot = Slot{nullptr, 0, 0};
	m_block = static_cast<char*>(malloc(static_cast<size_t>(blockSize)));
	if (!m_block)
		throwOutOfMemory();
}

TempBufferPool::~TempBufferPool()
{
	free(m_block);
}

TempBufferPool* TempBufferPool::create()
{
	delete globals.m_tempBufferPool;
	globals.m_tempBufferPool = nullptr;
	globals.m_tempBufferPool = new TempBufferPool(DEFAULT_BLOCK_SIZE);
	return globals.m_tempBufferPool;
}

TempBufferPool* TempBufferPool::instance()
{
	TempBufferPool* pool = globals.m_tempBufferPool;
	return pool ? pool : create();
}

bool TempBufferPool::take(int size, char** data, int* slot)
{
	if (m_count >= MAX_BUFFERS || size > m_size - m_used)
		return false;
	char* start = m_block + m_used;
	m_used += size;
	m_slots[m_count] = Slot{start, size, m_count};
	*data = start;
	*slot = m_count;
	++m_count;
	return true;
}

void TempBufferPool::release(int slot)
{
	m_slots[slot].m_data = nullptr;
	if (slot != m_count - 1)
		return;
	// Buffers released out of order wait, marked free, until everything above them is gone.
	while (m_count > 0 && m_slots[m_count - 1].m_data == nullptr)
	{
		--m_count;
		m_used -= m_slots[m_count].m_size;
	}
}

} // lang
