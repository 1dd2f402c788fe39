// Input stream over a private copy of bytes in memory; the usual road from a whole file to its parser.
#pragma once

#include "io/InputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Reads from its own byte buffer. Data-file readers create it with a null
 * pointer and the file's length, read the file straight into getData(), and
 * parse from memory.
 *
 * seek stores any position and always succeeds. Past the end, read and skip
 * return the negative distance to the end and move back to it, so a caller
 * that compares the count with its request sees the shortfall. Before the
 * start (a negative position) nothing is delivered and nothing is available:
 * no byte outside the buffer is ever touched.
 */
class ByteArrayInputStream : public InputStream
{
public:
	/** An empty stream: no bytes, position 0. */
	ByteArrayInputStream();

	/** A stream over a copy of size bytes at data; a null data gives size zero bytes to fill through getData. */
	ByteArrayInputStream(const void* data, int size);

	~ByteArrayInputStream() override;

	int read(void* dst, int n) override;
	int skip(int n) override;
	bool seek(int offset, int whence) override;
	int available() override;
	lang::String toString() const override;

	/** The writable first byte of the buffer (null while the stream has never held bytes); the position stays. */
	char* getData() { return m_data.m_a; }

	/**
	 * Resizes the buffer to size bytes (bytes added are zero), copies size
	 * bytes from data when data is not null, and rewinds to 0.
	 */
	void setData(const void* data, int size);

private:
	lang::Array<char> m_data;
	int m_pos;

	/** How far read or skip of n bytes moves: at most the bytes left, negative past the end, 0 before the start. */
	int advanceCount(int n) const;
};

} // io
