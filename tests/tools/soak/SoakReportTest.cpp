// The soak's judging of a game's memory: steady growth is a fault however short the game, a page is not.
#include "soak/SoakReport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

const long MB = 1024;
/** Where each game starts: the game with the toolkits loaded. */
const long BASE_KB = 160 * MB;
/** When its loop first answered. */
const long UP_MS = 1500;

/** A few MB up and down from one second to the next, as the game's figure goes. */
long noise(long second)
{
	return ((second * 7919) % 7 - 3) * MB;
}

long flat(long second)
{
	return BASE_KB + noise(second);
}

long growing5MBaSecond(long second)
{
	return BASE_KB + second * 5 * MB + noise(second);
}

long growing3MBaSecond(long second)
{
	return BASE_KB + second * 3 * MB + noise(second);
}

/** The sanitizer's quarantine filling as freed memory is held back. */
long quarantineFilling(long second)
{
	return BASE_KB + second * MB * 3 / 10 + noise(second);
}

/** A page's processes (140 MB) started half-way through a 30 s game and kept to its end. */
long pageOpenedAndKept(long second)
{
	return flat(second) + (second >= 15 ? 140 * MB : 0);
}

/** A page's processes started and ended again, two seconds at a time. */
long pagesComingAndGoing(long second)
{
	return flat(second) + (second % 6 >= 4 ? 140 * MB : 0);
}

/** The data set and the first screens loaded in bursts in the first seconds, then nothing. */
long loadingThenFlat(long second)
{
	return flat(second) + std::min(second, 6L) * 40 * MB;
}

/** Half a megabyte a second: too slow for the rate, caught over minutes. */
long growingSlowly(long second)
{
	return BASE_KB + second * MB / 2 + noise(second);
}

struct Case
{
	const char* what;
	long (*kB)(long second);
	long seconds;
	bool fault;
};

const Case CASES[] = {
	{"5 MB a second in a game of 30 s", growing5MBaSecond, 30, true},
	{"3 MB a second in a game of 20 s", growing3MBaSecond, 20, true},
	{"5 MB a second in a game of 300 s", growing5MBaSecond, 300, true},
	{"a flat game of 30 s", flat, 30, false},
	{"a flat game of 300 s", flat, 300, false},
	{"the quarantine filling in a game of 60 s", quarantineFilling, 60, false},
	{"a page opened half-way and kept", pageOpenedAndKept, 30, false},
	{"pages coming and going", pagesComingAndGoing, 30, false},
	{"loading in bursts at the start", loadingThenFlat, 30, false},
	{"5 MB a second in a game too short to judge", growing5MBaSecond, 10, false},
	{"half a megabyte a second over 300 s", growingSlowly, 300, true},
};

TEST(SoakReportTest, AGamesMemoryGrowingSteadilyFastIsAFaultHoweverShortTheGame)
{
	for (const Case& c : CASES)
	{
		SCOPED_TRACE(c.what);
		soak::SoakReport report;
		for (long second = 0; second <= c.seconds; ++second)
			report.sample(1, second * 1000, c.kB(second));
		report.judgeMemory(1, UP_MS, static_cast<int>(c.seconds), "game-1.log");
		EXPECT_EQ(c.fault, !report.passed());
	}
}

} // namespace
