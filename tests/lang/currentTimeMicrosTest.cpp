// The microsecond clock reads the time of day in the right unit.
#include "lang/currentTimeMicros.h"

#include <gtest/gtest.h>

#include <sys/time.h>

namespace
{

int64_t micros(const timeval& tv)
{
	return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}

TEST(CurrentTimeMicros, LiesBetweenTwoReadingsOfTheSystemClock)
{
	timeval before;
	timeval after;
	gettimeofday(&before, nullptr);
	int64_t now = lang::currentTimeMicros();
	gettimeofday(&after, nullptr);
	EXPECT_LE(micros(before), now);
	EXPECT_GE(micros(after), now);
}

} // namespace
