// The prime ladder of bucket counts that hash tables grow along.
#include "lang/Hashtable.h"

#include <climits>

namespace lang
{

namespace
{

constexpr int LADDER[] = {37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
constexpr int LADDER_STEP = 129403;  // growth past the ladder's top adds this much

} // namespace

int getHashtableCapacity(int n)
{
	for (int rung : LADDER)
	{
		if (n < rung)
			return rung;
	}
	long long next = (static_cast<long long>(n) + LADDER_STEP) | 1;
	return next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

} // lang
