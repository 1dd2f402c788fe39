// Input stream over a file in the player's data folder (the application's documents folder).
#pragma once

#include "io/InputStream.h"

#include <cstdio>

namespace io
{

/**
 * Reads a file named relative to the engine-wide input folder, which the
 * application shell sets at launch. The name is joined and cleaned by
 * io::PathName; a name whose cleaned path leaves the folder is refused. The
 * stream's name in toString and in every message is the full path. The file
 * bundle is never consulted, and skip reads and discards.
 */
class AppDataInputStream : public InputStream
{
public:
	/** Sets the folder of input streams created from now on; open streams keep their paths. */
	static void setAppDataPath(const lang::String& folder);

	/**
	 * The full path a stream opened on name now would read, whole (messages cut long
	 * names); name as it is when it cannot be joined to the folder.
	 */
	static lang::String pathOf(const lang::String& name);

	/**
	 * Opens folder/name with mode "rb". Throws io::IOException "Failed to
	 * open {0}" with the full path (its last 124 bytes behind "... " when it
	 * is longer than 128) when the file cannot be opened, with the open's
	 * errno (getErrno; ENOENT: there is no such file), or when the path
	 * leaves the folder (errno 0), and the path's own io::IOException when
	 * it is too long.
	 * A file that is no regular file is refused with
	 * io::DataCorruptedException (io::openRegularFile): the open never waits
	 * on another process.
	 */
	explicit AppDataInputStream(const lang::String& name);
	~AppDataInputStream() override;

	AppDataInputStream(const AppDataInputStream&) = delete;
	AppDataInputStream& operator=(const AppDataInputStream&) = delete;

	/** Throws io::IOException "Failed to read {1} bytes from {0}" with the read's errno when the read fails. */
	int read(void* dst, int n) override;
	/** Hands whence (0, 1 or 2, the C library's own values) to the C library; any other whence fails. */
	bool seek(int offset, int whence) override;
	/** Throws io::IOException "Failed to seek {0}" with the errno when the length cannot be measured. */
	int available() override;
	lang::String toString() const override;

private:
	/** The folder every input stream opens its name in; empty before launch and after shutdown. */
	static lang::String m_appDataPath;

	FILE* m_file;
	lang::String m_path;
};

} // io
