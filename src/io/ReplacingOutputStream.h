// Output stream that replaces one file whole: the bytes go to a temporary file beside it, renamed into place at close.
#pragma once

#include "io/OutputStream.h"

#include <cstdint>
#include <cstdio>

namespace io
{

/**
 * Replaces a file so that a crash, a kill or a full disk never leaves it
 * half written: the bytes go to a temporary file beside the target, and the
 * target is replaced only when the stream closes successfully (flush, fsync,
 * rename, fsync of the folder). Until then, and after any failure, the old
 * file stays exactly as it was. The bytes written are the file's bytes.
 *
 * A file that is replaced keeps its permission bits; a new file is made
 * with 0666 less the umask, as fopen makes it.
 *
 * The temporary file is created new (never opened through a link, and never
 * a FIFO or device that could make the open wait), and the rename is made in
 * the folder the stream holds open, so whatever the target's name holds is
 * replaced, never written through.
 *
 * close reports failures. The destructor closes a stream that is still open
 * the same way but silently, except while an exception unwinds past the
 * stream: then the half-written file is dropped and the old one kept.
 */
class ReplacingOutputStream : public OutputStream
{
public:
	/**
	 * Prepares to replace the file at path, reaching its folder through path
	 * (links followed). Throws io::IOException as the other constructor does.
	 */
	explicit ReplacingOutputStream(const lang::String& path);

	/**
	 * Prepares to replace the file of path's last name in folder, an open
	 * folder handle the stream takes over (closed when the stream goes, or at
	 * once when this throws); path is the name messages show. First removes
	 * the temporary files of that name that killed writers left behind.
	 * Throws io::IOException "Failed to open {0} for writing, with errno {1}
	 * ({2})" with path and the errno's words when no file can be created
	 * beside it.
	 */
	ReplacingOutputStream(int folder, const lang::String& path);
	~ReplacingOutputStream() override;

	ReplacingOutputStream(const ReplacingOutputStream&) = delete;
	ReplacingOutputStream& operator=(const ReplacingOutputStream&) = delete;

	/**
	 * Writes n bytes; throws io::IOException "Failed to write {1} bytes to
	 * {0}, with errno {2} ({3})" when they cannot be written. After a failure
	 * every further write fails the same way, and the old file is kept.
	 */
	void write(const void* src, int n) override;

	/**
	 * Makes the written bytes the file's contents. When that fails, throws
	 * io::IOException "Failed to write {1} bytes to {0}", with {1} the number
	 * of bytes written in all, followed by the step that failed (writing,
	 * syncing or renaming), its errno and the errno's words; the old file
	 * stays as it was. A stream whose write failed fails here too. Closing a
	 * closed stream does nothing.
	 */
	void close();

	/** The path of the target file, as given. */
	lang::String toString() const override;

private:
	/** The steps of replacing the file that can fail after it was opened. */
	enum Step
	{
		WRITING,
		SYNCING,
		RENAMING
	};

	/** The handle of the target's folder; every name below is relative to it. -1 once closed. */
	int m_folder;
	FILE* m_file;
	lang::String m_path;
	/** The target's last name, and the temporary file beside it that close renames over it. */
	lang::String m_name;
	lang::String m_tempName;
	int64_t m_written;
	/** The step that failed and its errno (0 until one fails), reported again by every later write and close. */
	Step m_failedStep;
	int m_error;
	/** Exceptions in flight at construction; more at destruction means the stream is being unwound. */
	int m_uncaughtAtOpen;

	void removeStaleTemporaries();
	void openTemporary();
	void discard();
	void closeFolder();
	[[noreturn]] void failOpen(int error);
	[[noreturn]] void fail(double bytes, Step step, int error);
	[[noreturn]] void failWrite(double bytes, Step step, int error);
};

} // io
