// Reading the bundle index and answering where a packed file lies.
#include "io/FileBundle.h"

#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/newArray.h"
#include "lang/parseInt.h"

#include <cstring>
#include <memory>

namespace io
{

FileBundle* defaultFileBundle = nullptr;

namespace
{

/** The index text gets at least this many bytes, so a tiny index still has a terminated buffer. */
const int MIN_INDEX_BUFFER = 32;

bool isFieldSeparator(char c)
{
	return c == ',' || c == '\n';
}

/**
 * Splits the index text in place: each call yields the next maximal run of
 * bytes other than ',' and '\n', terminated, or null at the end of the text.
 * Runs of separators yield nothing, so empty fields and blank lines vanish.
 * It counts lines as it goes, so faults and entries can name theirs.
 */
class IndexTokens
{
public:
	explicit IndexTokens(char* text) : m_next(text), m_line(1), m_nextLine(1) {}

	char* next()
	{
		while (*m_next && isFieldSeparator(*m_next))
			passSeparator();
		if (!*m_next)
			return nullptr;
		m_line = m_nextLine;
		char* token = m_next;
		while (*m_next && !isFieldSeparator(*m_next))
			++m_next;
		if (*m_next)
		{
			passSeparator();
			m_next[-1] = 0;
		}
		return token;
	}

	/** The line of the token handed out last (1 before the first). */
	int line() const { return m_line; }

private:
	char* m_next;
	int m_line;
	int m_nextLine;

	void passSeparator()
	{
		if (*m_next == '\n')
			++m_nextLine;
		++m_next;
	}
};

/** One record's reading: its faults name the index file, the record's line and what is wrong. */
class RecordReader
{
public:
	RecordReader(IndexTokens& tokens, const lang::String& indexPath) :
		m_tokens(tokens), m_indexPath(indexPath), m_line(tokens.line())
	{
	}

	int line() const { return m_line; }

	char* requireToken()
	{
		char* token = m_tokens.next();
		if (!token)
			throwCorrupted("the record is cut short (each has a data file, a packed file, an offset and a size)");
		return token;
	}

	/** Offsets and sizes read as strtol does, saturated to int; a place can never be negative. */
	int readPlace(const char* what)
	{
		const int value = lang::parseInt(requireToken(), nullptr);
		if (value < 0)
			throwCorrupted(lang::String("negative ") + what);
		return value;
	}

	[[noreturn]] void throwCorrupted(const lang::String& fault) const
	{
		throw DataCorruptedException(
			lang::Format("FileBundle corrupted: {0} line {1}: {2}", m_indexPath, m_line, fault));
	}

private:
	IndexTokens& m_tokens;
	const lang::String& m_indexPath;
	int m_line;
};

} // namespace

FileBundle::FileBundle()
{
}

FileBundle::~FileBundle()
{
}

void FileBundle::load(const lang::String& indexPath, const lang::String& dir)
{
	FileInputStream in(indexPath);
	const int bytes = in.available();
	const int bufferSize = bytes + 1 > MIN_INDEX_BUFFER ? bytes + 1 : MIN_INDEX_BUFFER;
	std::unique_ptr<char[]> text(lang::newArray<char>(bufferSize));
	memset(text.get(), 0, static_cast<size_t>(bufferSize));
	// one read; bytes it does not deliver stay zero and end the text early
	in.read(text.get(), bytes);
	text[bytes] = 0;

	m_indexPath = indexPath;
	IndexTokens tokens(text.get());
	char* dataFile = tokens.next();
	if (!dataFile)
		throw DataCorruptedException(lang::Format("FileBundle corrupted: {0} holds no record", indexPath));
	while (dataFile)
	{
		RecordReader record(tokens, indexPath);
		const PathName file(dir, dataFile);
		const PathName packed(dir, record.requireToken());
		const int offset = record.readPlace("offset");
		const int size = record.readPlace("size");
		add(packed.m_path, file.m_path, offset, size, record.line());
		dataFile = tokens.next();
	}
}

void FileBundle::add(const lang::String& name, const lang::String& file, int offset, int size, int line)
{
	m_files.put(name, FileDescriptor(file, offset, size, line));
}

bool FileBundle::contains(const lang::String& name) const
{
	return m_files.find(name) != nullptr;
}

const FileDescriptor& FileBundle::find(const lang::String& name) const
{
	const FileDescriptor* entry = m_files.find(name);
	if (!entry)
		throw lang::Exception(lang::Format("File not found in bundle"));
	return *entry;
}

const lang::String& FileBundle::getFile(const lang::String& name) const
{
	return find(name).file;
}

int FileBundle::getOffset(const lang::String& name) const
{
	return find(name).offset;
}

int FileBundle::getSize(const lang::String& name) const
{
	return find(name).size;
}

lang::String FileBundle::describe(const lang::String& name) const
{
	const FileDescriptor& entry = find(name);
	const lang::String place =
		lang::Format("{0} at byte {1}, {2} bytes", entry.file, entry.offset, entry.size).format();
	if (entry.line == 0)
		return place;
	return place + lang::Format(", line {0} of {1}", entry.line, m_indexPath).format();
}

lang::String bundlePlace(const lang::String& name)
{
	const FileBundle* bundle = defaultFileBundle;
	if (!bundle || !bundle->contains(name))
		return lang::String();
	return lang::String(" (packed in ") + bundle->describe(name) + ")";
}

lang::String packedFilePlace(const lang::String& name)
{
	const FileBundle* bundle = defaultFileBundle;
	if (bundle && bundle->getIndexPath().length() > 0 && !bundle->contains(name))
		return lang::String(" (not listed in ") + bundle->getIndexPath() + ")";
	return bundlePlace(name);
}

} // io
