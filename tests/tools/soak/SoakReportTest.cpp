// The soak's judging of a game's memory: steady growth faster than the rate is a fault in a game whose
// samples stand for it, slower growth is not, and a page is not.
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
/** What a page's processes hold. */
const long PAGE_KB = 140 * MB;

/** Up to so many kB up and down from one second to the next, as the game's figure goes. */
long noise(long second, long mostKB)
{
	return ((second * 7919) % 7 - 3) * mostKB / 3;
}

/** A megabyte's jitter, and the few megabytes a busy game's figure may jump. */
const long STEADY = MB;
const long JUMPY = 3 * MB;

long nothingMore(long)
{
	return 0;
}

/** A page's processes started half-way through a 90 s game and kept to its end. */
long pageOpenedHalfWayAndKept(long second)
{
	return second >= 45 ? PAGE_KB : 0;
}

/** A page's processes started and ended again, two seconds at a time. */
long pagesComingAndGoing(long second)
{
	return second % 6 >= 4 ? PAGE_KB : 0;
}

/** A page's process up one second in three: a third of each part's samples, never its median. */
long pageUpOneSecondInThree(long second)
{
	return second % 3 == 1 ? PAGE_KB : 0;
}

/** The data set and the first screens loaded in bursts in the first seconds, then nothing. */
long loadingAtTheStart(long second)
{
	return std::min(second, 6L) * 40 * MB;
}

/** When a busy machine's game of 40 s runs its first frame, and how often the soak samples it there. */
const long BUSY_UP_MS = 15000;
const long BUSY_SAMPLE_MS = 1400;

/** A screen loaded over the last 15 s of a 40 s game, at 4 MB a second. */
long screenLoadingAtTheEnd(long second)
{
	return std::max(0L, second - 25) * 4 * MB;
}

struct Case
{
	const char* what;
	/** Steady growth, in kB a second. */
	long kBPerSecond;
	/** What else the game's processes hold at each second. */
	long (*besides)(long second);
	/** The most its figure goes up or down from one second to the next. */
	long noiseKB;
	long seconds;
	bool fault;
	/** When its loop first answered, and how often the soak samples it. */
	long upMs = UP_MS;
	long sampleMs = 1000;
};

const Case CASES[] = {
	// Either side of the rate (FAST_GROWTH_KB_PER_SECOND), in the shortest games judged and in longer ones.
	{"1.5 MB a second in a game of 70 s", 3 * MB / 2, nothingMore, STEADY, 70, true},
	{"2.5 MB a second in a game of 70 s", 5 * MB / 2, nothingMore, STEADY, 70, true},
	{"0.5 MB a second in a game of 70 s", MB / 2, nothingMore, STEADY, 70, false},
	{"1.5 MB a second in a game of 80 s", 3 * MB / 2, nothingMore, STEADY, 80, true},
	{"0.5 MB a second in a game of 80 s", MB / 2, nothingMore, STEADY, 80, false},
	{"1.2 MB a second in a game of 90 s", 6 * MB / 5, nothingMore, STEADY, 90, true},
	{"0.8 MB a second in a game of 90 s", 4 * MB / 5, nothingMore, STEADY, 90, false},
	{"1.2 MB a second in a game of 200 s", 6 * MB / 5, nothingMore, STEADY, 200, true},
	{"0.8 MB a second in a game of 200 s", 4 * MB / 5, nothingMore, STEADY, 200, false},
	{"5 MB a second in a jumpy game of 300 s", 5 * MB, nothingMore, JUMPY, 300, true},
	// Too few samples, or parts too close in time, to stand for a rate.
	{"5 MB a second in a game too short to judge", 5 * MB, nothingMore, STEADY, 10, false},
	{"1.5 MB a second in a game of 15 s", 3 * MB / 2, nothingMore, STEADY, 15, false},
	{"2.5 MB a second in a game of 60 s", 5 * MB / 2, nothingMore, STEADY, 60, false},
	{"a screen loaded at the end of a busy machine's game of 40 s", 0, screenLoadingAtTheEnd, JUMPY, 40, false,
		BUSY_UP_MS, BUSY_SAMPLE_MS},
	// Half a megabyte a second: too slow for the rate, caught over minutes.
	{"half a megabyte a second over 300 s", MB / 2, nothingMore, JUMPY, 300, true},
	// A figure that jumps a few MB is no growth, however short the game.
	{"a flat jumpy game of 15 s", 0, nothingMore, JUMPY, 15, false},
	{"a flat jumpy game of 300 s", 0, nothingMore, JUMPY, 300, false},
	// The sanitizer's quarantine filling as freed memory is held back.
	{"the quarantine filling in a jumpy game of 90 s", 3 * MB / 10, nothingMore, JUMPY, 90, false},
	{"a page opened half-way and kept", 0, pageOpenedHalfWayAndKept, JUMPY, 90, false},
	{"pages coming and going", 0, pagesComingAndGoing, JUMPY, 90, false},
	{"loading in bursts at the start", 0, loadingAtTheStart, JUMPY, 90, false},
	// Each part is judged by its median, whichever of its samples fall on the page.
	{"5 MB a second with a page up one second in three", 5 * MB, pageUpOneSecondInThree, JUMPY, 90, true},
	{"a flat game with a page up one second in three", 0, pageUpOneSecondInThree, JUMPY, 91, false},
};

TEST(SoakReportTest, AGamesMemoryGrowingFasterThanTheRateIsAFaultWhereItsSamplesStandForTheRate)
{
	for (const Case& c : CASES)
	{
		SCOPED_TRACE(c.what);
		soak::SoakReport report;
		for (long ms = 0; ms <= c.seconds * 1000; ms += c.sampleMs)
		{
			const long second = ms / 1000;
			const long kB = BASE_KB + ms * c.kBPerSecond / 1000 + noise(second, c.noiseKB) + c.besides(second);
			report.sample(1, ms, kB);
		}
		report.judgeMemory(1, c.upMs, static_cast<int>(c.seconds), "game-1.log");
		EXPECT_EQ(c.fault, !report.passed());
	}
}

} // namespace
