// Memory stream over one archive entry's unpacked bytes.
#include "io/ZipEntryInputStream.h"

namespace io
{

ZipEntryInputStream::ZipEntryInputStream(const lang::Array<char>& data)
{
	setData(data.m_a, data.m_size);
}

ZipEntryInputStream::~ZipEntryInputStream() {}

} // io
