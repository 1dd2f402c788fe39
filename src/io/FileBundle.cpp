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
 */
class IndexTokens
{
public:
	explicit IndexTokens(char* text) : m_next(text) {}

	char* next()
	{
		while (*m_next && isFieldSeparator(*m_next))
			++m_next;
		if (!*m_next)
			return nullptr;
		char* token = m_next;
		while (*m_next && !isFieldSeparator(*m_next))
			++m_next;
		if (*m_next)
			*m_next++ = 0;
		return token;
	}

private:
	char* m_next;
};

[[noreturn]] void throwCorrupted()
{
	throw DataCorruptedException(lang::Format("FileBundle corrupted"));
}

char* requireToken(IndexTokens& tokens)
{
	char* token = tokens.next();
	if (!token)
		throwCorrupted();
	return token;
}

/** Offsets and sizes read as strtol does, saturated to int; a place can never be negative. */
int readPlace(IndexTokens& tokens)
{
	const int value = lang::parseInt(requireToken(tokens), nullptr);
	if (value < 0)
		throwCorrupted();
	return value;
}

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

	IndexTokens tokens(text.get());
	char* dataFile = tokens.next();
	if (!dataFile)
		throwCorrupted();
	while (dataFile)
	{
		const PathName file(dir, dataFile);
		const PathName packed(dir, requireToken(tokens));
		const int offset = readPlace(tokens);
		const int size = readPlace(tokens);
		add(packed.m_path, file.m_path, offset, size);
		dataFile = tokens.next();
	}
}

void FileBundle::add(const lang::String& name, const lang::String& file, int offset, int size)
{
	m_files.put(name, FileDescriptor(file, offset, size));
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

} // io
