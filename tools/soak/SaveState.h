// What a game's save file was at one moment, so that the soak can tell whether a close wrote it anew.
#pragma once

#include <string>
#include <sys/types.h>

namespace soak
{

/**
 * The file's identity and times: a save written anew (a new file renamed over the old, or the old one
 * rewritten) changes at least one of them; a save that was only left there changes none.
 */
struct SaveState
{
	bool exists = false;
	ino_t inode = 0;
	off_t size = 0;
	long long modifiedNs = 0;
	long long changedNs = 0;

	/** The file's state now. */
	static SaveState of(const std::string& path);

	/** Whether the file is there and was written since before. */
	bool writtenSince(const SaveState& before) const;
};

} // soak
