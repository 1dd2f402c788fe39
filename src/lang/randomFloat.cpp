// Uniform random floats from rand().
#include "lang/randomFloat.h"

#include <cstdlib>

namespace lang
{

namespace
{

// rand() yields 0 to 2^31 - 1; this maps it onto [0, 1].
const double RAND_SCALE = 1.0 / 2147483648.0;

} // namespace

float randomFloat()
{
	return static_cast<float>(std::rand() * RAND_SCALE);
}

float randomFloat(float min, float max)
{
	return min + randomFloat() * (max - min);
}

} // lang
