// The sanitizer reports that the game's programs wrote to the folder the soak gave them.
#pragma once

#include <string>
#include <vector>

namespace soak
{

/** One process's report file: PROGRAM.PID (pf/ChildProgramReports.h). */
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
