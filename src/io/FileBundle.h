// The index of packaged files packed into larger data files, and the engine-wide bundle.
#pragma once

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/**
 * Where one packed file lies: the data file that holds it, its byte offset and its length, and the
 * index line of its record (0 for an entry not read from an index), which messages name.
 */
struct FileDescriptor
{
	lang::String file;
	int offset;
	int size;
	int line;

	FileDescriptor() : offset(0), size(0), line(0) {}
	FileDescriptor(const lang::String& file_, int offset_, int size_, int line_ = 0) :
		file(file_), offset(offset_), size(size_), line(line_)
	{
	}
};

/**
 * Packed-file path -> data file, offset and size, read from a text index of
 * comma- or line-separated records (data file, packed file, offset, size).
 * Filled once by load before it is published in defaultFileBundle; after that
 * it is only read, and every lookup is read-only, so any thread may consult it.
 */
class FileBundle : public lang::Object
{
public:
	FileBundle();
	~FileBundle() override;

	/**
	 * Reads the index file and adds one entry per record. Both names of a
	 * record are joined to dir and normalised by io::PathName; the result is
	 * the key that callers of contains must pass, so dir is the absolute path
	 * of the packaged data folder. Throws io::DataCorruptedException
	 * "FileBundle corrupted" for an empty index, a record cut short, or a
	 * negative offset or size, followed by the index file, the line and what
	 * is wrong there; records read before the fault stay.
	 */
	void load(const lang::String& indexPath, const lang::String& dir);

	/** Maps name to the place given (line: its record's index line); an earlier entry of the name is replaced. */
	void add(const lang::String& name, const lang::String& file, int offset, int size, int line = 0);

	/** Whether name is a key, compared byte for byte; name is not normalised first. */
	bool contains(const lang::String& name) const;

	/** The entry's data file; throws lang::Exception "File not found in bundle" for a name that is no key. */
	const lang::String& getFile(const lang::String& name) const;

	/** The entry's byte offset in its data file; throws as getFile. */
	int getOffset(const lang::String& name) const;

	/** The entry's length in bytes; throws as getFile. */
	int getSize(const lang::String& name) const;

	/**
	 * Where the entry's bytes lie, for messages: "DATA at byte OFFSET, SIZE
	 * bytes, line LINE of INDEX" (without the line when it has none); throws
	 * as getFile.
	 */
	lang::String describe(const lang::String& name) const;

	/** The index file that load read; "" before. */
	const lang::String& getIndexPath() const { return m_indexPath; }

private:
	lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String> > m_files;
	/** The index file that load read, for messages. */
	lang::String m_indexPath;

	const FileDescriptor& find(const lang::String& name) const;
};

/**
 * The bundle every io::FileInputStream consults, null until the host has
 * loaded one. It holds no reference: the host keeps the bundle alive.
 */
extern FileBundle* defaultFileBundle;

/**
 * For a message about the file name: " (packed in " and where io::defaultFileBundle keeps its bytes,
 * then ")"; "" for a name the bundle does not hold, or without a bundle.
 */
lang::String bundlePlace(const lang::String& name);

/**
 * bundlePlace for a file the data set packs, so that a bundle that does not hold it is named too:
 * " (not listed in INDEX)" then.
 */
lang::String packedFilePlace(const lang::String& name);

} // io
