// Output stream that safely replaces a file in the player's data folder.
#include "io/AppDataOutputStream.h"

#include "io/AppDataPath.h"
#include "io/IOException.h"
#include "lang/Format.h"

#include <atomic>
#include <cerrno>
#include <cstring>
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

/** Distinguishes the temporary files of writers of one process. */
std::atomic<unsigned> g_tempCounter(0);

/**
 * Makes the rename durable. Best effort: when this fails after the rename,
 * a power loss can at worst bring back the old file, which is still whole.
 */
void syncFolderOf(const lang::String& path)
{
	const char* text = path.c_str();
	const char* slash = strrchr(text, '/');
	lang::String folder;
	if (!slash)
		folder = ".";
	else if (slash == text)
		folder = "/";
	else
		folder.assign(text, static_cast<int>(slash - text));
	const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	fsync(fd);
	::close(fd);
}
} // namespace

lang::String AppDataOutputStream::m_appDataPath;

void AppDataOutputStream::setAppDataPath(const lang::String& folder)
{
	m_appDataPath = folder;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) :
	m_file(nullptr), m_written(0), m_failed(false), m_uncaughtAtOpen(std::uncaught_exceptions())
{
	if (!resolveAppDataPath(m_appDataPath, name, &m_path))
		throw IOException(lang::Format("Failed to open {0} for writing, with errno {1}", m_path, EACCES));
	openTemporary();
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
	throw IOException(lang::Format("Failed to open {0} for writing, with errno {1}", m_path, error));
}

AppDataOutputStream::~AppDataOutputStream()
{
	if (!m_file)
		return;
	if (m_failed || std::uncaught_exceptions() > m_uncaughtAtOpen)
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
	if (!m_file || m_failed)
		failWrite(n);
	const size_t wrote = fwrite(src, 1, n, m_file);
	m_written += n;
	if (wrote < static_cast<size_t>(n) && ferror(m_file))
	{
		m_failed = true;
		failWrite(n);
	}
}

void AppDataOutputStream::close()
{
	if (!m_file)
		return;
	if (m_failed)
	{
		discard();
		failWrite(static_cast<double>(m_written));
	}

	FILE* file = m_file;
	m_file = nullptr;
	bool ok = fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0;
	if (fclose(file) != 0)
		ok = false;
	if (ok && rename(m_tempPath.c_str(), m_path.c_str()) != 0)
		ok = false;
	if (!ok)
	{
		unlink(m_tempPath.c_str());
		m_failed = true;
		failWrite(static_cast<double>(m_written));
	}
	syncFolderOf(m_path);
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

void AppDataOutputStream::failWrite(double bytes)
{
	throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_path, bytes));
}

lang::String AppDataOutputStream::toString() const
{
	return m_path;
}

} // io
