// The index of packaged files packed into larger data files, and the engine-wide bundle.
#pragma once

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/** Where one packed file lies: the data file that holds it, its byte offset and its length. */
struct FileDescriptor
{
	lang::String file;
	int offset;
	int size;

	FileDescriptor() : offset(0), size(0) {}
	FileDescriptor(const lang::String& file_, int offset_, int size_) : file(file_), offset(offset_), size(size_) {}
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
	 * negative offset or size; records read before the fault stay.
	 */
	void load(const lang::String& indexPath, const lang::String& dir);

	/** Maps name to the place given; an earlier entry of the name is replaced. */
	void add(const lang::String& name, const lang::String& file, int offset, int size);

	/** Whether name is a key, compared byte for byte; name is not normalised first. */
	bool contains(const lang::String& name) const;

	/** The entry's data file; throws lang::Exception "File not found in bundle" for a name that is no key. */
	const lang::String& getFile(const lang::String& name) const;

	/** The entry's byte offset in its data file; throws as getFile. */
	int getOffset(const lang::String& name) const;

	/** The entry's length in bytes; throws as getFile. */
	int getSize(const lang::String& name) const;

private:
	lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String> > m_files;

	const FileDescriptor& find(const lang::String& name) const;
};

/**
 * The bundle every io::FileInputStream consults, null until the host has
 * loaded one. It holds no reference: the host keeps the bundle alive.
 */
extern FileBundle* defaultFileBundle;

} // io
