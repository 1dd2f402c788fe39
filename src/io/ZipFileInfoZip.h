// Zip archive reader: minizip's unzip interface with file functions that read an engine stream.
#pragma once

#include "io/ZipCallbackGuard.h"
#include "io/ZipFile.h"

#include <minizip/unzip.h>

namespace io
{

/**
 * Reads zip archives (stored and deflated entries). Entries are listed in
 * central-directory order, directories included with their trailing '/',
 * names byte for byte as stored. minizip calls back into this object until
 * the archive is closed, so the position mirror lives as long as the reader.
 */
class ZipFileInfoZip : public ZipFile
{
public:
	/** Name bytes read in one go; longer names are fetched again whole. */
	static constexpr int NAME_BUFFER_SIZE = 256;
	/** Largest scratch block an entry is copied through. */
	static constexpr int COPY_CHUNK_SIZE = 4096;

	ZipFileInfoZip();
	~ZipFileInfoZip() override;

	ZipFileInfoZip(const ZipFileInfoZip&) = delete;
	ZipFileInfoZip& operator=(const ZipFileInfoZip&) = delete;

	/** 0 when open, 1 when minizip finds no archive; throws "Error" when the data ends inside a header. */
	int open(InputStream* in) override;
	int listEntries(lang::Array<lang::String>& names) override;

	/**
	 * Non-zero (minizip's code) for an index beyond the archive, an inflation
	 * error, fewer bytes than the entry declares, or a CRC mismatch. Throws
	 * lang::Exception for an entry above the unpacked-size limit, "Error" when
	 * the data ends inside a header, and any exception of the stream itself.
	 */
	int readEntry(int index, lang::Array<char>& data) override;

private:
	unzFile m_handle;
	InputStream* m_stream;
	int m_position;
	int m_size;
	/** A failure inside a file function, thrown once minizip has returned. */
	ZipCallbackGuard m_guard;

	/** Throws what a file function kept during the minizip call that gave code; else returns code. */
	int checked(int code);
	/** The current entry's whole name. */
	int currentName(lang::String& name);

	static voidpf openFile(voidpf opaque, const char* filename, int mode);
	static uLong readFile(voidpf opaque, voidpf stream, void* buf, uLong size);
	static uLong writeFile(voidpf opaque, voidpf stream, const void* buf, uLong size);
	static long tellFile(voidpf opaque, voidpf stream);
	static long seekFile(voidpf opaque, voidpf stream, uLong offset, int origin);
	static int closeFile(voidpf opaque, voidpf stream);
	static int testError(voidpf opaque, voidpf stream);
};

} // io
