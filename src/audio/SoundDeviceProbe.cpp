// The process's one look for a sound device, kept quiet when there is none.
#include "audio/SoundDeviceProbe.h"

#include <AL/alc.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>

namespace audio
{

namespace
{

/** Bytes of the libraries' lines read back from one probe; they are a few lines, past this is noise. */
const size_t MOST_KEPT_BYTES = 64 * 1024;

std::once_flag s_probed;
bool s_found = false;

/** Threads of this process as the kernel counts them; 0 when that cannot be read. */
int threadsInProcess()
{
	FILE* status = fopen("/proc/self/status", "re");
	if (!status)
		return 0;
	int threads = 0;
	char line[256];
	while (fgets(line, sizeof(line), status))
	{
		if (sscanf(line, "Threads: %d", &threads) == 1)
			break;
	}
	fclose(status);
	return threads;
}

/**
 * Sends standard error into a memory file while it lives, where the process has one thread (no other
 * thread's message can be caught); does nothing else.
 */
class StandardErrorKeptAside
{
public:
	StandardErrorKeptAside() : m_saved(-1), m_file(-1)
	{
		if (threadsInProcess() != 1)
			return;
		fflush(stderr);
		m_file = memfd_create("sound-probe", MFD_CLOEXEC);
		if (m_file >= 0)
			m_saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
		if (m_saved < 0 || dup2(m_file, STDERR_FILENO) < 0)
			release();
	}

	~StandardErrorKeptAside() { giveBack(); }

	StandardErrorKeptAside(const StandardErrorKeptAside&) = delete;
	StandardErrorKeptAside& operator=(const StandardErrorKeptAside&) = delete;

	/** Puts standard error back; returns what was written to it meanwhile ("" once given back). */
	std::string giveBack()
	{
		std::string kept;
		if (m_saved < 0)
			return kept;
		fflush(stderr);
		dup2(m_saved, STDERR_FILENO);
		char block[4096];
		ssize_t got = 0;
		while (kept.size() < MOST_KEPT_BYTES && (got = pread(m_file, block, sizeof(block), kept.size())) > 0)
			kept.append(block, static_cast<size_t>(got));
		release();
		return kept;
	}

private:
	int m_saved;
	int m_file;

	void release()
	{
		if (m_saved >= 0)
			close(m_saved);
		if (m_file >= 0)
			close(m_file);
		m_saved = -1;
		m_file = -1;
	}
};

/** Opens the default device and closes it again; s_found says whether it opened. */
void openAndClose()
{
	ALCdevice* device = alcOpenDevice(nullptr);
	s_found = device != nullptr;
	if (device)
		alcCloseDevice(device);
}

void probe()
{
	StandardErrorKeptAside aside;
	// The libraries set themselves up on the thread that first calls them. Set up on the main thread, they
	// made the sanitizer build's leak check at exit crash now and then; a thread of the probe's own, as the
	// outputs' openers are, does not. The caller only waits meanwhile, so no line but the libraries' is kept.
	try
	{
		std::thread(openAndClose).join();
	}
	catch (const std::system_error&)
	{
		openAndClose();
	}
	const std::string said = aside.giveBack();
	// With a device, what the libraries said is about the device the game will play on: the player sees it.
	if (s_found && !said.empty())
		fwrite(said.data(), 1, said.size(), stderr);
}

} // namespace

bool SoundDeviceProbe::found()
{
	std::call_once(s_probed, probe);
	return s_found;
}

} // audio
