// Signals set aside as a game or its libraries may, and the masks of them that /proc tells of a process.
#pragma once

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <string>

namespace testsupport
{

/** Gives the test's process a signal ignored and one blocked, as a game or its libraries may, for its life. */
class SignalsSetAside
{
public:
	SignalsSetAside(int ignored, int blocked)
	{
		struct sigaction ignore = {};
		ignore.sa_handler = SIG_IGN;
		m_ignored = ignored;
		sigaction(ignored, &ignore, &m_savedAction);
		sigset_t block;
		sigemptyset(&block);
		sigaddset(&block, blocked);
		pthread_sigmask(SIG_BLOCK, &block, &m_savedMask);
	}

	~SignalsSetAside()
	{
		sigaction(m_ignored, &m_savedAction, nullptr);
		pthread_sigmask(SIG_SETMASK, &m_savedMask, nullptr);
	}

private:
	int m_ignored;
	struct sigaction m_savedAction = {};
	sigset_t m_savedMask;

	SignalsSetAside(const SignalsSetAside&) = delete;
	SignalsSetAside& operator=(const SignalsSetAside&) = delete;
};

/** A mask line of /proc/PID/status ("SigIgn:\t0000000000001000") as a number; 0 when the line is missing. */
inline unsigned long long signalMask(const std::string& status, const std::string& field)
{
	const size_t at = status.find(field + ":");
	return at == std::string::npos ? 0 : strtoull(status.c_str() + at + field.size() + 1, nullptr, 16);
}

/** Whether a signal's bit is set in a mask line of /proc/PID/status. */
inline bool signalInMask(const std::string& status, const std::string& field, int signal)
{
	return (signalMask(status, field) >> (signal - 1)) & 1;
}

} // testsupport
