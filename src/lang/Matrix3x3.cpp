// Rotation, basis and product of 3x3 matrices.
#include "lang/Matrix3x3.h"

namespace lang
{

namespace
{

// A candidate up vector closer than this (squared cross product length) to the direction is
// treated as parallel to it.
const float BASIS_PARALLEL_LIMIT = 1e-10f;

} // namespace

Matrix3x3::Matrix3x3(float d)
{
	for (float& e : m_data)
		e = 0.f;
	m_data[0] = m_data[4] = m_data[8] = d;
}

Matrix3x3::Matrix3x3(const Vector3& axis, float angle)
{
	const float len = axis.length();
	if (len < FLT_MIN)
	{
		// No direction to turn about.
		setIdentity();
		return;
	}

	// The rotation of the unit quaternion (q, w) of half the angle.
	const float s = std::sin(angle * 0.5f);
	const float w = std::cos(angle * 0.5f);
	const float qx = s * (axis.x / len);
	const float qy = s * (axis.y / len);
	const float qz = s * (axis.z / len);

	m_data[0] = 1.f - 2.f * (qy * qy + qz * qz);
	m_data[1] = 2.f * (qx * qy - qz * w);
	m_data[2] = 2.f * (qx * qz + qy * w);
	m_data[3] = 2.f * (qx * qy + qz * w);
	m_data[4] = 1.f - 2.f * (qx * qx + qz * qz);
	m_data[5] = 2.f * (qy * qz - qx * w);
	m_data[6] = 2.f * (qx * qz - qy * w);
	m_data[7] = 2.f * (qy * qz + qx * w);
	m_data[8] = 1.f - 2.f * (qx * qx + qy * qy);
}

Matrix3x3 Matrix3x3::operator*(const Matrix3x3& b) const
{
	Matrix3x3 r(0.f);
	for (int i = 0; i < ROWS; ++i)
		for (int j = 0; j < COLUMNS; ++j)
			r(i, j) = (*this)(i, 0) * b(0, j) + (*this)(i, 1) * b(1, j) + (*this)(i, 2) * b(2, j);
	return r;
}

void Matrix3x3::setBasis(const Vector3& z, const Vector3& up)
{
	const Vector3 candidates[] = {up, Vector3(1.f, 0.f, 0.f), Vector3(0.f, 0.f, 1.f),
		Vector3(0.f, 1.f, 0.f)};
	for (const Vector3& c : candidates)
	{
		const Vector3 x = c.cross(z);
		const float lengthSquared = x.lengthSquared();
		if (lengthSquared >= BASIS_PARALLEL_LIMIT)
		{
			const float len = std::sqrt(lengthSquared);
			const Vector3 column0(x.x / len, x.y / len, x.z / len);
			setColumn(0, column0);
			setColumn(1, z.cross(column0));
			setColumn(2, z);
			return;
		}
	}
	// Only a zero (or vanishing) direction is parallel to every candidate.
	setIdentity();
}

void Matrix3x3::setBasis(const Vector3& z)
{
	setBasis(z, Vector3(0.f, 1.f, 0.f));
}

bool Matrix3x3::operator==(const Matrix3x3& o) const
{
	for (int i = 0; i < ROWS * COLUMNS; ++i)
		if (m_data[i] != o.m_data[i])
			return false;
	return true;
}

void Matrix3x3::setIdentity()
{
	*this = Matrix3x3(1.f);
}

} // lang
