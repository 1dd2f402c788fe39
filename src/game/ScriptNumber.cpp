// The one conversion of script numbers into integers: truncation toward zero that saturates.
#include "game/ScriptNumber.h"

#include <climits>

namespace game
{

int scriptInt(float value)
{
	// 2^31 is exact as a float; INT_MAX is not, so the upper bound is compared with >=.
	const float upper = 2147483648.f;
	const float lower = -2147483648.f;
	if (value != value)
		return 0;
	if (value >= upper)
		return INT_MAX;
	if (value <= lower)
		return INT_MIN;
	return static_cast<int>(value);
}

} // game
