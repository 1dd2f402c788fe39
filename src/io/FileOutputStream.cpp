// Output stream that creates or truncates a named file.
#include "io/FileOutputStream.h"

#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "lang/Format.h"

namespace io
{

FileOutputStream::FileOutputStream(const lang::String& name) : m_file(nullptr), m_name(name), m_written(0)
{
	m_file = fopen(name.c_str(), "wb");
	if (!m_file)
		throw FileNotFoundException(lang::Format("Failed to open {0} for writing", m_name));
}

FileOutputStream::~FileOutputStream()
{
	if (m_file)
		fclose(m_file);
}

void FileOutputStream::write(const void* src, int n)
{
	if (n <= 0)
		return;
	if (!m_file)
		throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, n));
	const size_t wrote = fwrite(src, 1, n, m_file);
	m_written += n;
	if (wrote < static_cast<size_t>(n) && ferror(m_file))
		throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, n));
}

void FileOutputStream::close()
{
	if (!m_file)
		return;
	FILE* file = m_file;
	m_file = nullptr;
	// fclose flushes what the C library still holds; its failure is a write that never reached the file.
	const bool flushed = fflush(file) == 0 && !ferror(file);
	if (fclose(file) != 0 || !flushed)
		throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, static_cast<double>(m_written)));
}

lang::String FileOutputStream::toString() const
{
	return m_name;
}

} // io
