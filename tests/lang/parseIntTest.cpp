// Base-10 integer parsing with the end pointer and saturation to the int range.
#include "lang/parseInt.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(ParseInt, StopsAtTheFirstNonDigit)
{
	const char* text = "  -17xyz";
	const char* end = nullptr;
	EXPECT_EQ(-17, lang::parseInt(text, &end));
	// Leading spaces and the sign are consumed, so the end is left just after '7', at offset 5.
	EXPECT_EQ(text + 5, end);
}

TEST(ParseInt, NoNumberLeavesTheEndAtTheStart)
{
	const char* text = "abc";
	const char* end = nullptr;
	EXPECT_EQ(0, lang::parseInt(text, &end));
	EXPECT_EQ(text, end);
	// A null end pointer is accepted, and parsing still happens.
	EXPECT_EQ(12, lang::parseInt("12", nullptr));
}

TEST(ParseInt, SaturatesToTheIntRange)
{
	EXPECT_EQ(INT_MAX, lang::parseInt("2147483647", nullptr));
	// One above INT_MAX already clamps. Far longer inputs clamp the same way instead of wrapping.
	EXPECT_EQ(INT_MAX, lang::parseInt("2147483648", nullptr));
	EXPECT_EQ(INT_MAX, lang::parseInt("99999999999999999999999", nullptr));
	EXPECT_EQ(INT_MIN, lang::parseInt("-2147483648", nullptr));
	EXPECT_EQ(INT_MIN, lang::parseInt("-99999999999", nullptr));
}

} // namespace
