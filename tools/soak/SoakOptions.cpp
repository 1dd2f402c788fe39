// The soak's command line: seed, length, pace of force-closes, hang limit, the game and its data set.
#include "SoakOptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace soak
{

namespace
{
// Accepts the text only when strtol reads it to its very end and the value lies from least to
// most: "12x" fails on its end, "0" fails where least is 1, and errno catches a number beyond the
// range of long.
bool parseNumber(const char* text, long least, long most, long& value)
{
	char* end = nullptr;
	errno = 0;
	const long n = strtol(text, &end, 10);
	if (errno != 0 || !end || *end != 0 || n < least || n > most)
		return false;
	value = n;
	return true;
}
} // namespace

void printUsage(FILE* to, const char* program)
{
	fprintf(to,
		"usage: %s [--seed N] [--seconds N] [--games N] [--actions N] [--close-every N]\n"
		"          [--close-by window|connection|both] [--hang-seconds N] [--report-every N] [--keep]\n"
		"          GAME BUNDLE_FOLDER\n"
		"Plays seeded random input into GAME on an Xvfb of its own (clicks, drags, bursts of clicks, keys,\n"
		"resizes, the game's windows destroyed from outside) for --seconds (default 60), restarting the game\n"
		"whenever it ends, and reports crashes, hangs, failed exits, sanitizer reports, leaks, games whose\n"
		"leak check did not run, and memory over time. Each game window is force-closed some --close-every\n"
		"seconds (default 240) after it shows: --close-by window destroys it, connection kills the game's X\n"
		"connection, both (the default) takes each way in turn. --games N ends the soak once N games have\n"
		"ended, --actions N once it has taken N actions, however long that takes within --seconds.\n"
		"Exit status: 0 passed, 1 a fault was found, 2 the soak could not run.\n",
		program);
}

// Walks the arguments once, and an option that takes a value consumes the next one; the first two
// words without a leading '-' are the game and then the bundle folder, in that order.
bool parseOptions(int argc, char** argv, SoakOptions& options)
{
	for (int i = 1; i < argc; ++i)
	{
		const char* name = argv[i];
		long value = 0;
		int* target = nullptr;
		long least = 1;
		// An option that needs a value but comes last skips every branch that takes one and is
		// then reported as unknown.
		if (std::strcmp(name, "--seed") == 0 && i + 1 < argc)
		{
			if (!parseNumber(argv[++i], 0, UINT_MAX, value))
			{
				fprintf(stderr, "soak: --seed needs a whole number from 0 to %u\n", UINT_MAX);
				return false;
			}
			options.seed = static_cast<unsigned>(value);
			continue;
		}
		if (std::strcmp(name, "--keep") == 0)
		{
			options.keep = true;
			continue;
		}
		if (std::strcmp(name, "--help") == 0)
		{
			options.help = true;
			// Returns at once, so the rest of the line goes unchecked and no game or folder is
			// needed.
			return true;
		}
		if (std::strcmp(name, "--close-by") == 0 && i + 1 < argc)
		{
			const char* way = argv[++i];
			if (std::strcmp(way, "window") == 0)
				options.closeBy = CloseWay::WINDOW;
			else if (std::strcmp(way, "connection") == 0)
				options.closeBy = CloseWay::CONNECTION;
			else if (std::strcmp(way, "both") == 0)
				options.closeBy = CloseWay::BOTH;
			else
			{
				fprintf(stderr, "soak: --close-by takes window, connection or both, not \"%s\"\n", way);
				return false;
			}
			continue;
		}
		// These all take a least of 1, so the 0 of --games and --actions, meaning no count, is had
		// only by leaving the option out.
		if (std::strcmp(name, "--seconds") == 0)
			target = &options.seconds;
		else if (std::strcmp(name, "--games") == 0)
			target = &options.games;
		else if (std::strcmp(name, "--actions") == 0)
			target = &options.actions;
		else if (std::strcmp(name, "--close-every") == 0)
			target = &options.closeEvery;
		else if (std::strcmp(name, "--hang-seconds") == 0)
			target = &options.hangSeconds;
		else if (std::strcmp(name, "--report-every") == 0)
			target = &options.reportEvery;
		if (target && i + 1 < argc)
		{
			if (!parseNumber(argv[++i], least, INT_MAX, value))
			{
				fprintf(stderr, "soak: %s needs a positive whole number, not \"%s\"\n", name, argv[i]);
				return false;
			}
			*target = static_cast<int>(value);
		}
		else if (name[0] == '-')
		{
			fprintf(stderr, "soak: unknown option %s\n", name);
			return false;
		}
		else if (options.game.empty())
			options.game = name;
		else if (options.bundle.empty())
			options.bundle = name;
		else
		{
			fprintf(stderr, "soak: one game and one bundle folder, not \"%s\"\n", name);
			return false;
		}
	}
	// Checked after the loop, as either word may come anywhere among the options.
	if (options.game.empty() || options.bundle.empty())
	{
		fprintf(stderr, "soak: name the game and its bundle folder\n");
		return false;
	}
	return true;
}

} // soak
