// Type words, parameter counts and the sampling of every kind of value domain.
#include "lang/ValueDomain.h"
#include "lang/randomFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

using lang::ValueDomain;

namespace
{

// A fixed seed so that the same rand() sequence can be replayed: once to predict the values and
// once for the sampler.
const unsigned SEED = 12345;
const int SAMPLES = 500;

// Stores the parameters in order from index 0. A list shorter than the type needs leaves the
// remaining parameters at 0.
ValueDomain domain(int type, std::initializer_list<float> params)
{
	ValueDomain d;
	d.setType(type);
	int i = 0;
	for (float p : params)
		d.setParameter(i++, p);
	return d;
}

// The u the sampler computes from one rand() value.
float unitOf(int r)
{
	// Divides by 2^31 in double and then rounds to float, so values of r near the top of the range
	// round up to exactly 1.f.
	return static_cast<float>(r * (1.0 / 2147483648.0));
}

} // namespace

TEST(ValueDomainTest, ParseTypeIsExactAndCaseSensitive)
{
	const char* names[] = {"NONE", "CONSTANT", "RANGE", "POINT", "SPHERE", "LINE",
		"BOX", "CYLINDER", "DISK", "RECTANGLE", "TRIANGLE", "POINT_2D",
		"CIRCLE_2D", "LINE_2D", "BOX_2D", "RECTANGLE_2D", "TRIANGLE_2D"};
	// The names array is in type order, so its index is the value that parseType must return.
	for (int type = 0; type < 17; ++type)
		EXPECT_EQ(type, ValueDomain::parseType(names[type])) << names[type];
	for (const char* other : {"sphere", "", "SPHERE ", "Sphere", "POINT_3D"})
		EXPECT_EQ(ValueDomain::UNKNOWN, ValueDomain::parseType(other)) << '"' << other << '"';
	EXPECT_EQ(17, ValueDomain::UNKNOWN);
}

TEST(ValueDomainTest, ParameterCounts)
{
	// Indexed by type value from NONE (0) to TRIANGLE_2D (16).
	const int counts[] = {0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9, 2, 4, 4, 4, 6, 6};
	for (int type = 0; type < 17; ++type)
		EXPECT_EQ(counts[type], ValueDomain::getParameterCount(type)) << type;
	// Any value outside 0..16, including UNKNOWN itself, has no parameters.
	for (int type : {17, 18, -1, 1000})
		EXPECT_EQ(0, ValueDomain::getParameterCount(type)) << type;
}

TEST(ValueDomainTest, NewDomainIsNoneAndSamplesOrigin)
{
	const ValueDomain d;
	EXPECT_EQ(ValueDomain::NONE, d.getType());
	// Every parameter slot of a default-constructed domain reads as 0.
	for (int i = 0; i < ValueDomain::MAX_PARAMETERS; ++i)
		EXPECT_EQ(0.f, d.getParameter(i));
	std::srand(SEED);
	const ValueDomain::Sample s = d.getRandomValue();
	EXPECT_EQ(0.f, s.x);
	EXPECT_EQ(0.f, s.y);
}

TEST(ValueDomainTest, ParameterIndexOutsideNineIsIgnored)
{
	// A POINT takes three parameters; the writes below go to invalid indices on either side.
	ValueDomain d = domain(ValueDomain::POINT, {1.f, 2.f, 3.f});
	d.setParameter(-1, 9.f);
	d.setParameter(ValueDomain::MAX_PARAMETERS, 9.f);
	EXPECT_EQ(0.f, d.getParameter(ValueDomain::MAX_PARAMETERS));
	EXPECT_EQ(ValueDomain::POINT, d.getType());
	EXPECT_EQ(1.f, d.getParameter(0));
	EXPECT_EQ(0.f, d.getParameter(8));
}

TEST(ValueDomainTest, DrawCountsPerType)
{
	// How many rand() calls one sample of each type makes.
	struct Case
	{
		int type;
		int draws;
	};
	const Case cases[] = {
		{ValueDomain::NONE, 0},         {ValueDomain::CONSTANT, 0},     {ValueDomain::RANGE, 1},
		{ValueDomain::POINT, 0},        {ValueDomain::SPHERE, 3},       {ValueDomain::LINE, 1},
		{ValueDomain::BOX, 3},          {ValueDomain::CYLINDER, 3},     {ValueDomain::DISK, 2},
		{ValueDomain::RECTANGLE, 2},    {ValueDomain::TRIANGLE, 2},     {ValueDomain::POINT_2D, 0},
		{ValueDomain::CIRCLE_2D, 2},    {ValueDomain::LINE_2D, 1},      {ValueDomain::BOX_2D, 2},
		{ValueDomain::RECTANGLE_2D, 2}, {ValueDomain::TRIANGLE_2D, 2},  {ValueDomain::UNKNOWN, 0},
		{99, 0},
	};
	for (const Case& c : cases)
	{
		// All nine parameters are set, so no type samples from zero-sized extents.
		const ValueDomain d = domain(c.type, {1, 2, 3, 4, 5, 6, 7, 8, 9});
		std::srand(SEED);
		// Advances a copy of the sequence by the expected number of draws. For example, for SPHERE
		// the fourth rand() after seeding must be the next one after a single sample.
		for (int i = 0; i < c.draws; ++i)
			std::rand();
		const int expectedNext = std::rand();
		std::srand(SEED);
		d.getRandomValue();
		EXPECT_EQ(expectedNext, std::rand()) << "type " << c.type;
	}
}

TEST(ValueDomainTest, ConstantPointAndDegenerateRange)
{
	// A CONSTANT domain returns its parameter without drawing, and its y component is 0.
	const ValueDomain constant = domain(ValueDomain::CONSTANT, {2.5f});
	EXPECT_EQ(2.5f, constant.getRandomValue().x);
	EXPECT_EQ(0.f, constant.getRandomValue().y);
	EXPECT_EQ(2.5f, constant.getRandomFloat());

	const ValueDomain point = domain(ValueDomain::POINT, {1.f, 2.f, 3.f});
	EXPECT_EQ(1.f, point.getRandomValue().x);
	EXPECT_EQ(2.f, point.getRandomValue().y);

	// With equal ends, the range width is 0, so every draw yields the lower end.
	const ValueDomain range = domain(ValueDomain::RANGE, {3.f, 3.f});
	for (int i = 0; i < 20; ++i)
		EXPECT_EQ(3.f, range.getRandomFloat());
}

TEST(ValueDomainTest, RangeAndBoxFollowTheirDraws)
{
	std::srand(SEED);
	const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand(), r4 = std::rand();

	std::srand(SEED);
	const ValueDomain range = domain(ValueDomain::RANGE, {0.f, 10.f});
	// RANGE returns the first parameter plus u times the difference between the second and first.
	EXPECT_EQ(0.f + unitOf(r1) * 10.f, range.getRandomFloat());

	std::srand(SEED);
	// Each axis is the first corner plus u times (second corner minus first). For y that is 2 +
	// u·(-2 - 2), so a reversed corner gives a negative span.
	const ValueDomain box = domain(ValueDomain::BOX, {1.f, 2.f, 3.f, 5.f, -2.f, 4.f});
	const ValueDomain::Sample s = box.getRandomValue();
	EXPECT_EQ(1.f + unitOf(r1) * 4.f, s.x);
	EXPECT_EQ(2.f + unitOf(r2) * -4.f, s.y);
	// The z draw (r3) was consumed; the next sample starts at r4.
	const ValueDomain box2d = domain(ValueDomain::BOX_2D, {0.f, 0.f, 1.f, 1.f});
	// BOX_2D {0, 0, 1, 1} makes x equal to its u, which identifies which rand() it consumed.
	EXPECT_EQ(unitOf(r4), box2d.getRandomValue().x);
	(void)r3;
}

TEST(ValueDomainTest, RingAndShellRadiiGrowFromBTowardsAWithTheirDraws)
{
	const float twoPi = 6.2831855f;
	std::srand(SEED);
	const float u1 = unitOf(std::rand()), u2 = unitOf(std::rand()), u3 = unitOf(std::rand());

	// Ring between B = 1 and A = 3: the radius goes with the square of the first draw.
	std::srand(SEED);
	// Parameters are centre (10, 20), A = 3 and B = 1. The radius is B + (A - B)·u1².
	const ValueDomain::Sample ring = domain(ValueDomain::CIRCLE_2D, {10.f, 20.f, 3.f, 1.f}).getRandomValue();
	const float r = 1.f + 2.f * (u1 * u1);
	EXPECT_NEAR(10.f + r * std::cos(u2 * twoPi), ring.x, 1e-5f);
	EXPECT_NEAR(20.f + r * std::sin(u2 * twoPi), ring.y, 1e-5f);

	// Shell: height from the first draw, angle from the second, radius with the cube of the third.
	std::srand(SEED);
	const ValueDomain::Sample shell = domain(ValueDomain::SPHERE, {10.f, 20.f, 30.f, 3.f, 1.f}).getRandomValue();
	// h maps u1 from [0, 1] to [-1, 1], and s is the radius of the circle of latitude at that
	// height.
	const float h = 2.f * (u1 - 0.5f);
	const float radius = 1.f + 2.f * (u3 * u3 * u3);
	const float s = std::sqrt(1.f - h * h);
	EXPECT_NEAR(10.f + std::cos(u2 * twoPi) * s * radius, shell.x, 1e-5f);
	EXPECT_NEAR(20.f + std::sin(u2 * twoPi) * s * radius, shell.y, 1e-5f);
}

TEST(ValueDomainTest, RandomFloatReachesOneForLargestRandValues)
{
	EXPECT_EQ(1.f, unitOf(RAND_MAX));
	// With RAND_MAX at 2^31 - 1, RAND_MAX - 63 gives 1 - 2^-25, which lies exactly halfway between
	// 1 - 2^-24 and 1 and rounds to even, giving 1. One step lower lies below the halfway point
	// and rounds down.
	EXPECT_EQ(1.f, unitOf(RAND_MAX - 63));
	EXPECT_LT(unitOf(RAND_MAX - 64), 1.f);

	std::srand(SEED);
	const int r = std::rand();
	std::srand(SEED);
	EXPECT_EQ(unitOf(r), lang::randomFloat());
	std::srand(SEED);
	// randomFloat(a, b) draws once and returns a + u·(b - a), here -2 + u·6.
	EXPECT_EQ(-2.f + unitOf(r) * 6.f, lang::randomFloat(-2.f, 4.f));
}

TEST(ValueDomainTest, SeededSequenceRepeats)
{
	const ValueDomain d = domain(ValueDomain::SPHERE, {1.f, 2.f, 3.f, 4.f, 1.f});
	std::srand(SEED);
	// Records ten samples so that reseeding can replay and compare them one by one.
	ValueDomain::Sample first[10];
	for (auto& s : first)
		s = d.getRandomValue();
	std::srand(SEED);
	for (const auto& s : first)
	{
		const ValueDomain::Sample again = d.getRandomValue();
		EXPECT_EQ(s.x, again.x);
		EXPECT_EQ(s.y, again.y);
	}
}

TEST(ValueDomainTest, ShapesStayInsideTheirBounds)
{
	std::srand(SEED);
	// Inner and outer radius are both 2, so every sample lies exactly on the circle of radius 2.
	const ValueDomain circle = domain(ValueDomain::CIRCLE_2D, {0.f, 0.f, 2.f, 2.f});
	const ValueDomain ring = domain(ValueDomain::CIRCLE_2D, {1.f, -1.f, 3.f, 1.f});
	const ValueDomain triangle = domain(ValueDomain::TRIANGLE_2D, {0.f, 0.f, 1.f, 0.f, 0.f, 1.f});
	const ValueDomain triangle3d =
		domain(ValueDomain::TRIANGLE, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
	const ValueDomain sphere = domain(ValueDomain::SPHERE, {0.f, 0.f, 0.f, 2.f, 2.f});
	// Every point between (0, 0, 0) and (2, 4, 6) has y = 2x.
	const ValueDomain line = domain(ValueDomain::LINE, {0.f, 0.f, 0.f, 2.f, 4.f, 6.f});
	// The origin (1, 1) plus fractions of the edges (2, 0) and (0, 3) spans x from 1 to 3 and y
	// from 1 to 4.
	const ValueDomain rect = domain(ValueDomain::RECTANGLE_2D, {1.f, 1.f, 2.f, 0.f, 0.f, 3.f});
	for (int i = 0; i < SAMPLES; ++i)
	{
		ValueDomain::Sample s = circle.getRandomValue();
		EXPECT_NEAR(2.f, std::hypot(s.x, s.y), 1e-5f);

		s = ring.getRandomValue();
		const float r = std::hypot(s.x - 1.f, s.y + 1.f);
		EXPECT_GE(r, 1.f - 1e-5f);
		EXPECT_LE(r, 3.f + 1e-5f);

		s = triangle.getRandomValue();
		EXPECT_LE(s.x + s.y, 1.f);
		EXPECT_GE(s.x, 0.f);
		EXPECT_GE(s.y, 0.f);

		s = triangle3d.getRandomValue();
		EXPECT_LE(s.x + s.y, 1.f);

		// A sphere surface projected onto xy lies within the radius.
		s = sphere.getRandomValue();
		EXPECT_LE(std::hypot(s.x, s.y), 2.f + 1e-5f);

		s = line.getRandomValue();
		EXPECT_NEAR(2.f * s.x, s.y, 1e-5f);

		s = rect.getRandomValue();
		EXPECT_GE(s.x, 1.f);
		EXPECT_LE(s.x, 3.f);
		EXPECT_GE(s.y, 1.f);
		EXPECT_LE(s.y, 4.f);
	}
}

TEST(ValueDomainTest, DiskAndCylinderUseTheBasisAroundTheirAxis)
{
	std::srand(SEED);
	// A disk facing x lies in the yz plane: every sample has x equal to the centre's.
	const ValueDomain disk = domain(ValueDomain::DISK, {5.f, 1.f, 0.f, 3.f, 0.f, 0.f, 1.f, 1.f});
	// A cylinder along x of radius 1: y stays within 1 of the axis, x within base and top.
	const ValueDomain cylinder =
		domain(ValueDomain::CYLINDER, {0.f, 0.f, 0.f, 4.f, 0.f, 0.f, 1.f, 1.f});
	for (int i = 0; i < SAMPLES; ++i)
	{
		ValueDomain::Sample s = disk.getRandomValue();
		// The disk's normal (3, 0, 0) points along x, so the samples vary only in y and z around
		// the centre.
		EXPECT_NEAR(5.f, s.x, 1e-5f);
		EXPECT_LE(std::fabs(s.y - 1.f), 1.f + 1e-5f);

		s = cylinder.getRandomValue();
		// The base is at the origin and the top at (4, 0, 0), so x stays between 0 and 4.
		EXPECT_GE(s.x, -1e-5f);
		EXPECT_LE(s.x, 4.f + 1e-5f);
		EXPECT_LE(std::fabs(s.y), 1.f + 1e-5f);
	}
}

TEST(ValueDomainTest, DiskWithoutNormalAndFlatCylinderLieInXyPlane)
{
	std::srand(SEED);
	// A zero normal, and below a cylinder whose base equals its top, both give no axis direction.
	// The samples must still be finite and lie at radius 2 around (1, 2) in xy.
	const ValueDomain disk = domain(ValueDomain::DISK, {1.f, 2.f, 3.f, 0.f, 0.f, 0.f, 2.f, 2.f});
	const ValueDomain cylinder =
		domain(ValueDomain::CYLINDER, {1.f, 2.f, 3.f, 1.f, 2.f, 3.f, 2.f, 2.f});
	for (int i = 0; i < SAMPLES; ++i)
	{
		for (const ValueDomain* d : {&disk, &cylinder})
		{
			const ValueDomain::Sample s = d->getRandomValue();
			ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
			EXPECT_NEAR(2.f, std::hypot(s.x - 1.f, s.y - 2.f), 1e-5f);
		}
	}
}
