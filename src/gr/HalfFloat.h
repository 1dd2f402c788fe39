// IEEE 754 half-precision numbers, widened exactly and narrowed with the engine's rounding.
#pragma once

#include <cstdint>

namespace gr
{

/** Widens a half to single precision exactly (denormals, infinities and NaNs included). */
float halfToFloat(uint16_t half);

/**
 * Narrows a float to a half: values below the half range become 0 (sign dropped),
 * overflow becomes signed infinity, and the first dropped fraction bit rounds up.
 */
uint16_t floatToHalf(float value);

} // gr
