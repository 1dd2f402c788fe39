// Output stream that creates or truncates a named file.
#include "io/FileOutputStream.h"

#include "io/ErrorText.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"

#include <cerrno>

namespace io
{

FileOutputStream::FileOutputStream(const lang::String& name) : m_file(nullptr), m_name(name), m_written(0)
{
	m_file = fopen(name.c_str(), "wb");
	if (!m_file)
		throw FileNotFoundException(openFailure(m_name, failureErrno()));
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
		failWrite(n, EBADF);
	errno = 0;
	const size_t wrote = fwrite(src, 1, n, m_file);
	m_written += n;
	if (wrote < static_cast<size_t>(n) && ferror(m_file))
		failWrite(n, failureErrno());
}

void FileOutputStream::close()
{
	if (!m_file)
		return;
	FILE* file = m_file;
	m_file = nullptr;
	// fclose flushes what the C library still holds; its failure is a write that never reached the file.
	errno = 0;
	int error = fflush(file) != 0 || ferror(file) ? failureErrno() : 0;
	errno = 0;
	if (fclose(file) != 0 && error == 0)
		error = failureErrno();
	if (error != 0)
		failWrite(static_cast<double>(m_written), error);
}

void FileOutputStream::failWrite(double bytes, int error)
{
	throw IOException(writeFailure(m_name, bytes, error));
}

lang::String FileOutputStream::toString() const
{
	return m_name;
}

} // io
