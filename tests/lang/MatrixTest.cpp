// Vectors, rotations, bases, products and projections of the small 3-D math types.
#include "lang/Matrix3x3.h"
#include "lang/Matrix3x4.h"
#include "lang/Matrix4x4.h"
#include "lang/Vector3.h"
#include "lang/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>

using lang::Matrix3x3;
using lang::Matrix3x4;
using lang::Matrix4x4;
using lang::Vector3;
using lang::Vector4;

namespace
{

const float PI = 3.14159265f;
// Tolerance for results that pass through the sine and cosine of PI in float.
const float EPS = 1e-6f;

void expectNear(const Vector3& expected, const Vector3& actual)
{
	EXPECT_NEAR(expected.x, actual.x, EPS);
	EXPECT_NEAR(expected.y, actual.y, EPS);
	EXPECT_NEAR(expected.z, actual.z, EPS);
}

// Checks the raw floats for NaN or infinity, which a division by a zero length would produce.
bool allFinite(const float* f, int n)
{
	for (int i = 0; i < n; ++i)
		if (!std::isfinite(f[i]))
			return false;
	return true;
}

} // namespace

TEST(Vector3Test, NormalizeGivesUnitVectorOrZeroBelowSmallestNormal)
{
	// (3, 0, 4) has length 5, so the unit vector is (0.6, 0, 0.8).
	const Vector3 n = Vector3(3.f, 0.f, 4.f).normalize();
	EXPECT_FLOAT_EQ(0.6f, n.x);
	EXPECT_FLOAT_EQ(0.f, n.y);
	EXPECT_FLOAT_EQ(0.8f, n.z);
	EXPECT_EQ(Vector3(), Vector3(0.f, 0.f, 0.f).normalize());
	// 1e-39 is below the smallest normal float, about 1.18e-38, and normalizes to zero just like
	// the zero vector.
	EXPECT_EQ(Vector3(), Vector3(1e-39f, 0.f, 0.f).normalize());
}

TEST(Vector3Test, DataExposesTheThreeFloatsInOrder)
{
	Vector3 v(1.f, 2.f, 3.f);
	EXPECT_EQ(2.f, v.data()[1]);
	v.data()[2] = 7.f;
	EXPECT_EQ(7.f, v.z);
	// Builds (x, y, z, w) from the three components and the extra w.
	const Vector4 h(v, 1.f);
	EXPECT_EQ(Vector4(1.f, 2.f, 7.f, 1.f), h);
}

TEST(Vector3Test, CrossIsRightHanded)
{
	EXPECT_EQ(Vector3(0.f, 0.f, 1.f), Vector3(1.f, 0.f, 0.f).cross(Vector3(0.f, 1.f, 0.f)));
	EXPECT_EQ(Vector3(1.f, 0.f, 0.f), Vector3(0.f, 1.f, 0.f).cross(Vector3(0.f, 0.f, 1.f)));
}

TEST(Matrix3x3Test, RotationIgnoresAxisLengthAndTurnsCounterClockwise)
{
	// The axis has length 2, yet the result equals a rotation about unit z, so the axis is
	// normalized; a quarter turn takes x to y and y to -x.
	const Matrix3x3 r(Vector3(0.f, 0.f, 2.f), PI / 2);
	expectNear(Vector3(0.f, 1.f, 0.f), r * Vector3(1.f, 0.f, 0.f));
	expectNear(Vector3(-1.f, 0.f, 0.f), r * Vector3(0.f, 1.f, 0.f));
	expectNear(Vector3(0.f, 0.f, 1.f), r * Vector3(0.f, 0.f, 1.f));

	const Matrix3x3 rx(Vector3(1.f, 0.f, 0.f), PI / 2);
	expectNear(Vector3(0.f, 0.f, 1.f), rx * Vector3(0.f, 1.f, 0.f));
}

TEST(Matrix3x3Test, RotationAboutTheDiagonalCyclesTheAxes)
{
	// A third of a turn about (1, 1, 1) takes x to y, y to z and z to x: every mixed term counts.
	const Matrix3x3 r(Vector3(1.f, 1.f, 1.f), 2.f * PI / 3.f);
	expectNear(Vector3(0.f, 1.f, 0.f), r * Vector3(1.f, 0.f, 0.f));
	expectNear(Vector3(0.f, 0.f, 1.f), r * Vector3(0.f, 1.f, 0.f));
	expectNear(Vector3(1.f, 0.f, 0.f), r * Vector3(0.f, 0.f, 1.f));

	const Matrix3x3 ry(Vector3(0.f, -3.f, 0.f), PI / 2);
	// About -y a quarter turn takes z to -x (about +y it would take z to x).
	expectNear(Vector3(-1.f, 0.f, 0.f), ry * Vector3(0.f, 0.f, 1.f));
}

TEST(Matrix3x3Test, RotationAboutZeroAxisIsIdentity)
{
	// A zero axis and a subnormal one both give the identity with no NaN.
	for (const Vector3& axis : {Vector3(0.f, 0.f, 0.f), Vector3(1e-39f, 0.f, 0.f)})
	{
		const Matrix3x3 r(axis, 1.f);
		EXPECT_TRUE(allFinite(r.data(), 9));
		EXPECT_EQ(Matrix3x3(1.f), r);
	}
}

// Products act on column vectors, so in a * b * v the matrix b applies first.
TEST(Matrix3x3Test, ProductAppliesRightOperandFirst)
{
	const Matrix3x3 rz(Vector3(0.f, 0.f, 1.f), PI / 2);
	const Matrix3x3 rx(Vector3(1.f, 0.f, 0.f), PI / 2);
	const Vector3 v(1.f, 0.f, 0.f);
	// rz first: x -> y; then rx: y -> z.
	expectNear(Vector3(0.f, 0.f, 1.f), (rx * rz) * v);
	// rx first leaves x alone; rz then turns it to y.
	expectNear(Vector3(0.f, 1.f, 0.f), (rz * rx) * v);
}

TEST(Matrix3x3Test, BasisAroundDirections)
{
	struct Case
	{
		Vector3 z;
		Vector3 column0;
		Vector3 column1;
	};
	const Case cases[] = {
		// The default up vector is parallel to z, so (1, 0, 0) is used.
		{Vector3(0.f, 1.f, 0.f), Vector3(0.f, 0.f, 1.f), Vector3(1.f, 0.f, 0.f)},
		{Vector3(0.f, 0.f, 1.f), Vector3(1.f, 0.f, 0.f), Vector3(0.f, 1.f, 0.f)},
		// Not parallel to the up vector, which is then used directly.
		{Vector3(1.f, 0.f, 0.f), Vector3(0.f, 0.f, -1.f), Vector3(0.f, 1.f, 0.f)},
	};
	for (const Case& c : cases)
	{
		Matrix3x3 b;
		b.setBasis(c.z);
		expectNear(c.column0, b.getColumn(0));
		expectNear(c.column1, b.getColumn(1));
		// Column 2 is compared exactly, so the direction is stored as given.
		EXPECT_EQ(c.z, b.getColumn(2));
		// Column 0 crossed with column 1 gives z, so the basis is right-handed.
		expectNear(c.z, b.getColumn(0).cross(b.getColumn(1)));
	}
}

TEST(Matrix3x3Test, BasisIsOrthonormalForObliqueDirection)
{
	const Vector3 z = Vector3(1.f, 2.f, -3.f).normalize();
	Matrix3x3 b;
	b.setBasis(z, Vector3(0.f, 0.f, 1.f));
	const Vector3 c0 = b.getColumn(0), c1 = b.getColumn(1);
	EXPECT_NEAR(1.f, c0.length(), EPS);
	EXPECT_NEAR(1.f, c1.length(), EPS);
	EXPECT_NEAR(0.f, c0.dot(c1), EPS);
	EXPECT_NEAR(0.f, c0.dot(z), EPS);
	// Column 0 is perpendicular to the up vector that was given.
	EXPECT_NEAR(0.f, c0.z, EPS);
}

TEST(Matrix3x3Test, BasisAroundZeroDirectionIsIdentity)
{
	// Starts from a rotation, so the identity result shows setBasis overwrote every element.
	Matrix3x3 b(Vector3(0.f, 0.f, 1.f), 0.5f);
	b.setBasis(Vector3());
	EXPECT_TRUE(allFinite(b.data(), 9));
	EXPECT_EQ(Matrix3x3(1.f), b);
}

TEST(Matrix3x4Test, TransformAddsTranslationRotateLeavesItOut)
{
	const Vector3 p(4.f, 5.f, 6.f);
	const Matrix3x4 identity(1.f);
	EXPECT_EQ(p, identity.transform(p));

	Matrix3x4 m(2.f);
	m.setColumn(3, Vector3(1.f, 2.f, 3.f));
	// m has 2 on the diagonal and translation (1, 2, 3): transform gives 2*(4, 5, 6) + (1, 2, 3) =
	// (9, 12, 15), and rotate gives only the 2*(4, 5, 6) part.
	EXPECT_EQ(Vector3(9.f, 12.f, 15.f), m.transform(p));
	EXPECT_EQ(Vector3(8.f, 10.f, 12.f), m.rotate(p));
	EXPECT_EQ(m.transform(p), m.transformPoint(p));
	EXPECT_EQ(m.rotate(p), m.rotateVector(p));
	EXPECT_EQ(0.f, Matrix3x4(2.f)(0, 1));
	// Storage is row-major: index 10 is row 2, column 2, and index 11 is row 2's translation.
	EXPECT_EQ(2.f, m.data()[10]);
	EXPECT_EQ(3.f, m.data()[11]);
}

TEST(Matrix4x4Test, DiagonalAndFromRotationAndTranslation)
{
	const Matrix4x4 zero(0.f);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(0.f, zero.data()[i]);
	EXPECT_EQ(Matrix4x4(1.f), Matrix4x4());

	Matrix3x3 r(0.f);
	for (int i = 0; i < 9; ++i)
		r.data()[i] = float(i + 1);
	const Matrix4x4 m(r, Vector3(10.f, 20.f, 30.f));
	// The rotation fills rows one to three, each followed by its translation component, and the
	// last row is 0, 0, 0, 1.
	const float expected[16] = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1};
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(expected[i], m.data()[i]) << i;
}

TEST(Matrix4x4Test, ProductIsNotCommutative)
{
	const Matrix4x4 r(Matrix3x3(Vector3(0.f, 0.f, 1.f), PI / 2), Vector3());
	const Matrix4x4 t(Matrix3x3(1.f), Vector3(1.f, 0.f, 0.f));
	// r * t translates by (1, 0, 0) first and then turns that translation a quarter turn about z
	// to (0, 1, 0); t * r keeps it at (1, 0, 0).
	const Matrix4x4 rt = r * t;
	const Matrix4x4 tr = t * r;
	// Rotating after translating turns the translation too.
	EXPECT_NEAR(0.f, rt(0, 3), EPS);
	EXPECT_NEAR(1.f, rt(1, 3), EPS);
	EXPECT_NEAR(1.f, tr(0, 3), EPS);
	EXPECT_NEAR(0.f, tr(1, 3), EPS);

	// (1, 0, 0) moves to (2, 0, 0) and then turns to (0, 2, 0), while w stays 1.
	const Vector4 p = rt.transform(Vector4(Vector3(1.f, 0.f, 0.f), 1.f));
	EXPECT_NEAR(0.f, p.x, EPS);
	EXPECT_NEAR(2.f, p.y, EPS);
	EXPECT_EQ(1.f, p.w);
}

TEST(Matrix4x4Test, TransformSumsOverAllFourColumns)
{
	Matrix4x4 m(0.f);
	for (int i = 0; i < 16; ++i)
		m.data()[i] = float(i);
	// With row-major values 0 to 15, row 0 gives 0*1 + 1*2 + 2*3 + 3*4 = 20, and the other rows
	// give 60, 100 and 140.
	const Vector4 v = m.transform(Vector4(1.f, 2.f, 3.f, 4.f));
	EXPECT_EQ(Vector4(20.f, 60.f, 100.f, 140.f), v);
}

TEST(Matrix4x4Test, PerspectiveProjection)
{
	Matrix4x4 m;
	// A 90-degree field of view gives a focal scale of 1; with near 1 and far 3, m(2,2) = 3/(3-1)
	// = 1.5 and m(2,3) = -1*3/(3-1) = -1.5.
	m.setPerspectiveProjection(PI / 2, 1.f, 3.f, 1.f);
	EXPECT_NEAR(1.f, m(0, 0), EPS);
	EXPECT_NEAR(1.f, m(1, 1), EPS);
	EXPECT_FLOAT_EQ(1.5f, m(2, 2));
	EXPECT_FLOAT_EQ(-1.5f, m(2, 3));
	// Row 3 copies z into w, so the divide by w gives perspective.
	EXPECT_EQ(1.f, m(3, 2));
	EXPECT_EQ(0.f, m(3, 3));
	EXPECT_EQ(0.f, m(0, 1));

	// Depth maps to 0 at the near plane and 1 at the far plane; aspect scales y.
	m.setPerspectiveProjection(PI / 2, 2.f, 10.f, 0.5f);
	EXPECT_NEAR(0.5f, m(1, 1), EPS);
	// With near 2 and far 10, z' = 1.25*2 - 2.5 = 0 over w = 2, and 1.25*10 - 2.5 = 10 over w = 10
	// gives 1.
	const Vector4 nearPoint = m.transform(Vector4(0.f, 0.f, 2.f, 1.f));
	const Vector4 farPoint = m.transform(Vector4(0.f, 0.f, 10.f, 1.f));
	EXPECT_NEAR(0.f, nearPoint.z / nearPoint.w, EPS);
	EXPECT_NEAR(1.f, farPoint.z / farPoint.w, EPS);
}
