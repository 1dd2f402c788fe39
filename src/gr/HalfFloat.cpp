// IEEE 754 half-precision numbers, widened exactly and narrowed with the engine's rounding.
#include "gr/HalfFloat.h"

#include <cstring>

namespace gr
{

namespace
{
const uint32_t HALF_EXPONENT_BIAS_DELTA = 112; // 127 - 15
const int HALF_MAX_EXPONENT = 30;
const uint16_t HALF_INFINITY = 0x7C00;
const uint32_t FLOAT_HIDDEN_BIT = 0x800000;
const uint32_t FLOAT_FRACTION_MASK = 0x7FFFFF;
// Bit 12 is the highest of the 13 fraction bits a half drops, so testing it rounds halfway cases
// and above up.
const uint32_t FIRST_DROPPED_BIT = 0x1000;
// Adding bit 13, the lowest bit a half keeps, raises the kept fraction by one unit.
const uint32_t ROUNDING_INCREMENT = 0x2000;
const int FRACTION_SHIFT = 13;
// Half-biased exponents below -10 lie under half the smallest denormal, so floatToHalf returns 0
// for them.
const int SMALLEST_DENORMAL_EXPONENT = -10;

float bitsToFloat(uint32_t bits)
{
	float f;
	std::memcpy(&f, &bits, sizeof(f));
	return f;
}
} // namespace

float halfToFloat(uint16_t half)
{
	const uint32_t sign = uint32_t(half & 0x8000) << 16;
	uint32_t exponent = (half >> 10) & 0x1F;
	uint32_t fraction = half & 0x3FF;

	if (exponent == 0)
	{
		if (fraction == 0)
			return bitsToFloat(sign);
		// A denormal half is a normal float: shift the fraction up until its leading bit is hidden.
		exponent = 127 - 15 + 1;
		// Example: half 0x0001 shifts ten times, leaving exponent 103 and fraction 0, which is
		// 2^-24.
		while (!(fraction & 0x400))
		{
			fraction <<= 1;
			--exponent;
		}
		fraction &= 0x3FF;
		return bitsToFloat(sign | (exponent << 23) | (fraction << FRACTION_SHIFT));
	}
	// Infinity and NaN keep their fraction, so the NaN payload carries over into the top of the
	// float fraction.
	if (exponent == 0x1F)
		return bitsToFloat(sign | 0x7F800000 | (fraction << FRACTION_SHIFT));
	return bitsToFloat(sign | ((exponent + HALF_EXPONENT_BIAS_DELTA) << 23) | (fraction << FRACTION_SHIFT));
}

uint16_t floatToHalf(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	const uint32_t sign = (bits >> 16) & 0x8000;
	const uint32_t biased = (bits >> 23) & 0xFF;
	// Rebiased to the half's exponent: 1.0f has biased 127 and gives 15.
	int exponent = int(biased) - int(HALF_EXPONENT_BIAS_DELTA);
	uint32_t fraction = bits & FLOAT_FRACTION_MASK;

	if (exponent <= 0)
	{
		if (exponent < SMALLEST_DENORMAL_EXPONENT)
			return 0;
		fraction |= FLOAT_HIDDEN_BIT;
		// Example at -10: the 24-bit fraction shifts right 11 to 0x1000..0x1FFF, rounds to 0x2000
		// and gives half 0x0001; at 0 a rounding carry into 0x400 lands in the exponent field and
		// gives the smallest normal half.
		fraction >>= (1 - exponent);
		if (fraction & FIRST_DROPPED_BIT)
			fraction += ROUNDING_INCREMENT;
		return uint16_t(sign | (fraction >> FRACTION_SHIFT));
	}
	if (biased == 0xFF)
	{
		if (fraction == 0)
			return uint16_t(sign | HALF_INFINITY);
		uint32_t payload = fraction >> FRACTION_SHIFT;
		if (payload == 0)
			payload = 1; // keep it a NaN
		return uint16_t(sign | HALF_INFINITY | payload);
	}
	if (fraction & FIRST_DROPPED_BIT)
	{
		fraction += ROUNDING_INCREMENT;
		// A carry out of the fraction, as from 0x7FF000 to 0x801000, makes the value the next
		// power of two.
		if (fraction & FLOAT_HIDDEN_BIT)
		{
			fraction &= FLOAT_FRACTION_MASK;
			++exponent;
		}
	}
	// Also catches rounding that overflows: 65520 reaches exponent 31 and becomes infinity.
	if (exponent > HALF_MAX_EXPONENT)
		return uint16_t(sign | HALF_INFINITY);
	return uint16_t(sign | (uint32_t(exponent) << 10) | (fraction >> FRACTION_SHIFT));
}

} // gr
