// The ends of the game's programs that the game's output tells of and nobody gave them: each a fault.
#include "ProgramEnds.h"

#include <sstream>

namespace soak
{

namespace
{
/** How the game starts its line for each program's process that ended without saying why. */
const struct
{
	const char* head;
	const char* program;
} ENDS_TOLD[] = {
	{"A web page closed: its process ", "webview-host"},
	{"A message box closed: its process ", "alertbox-dialog"},
};
const std::string EXITED = "exited with status ";
const std::string SIGNALLED = "was ended by signal ";

/** Whether how, the game's words after "its process ", tells of a failure status or a signal. */
bool failed(const std::string& how)
{
	if (how.compare(0, SIGNALLED.size(), SIGNALLED) == 0)
		return true;
	if (how.compare(0, EXITED.size(), EXITED) != 0)
		return false;
	// Digits, and not all of them 0: status 0 is no failure.
	const std::string status = how.substr(EXITED.size());
	return status.find_first_not_of("0123456789") == std::string::npos &&
		status.find_first_not_of('0') != std::string::npos;
}
} // namespace

std::vector<ProgramEnd> unexplainedProgramEnds(const std::string& text)
{
	std::vector<ProgramEnd> ends;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
	{
		for (const auto& told : ENDS_TOLD)
		{
			const std::string head = told.head;
			const size_t at = line.find(head);
			if (at == std::string::npos)
				continue;
			const std::string how = line.substr(at + head.size());
			if (failed(how))
				ends.push_back({told.program, how});
		}
	}
	return ends;
}

} // soak
