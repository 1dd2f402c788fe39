// The leaks of the game's programs as the tests that make them leak read them: from their reports' folder.
#pragma once

#include "pf/ChildProgramReports.h"
#include "pf/ProgramTestHooks.h"
#include "support/ScratchDir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace testsupport
{

/**
 * While it lives, the game's programs started leak BYTES at each leak of
 * theirs (pf/ProgramTestHooks.h) and write their sanitizer reports to a
 * folder of its own.
 */
class LeakingPrograms
{
public:
	/** How many bytes each leak holds: told apart from other leaks by it. */
	static constexpr int BYTES = 4099;

	explicit LeakingPrograms(const std::string& folder) : m_folder(folder)
	{
		mkdir(folder.c_str(), 0700);
		setenv(pf::PROGRAM_REPORTS_VARIABLE, folder.c_str(), 1);
		setenv(pf::programtest::LEAK_BYTES_VARIABLE, std::to_string(BYTES).c_str(), 1);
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
	static std::string leakLine(int leaks)
	{
		return "Direct leak of " + std::to_string(leaks * BYTES) + " byte(s) in " + std::to_string(leaks) +
			" object(s)";
	}

private:
	std::string m_folder;

	LeakingPrograms(const LeakingPrograms&) = delete;
	LeakingPrograms& operator=(const LeakingPrograms&) = delete;
};

} // testsupport
