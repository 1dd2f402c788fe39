// Things that are no regular file, put where the engine expects one: FIFOs, folders, sockets, devices.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport
{

/** Kinds of things the tests put in place of a file. */
enum class NonRegularFile
{
	FIFO,
	FOLDER,
	SOCKET,
	DEVICE
};

/** The kind as the engine's refusal names it ("{path} is a {kind}, not a regular file"). */
inline const char* kindName(NonRegularFile kind)
{
	switch (kind)
	{
	case NonRegularFile::FIFO: return "FIFO";
	case NonRegularFile::FOLDER: return "folder";
	case NonRegularFile::SOCKET: return "socket";
	case NonRegularFile::DEVICE: return "device";
	}
	return "";
}

/** How a test's parameter prints: its kind's name. */
inline void PrintTo(NonRegularFile kind, std::ostream* out)
{
	*out << kindName(kind);
}

/**
 * A bound Unix socket at path. Socket paths are short (108 bytes) and scratch folders can be deep, so
 * the socket is bound through /proc/self/fd/N/name, N an open descriptor of the folder.
 */
inline bool makeSocket(const std::string& path)
{
	const size_t slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
	const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	snprintf(address.sun_path, sizeof(address.sun_path), "/proc/self/fd/%d/%s", dir, path.substr(slash + 1).c_str());
	const bool bound = dir >= 0 && sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
	// The socket file stays when the socket closes; that is all the tests need.
	if (sock >= 0)
		close(sock);
	if (dir >= 0)
		close(dir);
	return bound;
}

/** Puts kind at path (a device is a link to /dev/null); a failure fails the running test. */
inline bool makeNonRegularFile(NonRegularFile kind, const std::string& path)
{
	bool made = false;
	switch (kind)
	{
	case NonRegularFile::FIFO: made = mkfifo(path.c_str(), 0644) == 0; break;
	case NonRegularFile::FOLDER: made = mkdir(path.c_str(), 0755) == 0; break;
	case NonRegularFile::SOCKET: made = makeSocket(path); break;
	case NonRegularFile::DEVICE: made = symlink("/dev/null", path.c_str()) == 0; break;
	}
	if (!made)
		ADD_FAILURE() << "cannot make a " << kindName(kind) << " at " << path;
	return made;
}

/**
 * Whether some process holds the FIFO at path open for reading, found by opening its other end
 * without waiting. A reader that waits for a writer is released by this open, so a test that calls it
 * after the engine's check turns a stall into a failure that names the FIFO.
 */
inline bool fifoHasReader(const std::string& path)
{
	struct stat info;
	if (lstat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode))
		return false;  // a file has taken its place: nobody can wait on that
	const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;  // ENXIO: nobody reads it
	close(fd);
	return true;
}

} // testsupport
