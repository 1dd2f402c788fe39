// Input stream over a file in the player's data folder.
#include "io/AppDataInputStream.h"

#include "io/AppDataPath.h"
#include "io/ErrorText.h"
#include "io/IOException.h"
#include "io/RegularFile.h"
#include "io/ShortName.h"
#include "lang/Format.h"

#include <cerrno>
#include <climits>

namespace io
{

// seek relies on this check to pass whence to fseeko without translating it.
static_assert(InputStream::SEEK_FROM_BEGIN == SEEK_SET && InputStream::SEEK_FROM_CURRENT == SEEK_CUR &&
				  InputStream::SEEK_FROM_END == SEEK_END,
			  "seek hands its origin to the C library unchanged");

// One folder is shared by every input stream; each stream copies its resolved path when it is
// opened.
lang::String AppDataInputStream::m_appDataPath;

void AppDataInputStream::setAppDataPath(const lang::String& folder)
{
	m_appDataPath = folder;
}

lang::String AppDataInputStream::pathOf(const lang::String& name)
{
	lang::String path;
	try
	{
		resolveAppDataPath(m_appDataPath, name, &path);
	}
	catch (const IOException&)
	{
		// Only an IOException from resolving falls back to the bare name.
		return name;
	}
	return path;
}

AppDataInputStream::AppDataInputStream(const lang::String& name) : m_file(nullptr)
{
	const bool inside = resolveAppDataPath(m_appDataPath, name, &m_path);
	if (!inside)
		throw IOException(lang::Format("Failed to open {0}", shortName(m_path)));
	m_file = openRegularFile(m_path.c_str(), m_path);
	if (!m_file)
	{
		// The errno goes with the exception: a missing file is a first start, any other failure is not.
		const int error = failureErrno();
		throw IOException(lang::Format("Failed to open {0}", shortName(m_path)), error);
	}
}

AppDataInputStream::~AppDataInputStream()
{
	if (m_file)
		fclose(m_file);
}

int AppDataInputStream::read(void* dst, int n)
{
	// Counts of zero or less return 0 without touching the file.
	if (n <= 0)
		return 0;
	const int got = static_cast<int>(fread(dst, 1, n, m_file));
	// A short count without ferror means end of file, and is returned as a normal result.
	if (got < n && ferror(m_file))
	{
		const int error = failureErrno();
		throw IOException(lang::Format("Failed to read {1} bytes from {0}", m_path, n), error);
	}
	return got;
}

bool AppDataInputStream::seek(int offset, int whence)
{
	if (whence != SEEK_FROM_BEGIN && whence != SEEK_FROM_CURRENT && whence != SEEK_FROM_END)
		return false;
	// The origins are the C library's own values, so whence passes unchanged.
	return fseeko(m_file, offset, whence) == 0;
}

int AppDataInputStream::available()
{
	// Cleared so that an errno read after these calls comes from them. The length is measured by
	// seeking to the end and back to the saved position.
	errno = 0;
	const off_t pos = ftello(m_file);
	fseeko(m_file, 0, SEEK_END);
	const off_t end = ftello(m_file);
	fseeko(m_file, pos, SEEK_SET);
	if (ferror(m_file) || pos < 0 || end < 0)
	{
		const int error = failureErrno();
		throw IOException(lang::Format("Failed to seek {0}", m_path), error);
	}
	const long long left = static_cast<long long>(end) - pos;
	// Lengths above INT_MAX are clamped; 3 GB left reports INT_MAX.
	return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

lang::String AppDataInputStream::toString() const
{
	return m_path;
}

} // io
