// Decimal number parsing: values, end positions, error codes, overflow and the throwing variant.
#include "lang/Double.h"
#include "lang/FormatException.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cctype>
#include <cmath>
#include <string>

using lang::Double;

namespace
{

// Marks a case whose end position is not checked, such as whitespace only, where the table pins no
// position.
const int NOT_CHECKED = -1;

struct ParseCase
{
	const char* text;
	double value;
	int error;
	int endOffset; // index of the character the end rests on
};

// Tests are listed by their case name, not by a dump of the case's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.text; }

// Test names may hold only letters, digits and underscores, so every other character becomes '_'
// and an empty text becomes "empty"; the index prefix added below keeps ".", "-" and "+" apart.
std::string caseName(const char* text)
{
	std::string name;
	for (const char* p = text; *p; ++p)
		name += std::isalnum((unsigned char)*p) ? *p : '_';
	return name.empty() ? "empty" : name;
}

class DoubleTryParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DoubleTryParse, GivesValueErrorAndEnd)
{
	const ParseCase& c = GetParam();
	const char* end = nullptr;
	// Starting the code at -1 shows that tryParse writes 0 on success instead of leaving it alone.
	int error = -1;
	double v = Double::tryParse(c.text, &end, &error);
	// Infinite expectations are compared exactly; finite ones within a few units in the last
	// place.
	if (std::isinf(c.value))
		EXPECT_EQ(c.value, v);
	else
		EXPECT_DOUBLE_EQ(c.value, v);
	EXPECT_EQ(c.error, error);
	if (c.endOffset != NOT_CHECKED)
		EXPECT_EQ(c.endOffset, end - c.text);
}

const double INF = HUGE_VAL;

// 'D' and 'd' work as exponent letters, values beyond the double range give signed infinity and
// tiny ones give 0, all without an error code; an exponent letter with nothing after it, as in
// "1e" or "1e+", gives 0 and code 0.
INSTANTIATE_TEST_SUITE_P(Table, DoubleTryParse, ::testing::Values(
	ParseCase{"  -12.5e2xyz", -1250, 0, 9},
	ParseCase{"3.14", 3.14, 0, 3},
	ParseCase{"1e5", 100000, 0, 2},
	ParseCase{"1e5 ", 100000, 0, 3},
	ParseCase{"1E-2", 0.01, 0, 3},
	ParseCase{"2D3", 2000, 0, 2},
	ParseCase{"2d+3;", 2000, 0, 4},
	ParseCase{"\t\n+7", 7, 0, 3},
	ParseCase{"", 0, 0, 0},
	ParseCase{"   ", 0, 0, NOT_CHECKED},
	ParseCase{".", 0, 0, 0},
	ParseCase{"-", 0, 0, 0},
	ParseCase{"+", 0, 0, 0},
	ParseCase{"abc", 0, 0, 0},
	ParseCase{"-x", 0, 0, 1},
	ParseCase{".5", 0.5, 0, 1},
	ParseCase{"-.5", -0.5, 0, 2},
	ParseCase{".x", 0, 623, 1},
	ParseCase{"-.e5", 0, 623, 2},
	ParseCase{"12.x", 12, 0, 3},
	ParseCase{"12.e1", 120, 0, 4},
	ParseCase{"1ex", 0, 648, 2},
	ParseCase{"1e-x", 0, 648, 3},
	ParseCase{"1e x", 0, 648, 2},
	ParseCase{"1e", 0, 0, 1},
	ParseCase{"1e+", 0, 0, 2},
	ParseCase{"1.5e", 0, 0, 3},
	ParseCase{"e5", 0, 0, 1},
	ParseCase{"5.", 5, 0, 1},
	ParseCase{"1e400", INF, 0, 4},
	ParseCase{"-1e400", -INF, 0, 5},
	ParseCase{"1e-400", 0, 0, 5}),
	[](const ::testing::TestParamInfo<ParseCase>& info) { return std::to_string(info.index) + "_" + caseName(info.param.text); });

TEST(DoubleTryParse, ManyDigitsOverflowToInfinityWithTheSign)
{
	std::string nines(400, '9');
	// Four hundred nines overflow in the digits alone, with no exponent.
	EXPECT_EQ(HUGE_VAL, Double::tryParse(nines.c_str()));
	EXPECT_EQ(-HUGE_VAL, Double::tryParse(("-" + nines).c_str()));
	int error = -1;
	Double::tryParse(nines.c_str(), nullptr, &error);
	EXPECT_EQ(0, error) << "overflow is not an error";
}

TEST(DoubleTryParse, FractionDigitsCountPastTheEighteenth)
{
	// The 19th and 20th fraction digits still add their share.
	EXPECT_NEAR(5e-19, Double::tryParse("0.0000000000000000005"), 1e-30);
	EXPECT_NEAR(1.23e-21, Double::tryParse("0.00000000000000000000123"), 1e-32);
	EXPECT_DOUBLE_EQ(0.1234567890123456789, Double::tryParse("0.1234567890123456789"));
}

TEST(DoubleTryParse, OutPointersAreOptional)
{
	EXPECT_DOUBLE_EQ(42.5, Double::tryParse("42.5"));
	// With no error pointer, tryParse still returns 0 for malformed text rather than throwing as
	// parse does.
	EXPECT_EQ(0, Double::tryParse(".x"));
}

TEST(DoubleParse, MalformedWithoutErrorPointerThrowsWithTheText)
{
	try
	{
		Double::parse("1ex");
		FAIL() << "no exception";
	}
	catch (const lang::FormatException& e)
	{
		// The message embeds the text as given.
		EXPECT_TRUE(e.getMessage().format() == "Double::parse(1ex) failed");
	}
	EXPECT_THROW(Double::parse(".x"), lang::FormatException);
}

TEST(DoubleParse, ErrorPointerSuppressesTheThrow)
{
	int error = -1;
	const char* end = nullptr;
	const char* text = "1ex";
	// With an error pointer, parse reports like tryParse: result 0, the code and the end position.
	EXPECT_EQ(0, Double::parse(text, &end, &error));
	EXPECT_EQ(648, error);
	EXPECT_EQ(text + 2, end);
}

TEST(DoubleParse, WellFormedAndEmptyTextsDoNotThrow)
{
	EXPECT_DOUBLE_EQ(-2.5, Double::parse(" -2.5 rest"));
	// Only malformed text throws: no number at all gives 0 and overflow gives infinity.
	EXPECT_EQ(0, Double::parse("no number"));
	EXPECT_EQ(HUGE_VAL, Double::parse("1e999"));
}

} // namespace
