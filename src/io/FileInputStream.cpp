// Input stream over a named file, or over a packed entry of the file bundle.
#include "io/FileInputStream.h"

#include "io/FileBundle.h"
#include "io/IOException.h"
#include "io/RegularFile.h"
#include "io/ShortName.h"
#include "lang/Format.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace io
{

static_assert(sizeof(off_t) >= 8, "entry offsets are worked out in 64 bits; build with 64-bit file offsets");

namespace
{
int clampToInt(int64_t value)
{
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return static_cast<int>(value);
}
} // namespace

FileInputStream::FileInputStream(const lang::String& name) :
	m_file(nullptr), m_name(name), m_offset(0), m_size(0), m_remaining(0), m_entry(false)
{
	// Read once at open: the bundle is published before any stream opens and never changes afterwards.
	const FileBundle* bundle = defaultFileBundle;
	if (bundle && bundle->contains(name))
	{
		m_entry = true;
		m_offset = bundle->getOffset(name);
		m_size = bundle->getSize(name);
		m_remaining = m_size;
		openEntry(bundle->getFile(name));
		return;
	}

	m_file = openRegularFile(name.c_str(), shortName(m_name));
	if (!m_file)
	{
		const int error = errno;
		throw IOException(lang::Format("Failed to open {0} with errno {1}", shortName(m_name), error));
	}
}

FileInputStream::FileInputStream(FILE* file, const lang::String& name) :
	m_file(file), m_name(name), m_offset(0), m_size(0), m_remaining(0), m_entry(false)
{
}

void FileInputStream::openEntry(const lang::String& dataFile)
{
	m_file = openRegularFile(dataFile.c_str(), shortName(m_name));
	if (!m_file)
	{
		// The caller's name, never the data file's: the caller cannot tell packed files from loose ones.
		const int error = errno;
		throw IOException(lang::Format("Failed to open {0} with errno {1}", shortName(m_name), error));
	}

	// An entry that reaches past its data file would end in the middle of a read; refuse it at once.
	struct stat info;
	const int64_t entryEnd = static_cast<int64_t>(m_offset) + m_size;
	const bool measured = fstat(fileno(m_file), &info) == 0;
	if (measured && entryEnd > static_cast<int64_t>(info.st_size))
	{
		fclose(m_file);
		m_file = nullptr;
		// The data file was cut short (a copy that stopped, a full disk): say so, or the entry gets the blame.
		throw IOException(lang::Format(
			"Failed to seek {0}: the data file is cut short, it holds {2} bytes and the entry ends at byte {1}", m_name,
			entryEnd, static_cast<int64_t>(info.st_size)));
	}
	if (!measured || (m_offset > 0 && fseeko(m_file, m_offset, SEEK_SET) != 0))
	{
		fclose(m_file);
		m_file = nullptr;
		failSeek();
	}
}

FileInputStream::~FileInputStream()
{
	if (m_file)
		fclose(m_file);
}

void FileInputStream::failSeek()
{
	throw IOException(lang::Format("Failed to seek {0}", m_name));
}

int FileInputStream::read(void* dst, int n)
{
	if (n <= 0)
		return 0;
	int want = n;
	if (m_entry)
	{
		if (!insideEntry())
			return 0;
		if (want > m_remaining)
			want = static_cast<int>(m_remaining);
		if (want == 0)
			return 0;
	}

	const int got = static_cast<int>(fread(dst, 1, want, m_file));
	if (got < want && ferror(m_file))
		throw IOException(lang::Format("Failed to read {1} bytes from {0}", m_name, want));
	if (m_entry)
		m_remaining -= got;
	return got;
}

int FileInputStream::skip(int n)
{
	if (n <= 0)
		return 0;
	const int left = available();
	const int count = n < left ? n : left;
	if (count <= 0)
		return 0;
	if (fseeko(m_file, count, SEEK_CUR) != 0)
		throw IOException(lang::Format("Failed to skip {1} bytes from {0}", m_name, count));
	if (m_entry)
		m_remaining -= count;
	return count;
}

bool FileInputStream::seek(int offset, int whence)
{
	if (!m_entry)
	{
		switch (whence)
		{
		case SEEK_FROM_BEGIN: return fseeko(m_file, offset, SEEK_SET) == 0;
		case SEEK_FROM_CURRENT: return fseeko(m_file, offset, SEEK_CUR) == 0;
		case SEEK_FROM_END: return fseeko(m_file, plainBytesToEnd() + offset, SEEK_CUR) == 0;
		default: return false;
		}
	}

	int64_t remaining;
	switch (whence)
	{
	case SEEK_FROM_BEGIN: remaining = static_cast<int64_t>(m_size) - offset; break;
	case SEEK_FROM_CURRENT: remaining = m_remaining - offset; break;
	case SEEK_FROM_END: remaining = -static_cast<int64_t>(offset); break;
	default: return false;
	}
	// Every move of an entry is made absolute in the data file, in 64 bits, so none can overflow.
	const int64_t target = static_cast<int64_t>(m_offset) + m_size - remaining;
	if (target < 0 || fseeko(m_file, target, SEEK_SET) != 0)
		return false;
	m_remaining = remaining;
	return true;
}

int FileInputStream::available()
{
	if (m_entry)
		return insideEntry() ? static_cast<int>(m_remaining) : 0;
	return clampToInt(plainBytesToEnd());
}

int64_t FileInputStream::plainBytesToEnd()
{
	const off_t pos = ftello(m_file);
	if (pos < 0 || fseeko(m_file, 0, SEEK_END) != 0)
		failSeek();
	const off_t end = ftello(m_file);
	if (end < 0 || fseeko(m_file, pos, SEEK_SET) != 0)
		failSeek();
	return static_cast<int64_t>(end) - pos;
}

lang::String FileInputStream::toString() const
{
	return m_name;
}

} // io
