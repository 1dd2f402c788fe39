// The sanitizer reports that the game's programs wrote to the folder the soak gave them.
#pragma once

#include <string>
#include <vector>

namespace soak
{

/**
 * One report file of a process: PROGRAM.PID, or PROGRAM.undefined.PID for the undefined-behaviour
 * checker's (pf/ChildProgramReports.h).
 */
struct ProgramReport
{
	std::string name;
	std::string path;
	std::string text;
};

/** The report files in the folder, in the order of their names; none where it is empty or missing. */
std::vector<ProgramReport> programReports(const std::string& folder);

/** The whole text of a file; empty where it cannot be read. */
std::string readWholeFile(const std::string& path);

} // soak
