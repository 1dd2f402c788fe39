// Scoped scratch memory taken from the process-wide stack pool, or from the heap when it doesn't fit.
#pragma once

namespace lang
{

class TempBuffer
{
public:
	// Slot value of a buffer that has a heap block of its own instead of pool memory.
	static constexpr int HEAP_SLOT = -1;

	// An empty handle: takes nothing and releases nothing.
	TempBuffer();

	// Takes at least bytes bytes, rounded up to a multiple of 16; the memory is not cleared.
	// A negative count is taken as 0.
	explicit TempBuffer(int bytes);

	~TempBuffer();

	TempBuffer(const TempBuffer&) = delete;
	TempBuffer& operator=(const TempBuffer&) = delete;

	char* data() const { return m_data; }
	int size() const { return m_size; }

	// True when the memory came from the heap because the pool had no room or no free slot.
	bool isHeap() const { return m_index == HEAP_SLOT; }

private:
	char* m_data;
	int m_size;
	int m_index;
};

} // lang
