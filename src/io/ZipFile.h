// The reader behind an archive: opens it over a stream, lists its entries and decodes one entry.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

#include <cstdint>

namespace io
{

class InputStream;

/**
 * One archive format. Result codes are the format library's own: 0 is
 * success, anything else a failure. Owned through a plain pointer by the
 * archive facade, which deletes it through the virtual destructor.
 */
class ZipFile
{
public:
	/** The largest unpacked entry or block a reader allocates unless the setting says otherwise. */
	static constexpr int DEFAULT_MAX_UNPACKED_SIZE = 64 << 20;

	virtual ~ZipFile();

	/** Opens the archive held by in (borrowed for the reader's lifetime); 0 when it is open. */
	virtual int open(InputStream* in) = 0;

	/** Appends one name per listed entry; the index of a name is the index readEntry takes. */
	virtual int listEntries(lang::Array<lang::String>& names) = 0;

	/** On success data holds exactly the entry's unpacked bytes and the result is 0. */
	virtual int readEntry(int index, lang::Array<char>& data) = 0;

	/**
	 * Sets the largest block of memory, in bytes, that an archive may make a
	 * reader allocate: an entry's or a block's unpacked bytes and any work
	 * buffer the decoder asks for. Archives are downloaded data, so their
	 * claimed sizes are never trusted beyond this. A negative value counts as 0.
	 * Process-wide; read at each allocation.
	 */
	static void setMaxUnpackedSize(int bytes);
	static int getMaxUnpackedSize();

protected:
	/** Throws lang::Exception when an entry or block of size bytes would exceed the limit. */
	static void checkUnpackedSize(uint64_t size);
};

} // io
