// Microsecond clock over gettimeofday.
#include "lang/currentTimeMicros.h"

#include <sys/time.h>

namespace lang
{

int64_t currentTimeMicros()
{
	const int64_t microsPerSecond = 1000000;
	timeval tv;
	gettimeofday(&tv, nullptr);
	// Seconds are widened to 64 bits before scaling, so the product cannot overflow a 32-bit
	// seconds field.
	return int64_t(tv.tv_sec) * microsPerSecond + int64_t(tv.tv_usec);
}

} // lang
