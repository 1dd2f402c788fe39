// Input stream over a named file, or over a packed entry of the file bundle when the bundle holds the name.
#pragma once

#include "io/InputStream.h"

#include <cstdint>
#include <cstdio>

namespace io
{

/**
 * The one door to the game's packaged data. On open it asks
 * io::defaultFileBundle for the name exactly as given: a packed name opens
 * the bundle's data file and behaves, for read, skip, seek and available, as
 * if the entry's bytes were the whole file; any other name opens the file
 * itself. Messages always show the caller's name, never the data file's.
 *
 * Entry positions are relative to the entry and worked out in 64 bits. seek
 * may leave the entry (it does not compare the target with it); at such a
 * position read and skip deliver nothing and available is 0, so no byte of
 * a neighbouring entry is ever returned.
 */
class FileInputStream : public InputStream
{
public:
	/**
	 * Opens the named file or bundle entry; throws io::IOException on failure,
	 * io::DataCorruptedException when the file is no regular file (see
	 * io::openRegularFile: the open never waits on another process).
	 */
	explicit FileInputStream(const lang::String& name);
	/**
	 * Reads file, a plain file already opened (as io::openRegularFile opens
	 * one), which the stream takes over; name is what messages show.
	 */
	FileInputStream(FILE* file, const lang::String& name);
	~FileInputStream() override;

	FileInputStream(const FileInputStream&) = delete;
	FileInputStream& operator=(const FileInputStream&) = delete;

	int read(void* dst, int n) override;
	int skip(int n) override;
	bool seek(int offset, int whence) override;
	int available() override;
	lang::String toString() const override;

private:
	FILE* m_file;
	lang::String m_name;
	/** The entry's first byte in the data file; 0 for a plain file. */
	int m_offset;
	/** The entry's length; 0 for a plain file. */
	int m_size;
	/** Entry bytes from the position to the entry's end; meaningful for an entry only. */
	int64_t m_remaining;
	/** Whether the stream reads a bundle entry rather than a whole file. */
	bool m_entry;

	/** Whether the position lies between the entry's first byte and its end (both included). */
	bool insideEntry() const { return m_remaining >= 0 && m_remaining <= m_size; }
	/** A plain file's length minus its position, measured through the C library; throws "Failed to seek {0}". */
	int64_t plainBytesToEnd();
	void openEntry(const lang::String& dataFile);
	[[noreturn]] void failSeek();
};

} // io
