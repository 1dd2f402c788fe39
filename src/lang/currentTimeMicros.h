// Wall-clock time in microseconds for frame timing.
#pragma once

#include <cstdint>

namespace lang
{

// Seconds times 1,000,000 plus microseconds of the time of day; callers take differences.
int64_t currentTimeMicros();

} // lang
