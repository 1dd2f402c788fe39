// Opening a file for reading only when it is a regular file, without waiting on another process.
#include "io/RegularFile.h"

#include "io/DataCorruptedException.h"
#include "lang/Format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io
{

namespace
{
const char* kindOf(mode_t mode)
{
	if (S_ISDIR(mode))
		return "folder";
	if (S_ISFIFO(mode))
		return "FIFO";
	if (S_ISSOCK(mode))
		return "socket";
	if (S_ISCHR(mode) || S_ISBLK(mode))
		return "device";
	return "special file";
}

[[noreturn]] void refuse(const lang::String& shown, mode_t mode)
{
	throw DataCorruptedException(lang::Format("{0} is a {1}, not a regular file", shown, kindOf(mode)));
}

/** openRegularFile of name in folder (AT_FDCWD: the current one), with extra open flags. */
FILE* openRegularFileIn(int folder, const char* name, int openFlags, const lang::String& shown)
{
	const int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | openFlags);
	if (fd < 0)
	{
		// A socket cannot be opened at all; say what it is rather than give a bare errno.
		const int error = errno;
		struct stat info;
		const int statFlags = (openFlags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
		if (error == ENXIO && fstatat(folder, name, &info, statFlags) == 0 && S_ISSOCK(info.st_mode))
			refuse(shown, info.st_mode);
		errno = error;
		return nullptr;
	}

	struct stat info;
	if (fstat(fd, &info) != 0)
	{
		const int error = errno;
		::close(fd);
		errno = error;
		return nullptr;
	}
	if (!S_ISREG(info.st_mode))
	{
		::close(fd);
		refuse(shown, info.st_mode);
	}

	const int flags = fcntl(fd, F_GETFL);
	FILE* file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
	if (!file)
	{
		const int error = errno;
		::close(fd);
		errno = error;
	}
	return file;
}
} // namespace

FILE* openRegularFile(const char* path, const lang::String& shown)
{
	return openRegularFileIn(AT_FDCWD, path, 0, shown);
}

FILE* openRegularFileAt(int folder, const char* name, const lang::String& shown)
{
	return openRegularFileIn(folder, name, O_NOFOLLOW, shown);
}

FILE* openRegularFileOrNull(const char* path)
{
	try
	{
		return openRegularFile(path, path);
	}
	catch (const DataCorruptedException& e)
	{
		e.print();
		return nullptr;
	}
}

} // io
