// Output stream that safely replaces a file in the player's data folder (the application's documents folder).
#pragma once

#include "io/OutputStream.h"

#include <cstdint>
#include <cstdio>

namespace io
{

/**
 * Writes a file named relative to the engine-wide output folder, which the
 * application shell sets at launch. The player's saves must survive a crash
 * or a full disk, so the bytes go to a temporary file beside the target and
 * the target is replaced only when the stream closes successfully (flush,
 * fsync, rename, fsync of the folder). Until then, and after any failure,
 * the old file stays exactly as it was. The bytes written are the file's
 * bytes: the format of the file does not change.
 *
 * close reports failures. The destructor closes a stream that is still open
 * the same way but silently, except while an exception unwinds past the
 * stream: then the half-written file is dropped and the old one kept.
 */
class AppDataOutputStream : public OutputStream
{
public:
	/** Sets the folder of output streams created from now on; open streams keep their paths. */
	static void setAppDataPath(const lang::String& folder);

	/**
	 * Prepares to replace folder/name, first removing the temporary files of
	 * that name that killed writers left behind. Throws io::IOException
	 * "Failed to open {0} for writing, with errno {1} ({2})" with the full
	 * path and the errno's words when no file can be created beside it, or
	 * with EACCES when the cleaned path leaves the folder; the path's own
	 * io::IOException when it is too long.
	 */
	explicit AppDataOutputStream(const lang::String& name);
	~AppDataOutputStream() override;

	AppDataOutputStream(const AppDataOutputStream&) = delete;
	AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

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

	/** The full path of the target file. */
	lang::String toString() const override;

private:
	/** The folder every output stream writes its name in; empty before launch and after shutdown. */
	static lang::String m_appDataPath;

	/** The steps of replacing the file that can fail after it was opened. */
	enum Step
	{
		WRITING,
		SYNCING,
		RENAMING
	};

	FILE* m_file;
	lang::String m_path;
	/** Where the bytes go until close renames the file over m_path. */
	lang::String m_tempPath;
	int64_t m_written;
	/** The step that failed and its errno (0 until one fails), reported again by every later write and close. */
	Step m_failedStep;
	int m_error;
	/** Exceptions in flight at construction; more at destruction means the stream is being unwound. */
	int m_uncaughtAtOpen;

	void openTemporary();
	void discard();
	[[noreturn]] void failOpen(int error);
	[[noreturn]] void fail(double bytes, Step step, int error);
	[[noreturn]] void failWrite(double bytes, Step step, int error);
};

} // io
