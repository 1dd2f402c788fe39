// Input stream over a private copy of bytes in memory.
#include "io/ByteArrayInputStream.h"

#include <climits>
#include <cstring>

namespace io
{

ByteArrayInputStream::ByteArrayInputStream() : m_pos(0) {}

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) : m_pos(0)
{
	setData(data, size);
}

ByteArrayInputStream::~ByteArrayInputStream() {}

void ByteArrayInputStream::setData(const void* data, int size)
{
	m_data.resize(size, 0);
	if (data && size > 0)
		memcpy(m_data.m_a, data, size);
	m_pos = 0;
}

// Returns the smaller of n and the bytes left, so past the end the result is negative; for
// example, with 10 bytes, position 12 and n 4, left is -2 and -2 comes back.
int ByteArrayInputStream::advanceCount(int n) const
{
	if (n < 0 || m_pos < 0)
		return 0;
	const int left = m_data.m_size - m_pos;
	return n < left ? n : left;
}

// A non-positive count copies nothing, but it is still added to m_pos, so a negative count moves
// the position back to the end.
int ByteArrayInputStream::read(void* dst, int n)
{
	const int count = advanceCount(n);
	if (count > 0)
		memcpy(dst, m_data.m_a + m_pos, count);
	m_pos += count;
	return count;
}

int ByteArrayInputStream::skip(int n)
{
	const int count = advanceCount(n);
	m_pos += count;
	return count;
}

// Every case stores the clamped position and returns true; an unrecognised whence leaves the
// position as it was.
bool ByteArrayInputStream::seek(int offset, int whence)
{
	// Worked out wide and clamped: any position may be stored, but none may overflow.
	long long pos = m_pos;
	switch (whence)
	{
	case SEEK_FROM_BEGIN: pos = offset; break;
	case SEEK_FROM_CURRENT: pos = static_cast<long long>(m_pos) + offset; break;
	case SEEK_FROM_END: pos = static_cast<long long>(m_data.m_size) + offset; break;
	default: break;
	}
	if (pos > INT_MAX)
		pos = INT_MAX;
	else if (pos < INT_MIN)
		pos = INT_MIN;
	m_pos = static_cast<int>(pos);
	return true;
}

int ByteArrayInputStream::available()
{
	if (m_pos < 0)
		return 0;
	return m_data.m_size - m_pos;
}

lang::String ByteArrayInputStream::toString() const
{
	return "ByteArrayInputStream";
}

} // io
