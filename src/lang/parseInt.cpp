// Base-10 integer parsing, saturated to int so that results match a 32-bit long everywhere.
#include "lang/parseInt.h"

#include <climits>
#include <cstdlib>

namespace lang
{

int parseInt(const char* s, const char** end)
{
	const int base = 10;
	char* stop = nullptr;
	long value = std::strtol(s, &stop, base);
	if (end)
		*end = stop;
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return int(value);
}

} // lang
