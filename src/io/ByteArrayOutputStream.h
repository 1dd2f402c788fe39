// Output stream that collects written bytes in a growable buffer its owner reads afterwards.
#pragma once

#include "io/OutputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Appends every write to an owned byte array. The owner reads the result
 * through m_buf (element pointer m_a and size m_size) for as long as the
 * stream lives.
 */
class ByteArrayOutputStream : public OutputStream
{
public:
	/** The collected bytes; created by the constructor, deleted by the destructor. */
	lang::Array<char>* m_buf;

	/** An empty buffer; a positive initialCapacity reserves at least that many bytes (and no fewer than 32) at once. */
	explicit ByteArrayOutputStream(int initialCapacity = 0);
	~ByteArrayOutputStream() override;

	ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
	ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;

	/** Appends n bytes; a count of 0 or less appends nothing. Fails only for memory. */
	void write(const void* src, int n) override;

	/** Always "ByteArrayInputStream", the same name the memory input stream gives. */
	lang::String toString() const override;

	/** The first collected byte (null before any storage exists). */
	const char* data() const { return m_buf->m_a; }
	/** The number of collected bytes. */
	int size() const { return m_buf->m_size; }
};

} // io
