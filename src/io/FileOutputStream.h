// Output stream that creates or truncates a named file and writes it through the C library.
#pragma once

#include "io/OutputStream.h"

#include <cstdint>
#include <cstdio>

namespace io
{

/**
 * Writes a plain file by name (the bundle is never consulted). Bytes reach
 * the disk when the C library flushes them, at the latest on close; a full
 * disk therefore often shows only there, which is why close reports it.
 */
class FileOutputStream : public OutputStream
{
public:
	/**
	 * Opens name with mode "wb"; throws io::FileNotFoundException "Failed to
	 * open {0} for writing, with errno {1} ({2})", {2} the errno's words.
	 */
	explicit FileOutputStream(const lang::String& name);

	/** Closes the file when close was not called; a failure here cannot be reported. */
	~FileOutputStream() override;

	FileOutputStream(const FileOutputStream&) = delete;
	FileOutputStream& operator=(const FileOutputStream&) = delete;

	/**
	 * Writes n bytes; throws io::IOException "Failed to write {1} bytes to
	 * {0}, with errno {2} ({3})" when the C library fails.
	 */
	void write(const void* src, int n) override;

	/**
	 * Flushes and closes the file. When the bytes held back cannot be written
	 * (a full disk, say), throws io::IOException as write does, with {1} the
	 * number of bytes written to the stream in all.
	 * Closing a closed stream does nothing.
	 */
	void close();

	lang::String toString() const override;

private:
	FILE* m_file;
	lang::String m_name;
	/** Bytes handed to write in all: the length the file should reach. */
	int64_t m_written;

	[[noreturn]] void failWrite(double bytes, int error);
};

} // io
