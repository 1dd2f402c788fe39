// Output stream that replaces one file whole: the bytes go to a temporary file beside it, renamed into place at close.
#include "io/ReplacingOutputStream.h"

#include "io/ErrorText.h"
#include "io/IOException.h"
#include "lang/Format.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io
{

namespace
{
/** Temporary names tried before giving up when others exist (left by a crash, or another writer's). */
const int MAX_TEMP_ATTEMPTS = 100;
/** Room for the temporary name's suffix: pid, counter and ".tmp". */
const int TEMP_SUFFIX_BYTES = 48;

/** The mode of a new file before the umask, as the C library's fopen makes it. */
const mode_t NEW_FILE_MODE = 0666;
/** The bits of a mode that a replaced file keeps: who may read, write and run it. */
const mode_t PERMISSION_BITS = S_IRWXU | S_IRWXG | S_IRWXO;

/** Digits of the largest process id in a temporary file's name. */
const int MAX_PID_DIGITS = 10;

/** Distinguishes the temporary files of writers of one process. */
std::atomic<unsigned> g_tempCounter(0);

/** What follows the last '/' of path: the name of the file in its folder. */
lang::String lastNameOf(const lang::String& path)
{
	const char* slash = strrchr(path.c_str(), '/');
	return slash ? lang::String(slash + 1) : path;
}

/** A handle of the folder that holds path ("." for a bare name); throws the stream's open failure. */
int openFolderOf(const lang::String& path)
{
	const char* text = path.c_str();
	const char* slash = strrchr(text, '/');
	const lang::String folder = !slash ? lang::String(".") : slash == text ? lang::String("/") :
		lang::String(text, static_cast<int>(slash - text));
	const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		throw IOException(openFailure(path, failureErrno()));
	return fd;
}

/** The process id of a temporary file of target ("<target>.<pid>.<n>.tmp"), or 0 when name is none. */
pid_t writerOf(const char* name, const char* target)
{
	const size_t length = strlen(target);
	if (strncmp(name, target, length) != 0 || name[length] != '.')
		return 0;
	const char* pid = name + length + 1;
	const char* dot = pid;
	while (*dot >= '0' && *dot <= '9')
		++dot;
	if (dot == pid || dot - pid > MAX_PID_DIGITS || *dot != '.')
		return 0;
	const char* counter = dot + 1;
	const char* end = counter;
	while (*end >= '0' && *end <= '9')
		++end;
	if (end == counter || strcmp(end, ".tmp") != 0)
		return 0;
	const long long value = strtoll(pid, nullptr, 10);
	return value > 0 && value <= INT_MAX ? static_cast<pid_t>(value) : 0;
}
} // namespace

ReplacingOutputStream::ReplacingOutputStream(const lang::String& path) :
	ReplacingOutputStream(openFolderOf(path), path)
{
}

ReplacingOutputStream::ReplacingOutputStream(int folder, const lang::String& path) :
	m_folder(folder), m_file(nullptr), m_path(path), m_name(lastNameOf(path)), m_written(0), m_failedStep(WRITING),
	m_error(0), m_uncaughtAtOpen(std::uncaught_exceptions())
{
	// A path that ends in '/' names a folder, which no file can replace.
	if (m_name.length() == 0)
		failOpen(EISDIR);
	removeStaleTemporaries();
	openTemporary();
}

void ReplacingOutputStream::failOpen(int error)
{
	closeFolder();
	throw IOException(openFailure(m_path, error));
}

/**
 * Removes the temporary files of the target that writers left when they were
 * killed before their rename. Only files of processes that are gone go: a
 * live writer (this process included) may be about to rename its own.
 */
void ReplacingOutputStream::removeStaleTemporaries()
{
	const int listing = openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
	if (!dir)
	{
		if (listing >= 0)
			::close(listing);
		return;
	}
	const pid_t self = getpid();
	while (const dirent* entry = readdir(dir))
	{
		const pid_t writer = writerOf(entry->d_name, m_name.c_str());
		if (writer == 0 || writer == self)
			continue;
		// EPERM means the process lives under another user: it is not ours to judge.
		if (kill(writer, 0) != 0 && errno == ESRCH)
			unlinkat(m_folder, entry->d_name, 0);
	}
	closedir(dir);
}

void ReplacingOutputStream::openTemporary()
{
	// A file that is replaced keeps its permission bits (a player's 0600 stays 0600); a new one is made as
	// any file is, 0666 less the umask. The temporary is never more open than the file it replaces. A link
	// is replaced by a regular file with the bits of the file it leads to (a link's own bits are all set).
	struct stat old;
	const bool replacing = fstatat(m_folder, m_name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
	const mode_t mode = replacing ? old.st_mode & PERMISSION_BITS : NEW_FILE_MODE;
	// Beside the target, so the final rename stays inside one file system and is atomic. A new file only:
	// whatever sits at a temporary's name (a link, a FIFO) is passed over, never opened.
	const int pid = static_cast<int>(getpid());
	int fd = -1;
	for (int attempt = 0; attempt < MAX_TEMP_ATTEMPTS && fd < 0; ++attempt)
	{
		char suffix[TEMP_SUFFIX_BYTES];
		snprintf(suffix, sizeof(suffix), ".%d.%u.tmp", pid, g_tempCounter.fetch_add(1));
		m_tempName = m_name;
		m_tempName.append(suffix, static_cast<int>(strlen(suffix)));
		fd = openat(m_folder, m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
			mode);
		if (fd < 0 && errno != EEXIST)
			break;
	}
	// The umask took bits off at the open; the old file's bits are set whole.
	if (fd >= 0 && (!replacing || fchmod(fd, mode) == 0))
	{
		m_file = fdopen(fd, "wb");
		if (m_file)
			return;
	}
	const int error = errno;
	if (fd >= 0)
	{
		::close(fd);
		unlinkat(m_folder, m_tempName.c_str(), 0);
	}
	failOpen(error);
}

ReplacingOutputStream::~ReplacingOutputStream()
{
	if (m_file && (m_error != 0 || std::uncaught_exceptions() > m_uncaughtAtOpen))
		discard();
	try
	{
		close();
	}
	catch (...)
	{
		// A destructor cannot report; close has already kept the old file.
	}
	closeFolder();
}

void ReplacingOutputStream::write(const void* src, int n)
{
	if (n <= 0)
		return;
	if (m_error != 0)
		failWrite(n, m_failedStep, m_error);
	if (!m_file)
		failWrite(n, WRITING, EBADF);
	errno = 0;
	const size_t wrote = fwrite(src, 1, n, m_file);
	m_written += n;
	if (wrote < static_cast<size_t>(n) && ferror(m_file))
		fail(n, WRITING, failureErrno());
}

void ReplacingOutputStream::close()
{
	if (!m_file)
		return;
	if (m_error != 0)
	{
		discard();
		failWrite(static_cast<double>(m_written), m_failedStep, m_error);
	}

	FILE* file = m_file;
	m_file = nullptr;
	const double bytes = static_cast<double>(m_written);
	// Each step runs only when the one before worked; the first failure is the one reported.
	Step failed = WRITING;
	int error = 0;
	errno = 0;
	if (fflush(file) != 0 || ferror(file))
	{
		error = failureErrno();
	}
	else if (fsync(fileno(file)) != 0)
	{
		failed = SYNCING;
		error = failureErrno();
	}
	errno = 0;
	if (fclose(file) != 0 && error == 0)
		error = failureErrno();
	if (error == 0 && renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0)
	{
		failed = RENAMING;
		error = failureErrno();
	}
	if (error != 0)
	{
		unlinkat(m_folder, m_tempName.c_str(), 0);
		closeFolder();
		fail(bytes, failed, error);
	}
	// Makes the rename durable. Best effort: should this fail, a power loss can at worst bring back the old file.
	fsync(m_folder);
	closeFolder();
}

void ReplacingOutputStream::fail(double bytes, Step step, int error)
{
	// Every later write and close reports this failure again; the old file stays as it was.
	m_failedStep = step;
	m_error = error;
	failWrite(bytes, step, error);
}

void ReplacingOutputStream::discard()
{
	if (m_file)
	{
		fclose(m_file);
		m_file = nullptr;
	}
	unlinkat(m_folder, m_tempName.c_str(), 0);
	closeFolder();
}

void ReplacingOutputStream::closeFolder()
{
	if (m_folder >= 0)
		::close(m_folder);
	m_folder = -1;
}

void ReplacingOutputStream::failWrite(double bytes, Step step, int error)
{
	if (step == WRITING)
		throw IOException(writeFailure(m_path, bytes, error));
	// The steps after the writing add the one that failed to the same words.
	static const char* const afterWriting[] = {
		"Failed to write {1} bytes to {0}: syncing them failed with errno {2} ({3})",
		"Failed to write {1} bytes to {0}: renaming them into place failed with errno {2} ({3})",
	};
	throw IOException(lang::Format(afterWriting[step - SYNCING], m_path, bytes, error, errorText(error)));
}

lang::String ReplacingOutputStream::toString() const
{
	return m_path;
}

} // io
