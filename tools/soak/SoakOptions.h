// The soak's command line: seed, length, pace and way of force-closes, hang limit, the game and its data set.
#pragma once

#include <cstdio>
#include <string>

namespace soak
{

/** How the soak force-closes the game window. */
enum class CloseWay
{
	WINDOW,     // destroys the window, as a window manager's force-close does
	CONNECTION, // kills the game's X connection, as xkill does
	BOTH,       // each way in turn, the window first
};

struct SoakOptions
{
	unsigned seed = 1;
	/** How long to play, in seconds. */
	int seconds = 60;
	/** Mean seconds between two force-closes of the game window (each between half and one and a half of it). */
	int closeEvery = 240;
	CloseWay closeBy = CloseWay::BOTH;
	/** Games to play: the soak ends once this many have ended, --seconds then only bounding it (0: no count). */
	int games = 0;
	/** Actions to take: the soak ends once it has taken this many, --seconds then only bounding it (0: no count). */
	int actions = 0;
	/** Seconds without an answer to pings (or, at start, without a window) that make a hang. */
	int hangSeconds = 30;
	/** Seconds between two lines of progress. */
	int reportEvery = 60;
	/** Keep the logs and documents folder after a run that passed too. */
	bool keep = false;
	/** Only print the usage (--help). */
	bool help = false;
	std::string game;
	std::string bundle;
};

/** Reads the command line; false (with a message printed) when it is not understood. */
bool parseOptions(int argc, char** argv, SoakOptions& options);

void printUsage(FILE* to, const char* program);

} // soak
