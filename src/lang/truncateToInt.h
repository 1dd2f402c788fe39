// Float to int by truncation toward zero that is defined for every float, shared by the engine's conversions.
#pragma once

#include <climits>

namespace lang
{

/**
 * value as an int, truncated toward zero. Values beyond the int range give the
 * nearest end of it and NaN gives 0, where a plain cast would be undefined.
 */
inline int truncateToInt(float value)
{
	// 2^31 is exact as a float; INT_MAX is not, so the upper bound is compared with >=.
	const float limit = 2147483648.f;
	if (value != value)
		return 0;
	if (value >= limit)
		return INT_MAX;
	if (value <= -limit)
		return INT_MIN;
	return static_cast<int>(value);
}

} // lang
