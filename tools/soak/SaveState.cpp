// What a game's save file was at one moment, so that the soak can tell whether a close wrote it anew.
#include "SaveState.h"

#include <sys/stat.h>

namespace soak
{

namespace
{
const long long NS_PER_SECOND = 1000000000LL;

long long nanoseconds(const timespec& t)
{
	return static_cast<long long>(t.tv_sec) * NS_PER_SECOND + t.tv_nsec;
}
} // namespace

SaveState SaveState::of(const std::string& path)
{
	SaveState state;
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return state;
	state.exists = true;
	state.inode = info.st_ino;
	state.size = info.st_size;
	state.modifiedNs = nanoseconds(info.st_mtim);
	state.changedNs = nanoseconds(info.st_ctim);
	return state;
}

bool SaveState::writtenSince(const SaveState& before) const
{
	if (!exists)
		return false;
	return !before.exists || inode != before.inode || size != before.size || modifiedNs != before.modifiedNs ||
		changedNs != before.changedNs;
}

} // soak
