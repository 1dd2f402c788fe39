// The soak's command line: seed, length, pace of force-closes, hang limit, the game and its data set.
#pragma once

#include <string>

namespace soak
{

struct SoakOptions
{
	unsigned seed = 1;
	/** How long to play, in seconds. */
	int seconds = 60;
	/** Mean seconds between two force-closes of the game window (each between half and one and a half of it). */
	int closeEvery = 240;
	/** Seconds without an answer to pings (or, at start, without a window) that make a hang. */
	int hangSeconds = 30;
	/** Seconds between two lines of progress. */
	int reportEvery = 60;
	/** Keep the logs and documents folder after a run that passed too. */
	bool keep = false;
	std::string game;
	std::string bundle;
};

/** Reads the command line; false (with a message printed) when it is not understood. */
bool parseOptions(int argc, char** argv, SoakOptions& options);

void printUsage(const char* program);

} // soak
