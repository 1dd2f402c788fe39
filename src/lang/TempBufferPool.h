// One 64 KB block handed out as a stack of short-lived scratch buffers.
#pragma once

namespace lang
{

class TempBufferPool
{
public:
	static constexpr int DEFAULT_BLOCK_SIZE = 65536;
	static constexpr int MAX_BUFFERS = 32;
	static constexpr int ALIGNMENT = 16;

	// Allocates the block; a failed allocation raises OutOfMemoryException.
	explicit TempBufferPool(int blockSize);
	~TempBufferPool();

	TempBufferPool(const TempBufferPool&) = delete;
	TempBufferPool& operator=(const TempBufferPool&) = delete;

	// Makes the process-wide pool and publishes it in the globals record (replacing any earlier one).
	static TempBufferPool* create();

	// The process-wide pool, made on first use.
	static TempBufferPool* instance();

	// Cuts size bytes (already a multiple of ALIGNMENT) from the top of the stack and returns the
	// buffer's slot and memory; returns false, taking nothing, when the bytes or the slots run out.
	bool take(int size, char** data, int* slot);

	// Marks the slot free and gives back every free slot at the top of the stack.
	void release(int slot);

	const char* block() const { return m_block; }
	int used() const { return m_used; }
	int count() const { return m_count; }
	int blockSize() const { return m_size; }

private:
	struct Slot
	{
		char* m_data;
		int m_size;
		int m_index;
	};

	char* m_block;
	int m_used;
	int m_size;
	Slot m_slots[MAX_BUFFERS];
	int m_count;
};

} // lang
