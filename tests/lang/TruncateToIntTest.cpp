// The saturating float-to-int conversion at the edges of the int range, at infinities and at NaN.
#include "lang/truncateToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

TEST(TruncateToIntTest, TruncatesTowardZeroAndSaturatesAtTheEnds)
{
	const float largestBelowTwoTo31 = std::nextafter(2147483648.f, 0.f);
	const struct
	{
		float value;
		int expected;
	} cases[] = {
		{2.7f, 2},
		{-2.7f, -2},
		{-0.5f, 0},
		{largestBelowTwoTo31, 2147483520},
		{-largestBelowTwoTo31, -2147483520},
		{2147483648.f, INT_MAX},
		{-2147483648.f, INT_MIN},
		{1e30f, INT_MAX},
		{-1e30f, INT_MIN},
		{std::numeric_limits<float>::infinity(), INT_MAX},
		{-std::numeric_limits<float>::infinity(), INT_MIN},
		{std::numeric_limits<float>::quiet_NaN(), 0},
		{-std::numeric_limits<float>::quiet_NaN(), 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, lang::truncateToInt(c.value)) << c.value;
}

} // namespace
