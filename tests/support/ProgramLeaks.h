// The leaks of the game's programs as the tests that make them leak read them: from their reports' folder.
#pragma once

#include "pf/ChildProgramReports.h"
#include "pf/ProgramTestHooks.h"
#include "support/ScratchDir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

/** LeakSanitizer's check, in the sanitizer build; null elsewhere. */
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace testsupport
{

/** Whether this build checks leaks, the game's programs as the tests: the sanitizer build does. */
inline bool buildChecksLeaks()
{
	return __lsan_do_recoverable_leak_check != nullptr;
}

/**
 * While it lives, the game's programs started leak bytes at each leak of
 * theirs (pf/ProgramTestHooks.h) and write their sanitizer reports to a
 * folder of its own.
 */
class LeakingPrograms
{
public:
	LeakingPrograms(const std::string& folder, int bytes) : m_folder(folder), m_bytes(bytes)
	{
		mkdir(folder.c_str(), 0700);
		setenv(pf::PROGRAM_REPORTS_VARIABLE, folder.c_str(), 1);
		setenv(pf::programtest::LEAK_BYTES_VARIABLE, std::to_string(bytes).c_str(), 1);
	}

	~LeakingPrograms()
	{
		unsetenv(pf::PROGRAM_REPORTS_VARIABLE);
		unsetenv(pf::programtest::LEAK_BYTES_VARIABLE);
	}

	/** Every report written so far, one after the other. */
	std::string reports() const
	{
		std::string all;
		for (const std::string& name : listFolder(m_folder))
			all += readFile(m_folder + "/" + name);
		return all;
	}

	/** The leak checker's line for that many of the programs' leaks made at one place. */
	std::string leakLine(int leaks) const
	{
		return "Direct leak of " + std::to_string(leaks * m_bytes) + " byte(s) in " + std::to_string(leaks) +
			" object(s)";
	}

private:
	std::string m_folder;
	int m_bytes;

	LeakingPrograms(const LeakingPrograms&) = delete;
	LeakingPrograms& operator=(const LeakingPrograms&) = delete;
};

} // testsupport
