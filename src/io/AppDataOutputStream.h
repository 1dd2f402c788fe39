// Output stream that safely replaces a file in the player's data folder (the application's documents folder).
#pragma once

#include "io/ReplacingOutputStream.h"

namespace io
{

/**
 * Writes a file named relative to the engine-wide output folder, which the
 * application shell sets at launch. The player's saves must survive a crash
 * or a full disk, so the file is replaced whole as io::ReplacingOutputStream
 * does: until a successful close, and after any failure, the old file stays
 * exactly as it was.
 */
class AppDataOutputStream : public ReplacingOutputStream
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

private:
	/** The folder every output stream writes its name in; empty before launch and after shutdown. */
	static lang::String m_appDataPath;
};

} // io
