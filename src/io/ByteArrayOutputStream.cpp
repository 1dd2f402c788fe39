// Output stream that collects written bytes in a growable buffer.
#include "io/ByteArrayOutputStream.h"

#include "lang/OutOfMemoryException.h"

#include <climits>
#include <cstring>

namespace io
{

ByteArrayOutputStream::ByteArrayOutputStream(int initialCapacity) : m_buf(new lang::Array<char>)
{
	if (initialCapacity > 0)
	{
		try
		{
			m_buf->setCapacity(initialCapacity);
		}
		catch (...)
		{
			delete m_buf;
			throw;
		}
	}
}

ByteArrayOutputStream::~ByteArrayOutputStream()
{
	delete m_buf;
}

void ByteArrayOutputStream::write(const void* src, int n)
{
	if (n <= 0)
		return;
	const long long needed = static_cast<long long>(m_buf->m_size) + n;
	if (needed > INT_MAX)
		lang::throwOutOfMemory();
	if (needed > m_buf->m_cap)
		m_buf->setCapacity(static_cast<int>(needed));
	// Bytes are plain data: one block copy behind the old end instead of element-wise adds.
	memcpy(m_buf->m_a + m_buf->m_size, src, n);
	m_buf->m_size = static_cast<int>(needed);
}

lang::String ByteArrayOutputStream::toString() const
{
	return "ByteArrayInputStream";
}

} // io
