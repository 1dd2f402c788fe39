// The byte input interface that every file, memory, archive and network source implements.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/**
 * Abstract byte source. Readers of every data format take one of these, so
 * they never know whether their bytes come from a file, a packed bundle
 * entry, memory, an archive or the network; error messages name the source
 * through toString.
 */
class InputStream : public lang::Object
{
public:
	/** Seek origins; the same values as the C library's SEEK_SET, SEEK_CUR and SEEK_END. */
	enum Whence
	{
		SEEK_FROM_BEGIN = 0,
		SEEK_FROM_CURRENT = 1,
		SEEK_FROM_END = 2,
	};

	~InputStream() override;

	/** Copies up to n bytes to dst and returns how many were copied; 0 means nothing was left. */
	virtual int read(void* dst, int n) = 0;

	/**
	 * Passes over up to n bytes and returns how many were passed. The default
	 * reads into a small stack buffer and discards, so it suits any stream.
	 */
	virtual int skip(int n);

	/** Moves the read position to offset counted from whence; true on success. */
	virtual bool seek(int offset, int whence) = 0;

	/** Bytes between the read position and the end. */
	virtual int available() = 0;

	/** The stream's name for error messages. */
	virtual lang::String toString() const = 0;
};

} // io
