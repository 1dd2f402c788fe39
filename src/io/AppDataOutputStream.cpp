// Output stream that safely replaces a file in the player's data folder.
#include "io/AppDataOutputStream.h"

#include "io/AppDataPath.h"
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
#include <unistd.h>

namespace io
{

namespace
{
/** Temporary names tried before giving up when others exist (left by a crash, or another writer's). */
const int MAX_TEMP_ATTEMPTS = 100;
/** Room for the temporary name's suffix: pid, counter and ".tmp". */
const int TEMP_SUFFIX_BYTES = 48;

/** Digits of the largest process id in a temporary file's name. */
const int MAX_PID_DIGITS = 10;

/** Distinguishes the temporary files of writers of one process. */
std::atomic<unsigned> g_tempCounter(0);

/** The folder part of path ("." for a bare name) and where its file name starts. */
lang::String folderOf(const lang::String& path, const char** fileName)
{
	const char* text = path.c_str();
	const char* slash = strrchr(text, '/');
	*fileName = slash ? slash + 1 : text;
	if (!slash)
		return ".";
	if (slash == text)
		return "/";
	return lang::String(text, static_cast<int>(slash - text));
}

/**
 * Makes the rename durable. Best effort: when this fails after the rename,
 * a power loss can at worst bring back the old file, which is still whole.
 */
void syncFolderOf(const lang::String& path)
{
	const char* fileName = nullptr;
	const int fd = open(folderOf(path, &fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	fsync(fd);
	::close(fd);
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

/**
 * Removes the temporary files of path that writers left when they were
 * killed before their rename. Only files of processes that are gone go: a
 * live writer (this process included) may be about to rename its own.
 */
void removeStaleTemporaries(const lang::String& path)
{
	const char* target = nullptr;
	const lang::String folder = folderOf(path, &target);
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return;
	const pid_t self = getpid();
	while (const dirent* entry = readdir(dir))
	{
		const pid_t writer = writerOf(entry->d_name, target);
		if (writer == 0 || writer == self)
			continue;
		// EPERM means the process lives under another user: it is not ours to judge.
		if (kill(writer, 0) != 0 && errno == ESRCH)
			unlinkat(dirfd(dir), entry->d_name, 0);
	}
	closedir(dir);
}
} // namespace

lang::String AppDataOutputStream::m_appDataPath;

void AppDataOutputStream::setAppDataPath(const lang::String& folder)
{
	m_appDataPath = folder;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) :
	m_file(nullptr), m_written(0), m_failedStep(WRITING), m_error(0),
	m_uncaughtAtOpen(std::uncaught_exceptions())
{
	if (!resolveAppDataPath(m_appDataPath, name, &m_path))
		failOpen(EACCES);
	removeStaleTemporaries(m_path);
	openTemporary();
}

void AppDataOutputStream::failOpen(int error)
{
	throw IOException(openFailure(m_path, error));
}

void AppDataOutputStream::openTemporary()
{
	// Beside the target, so the final rename stays inside one file system and is atomic.
	const int pid = static_cast<int>(getpid());
	int fd = -1;
	for (int attempt = 0; attempt < MAX_TEMP_ATTEMPTS && fd < 0; ++attempt)
	{
		char suffix[TEMP_SUFFIX_BYTES];
		snprintf(suffix, sizeof(suffix), ".%d.%u.tmp", pid, g_tempCounter.fetch_add(1));
		m_tempPath = m_path;
		m_tempPath.append(suffix, static_cast<int>(strlen(suffix)));
		fd = open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd < 0 && errno != EEXIST)
			break;
	}
	if (fd >= 0)
	{
		m_file = fdopen(fd, "wb");
		if (m_file)
			return;
	}
	const int error = errno;
	if (fd >= 0)
	{
		::close(fd);
		unlink(m_tempPath.c_str());
	}
	failOpen(error);
}

AppDataOutputStream::~AppDataOutputStream()
{
	if (!m_file)
		return;
	if (m_error != 0 || std::uncaught_exceptions() > m_uncaughtAtOpen)
	{
		discard();
		return;
	}
	try
	{
		close();
	}
	catch (...)
	{
		// A destructor cannot report; close has already kept the old file.
	}
}

void AppDataOutputStream::write(const void* src, int n)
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

void AppDataOutputStream::close()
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
	if (error == 0 && rename(m_tempPath.c_str(), m_path.c_str()) != 0)
	{
		failed = RENAMING;
		error = failureErrno();
	}
	if (error != 0)
	{
		unlink(m_tempPath.c_str());
		fail(bytes, failed, error);
	}
	syncFolderOf(m_path);
}

void AppDataOutputStream::fail(double bytes, Step step, int error)
{
	// Every later write and close reports this failure again; the old file stays as it was.
	m_failedStep = step;
	m_error = error;
	failWrite(bytes, step, error);
}

void AppDataOutputStream::discard()
{
	if (m_file)
	{
		fclose(m_file);
		m_file = nullptr;
	}
	unlink(m_tempPath.c_str());
}

void AppDataOutputStream::failWrite(double bytes, Step step, int error)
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

lang::String AppDataOutputStream::toString() const
{
	return m_path;
}

} // io
