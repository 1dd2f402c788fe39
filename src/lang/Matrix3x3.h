// 3x3 single-precision matrix, row-major, acting on column vectors: rotations and orthonormal bases.
#pragma once

#include "lang/Vector3.h"

namespace lang
{

class Matrix3x3
{
public:
	static const int ROWS = 3;
	static const int COLUMNS = 3;

	// The identity.
	Matrix3x3() : Matrix3x3(1.f) {}

	// d on the diagonal, 0 elsewhere.
	explicit Matrix3x3(float d);

	// The rotation by angle radians about axis (any length); a zero axis gives the identity.
	Matrix3x3(const Vector3& axis, float angle);

	float& operator()(int row, int column) { return m_data[row * COLUMNS + column]; }
	float operator()(int row, int column) const { return m_data[row * COLUMNS + column]; }

	float* data() { return m_data; }
	const float* data() const { return m_data; }

	Vector3 getColumn(int column) const
	{
		return Vector3(m_data[column], m_data[COLUMNS + column], m_data[2 * COLUMNS + column]);
	}

	void setColumn(int column, const Vector3& v)
	{
		m_data[column] = v.x;
		m_data[COLUMNS + column] = v.y;
		m_data[2 * COLUMNS + column] = v.z;
	}

	// Matrix product: (a * b) applies b first.
	Matrix3x3 operator*(const Matrix3x3& b) const;

	// The matrix times the column vector v.
	Vector3 operator*(const Vector3& v) const
	{
		return Vector3(m_data[0] * v.x + m_data[1] * v.y + m_data[2] * v.z,
			m_data[3] * v.x + m_data[4] * v.y + m_data[5] * v.z,
			m_data[6] * v.x + m_data[7] * v.y + m_data[8] * v.z);
	}

	// An orthonormal basis with z as its third column (z is expected to be of unit length), its
	// first column perpendicular to up where possible. A zero z gives the identity.
	void setBasis(const Vector3& z, const Vector3& up);
	void setBasis(const Vector3& z);

	bool operator==(const Matrix3x3& o) const;
	bool operator!=(const Matrix3x3& o) const { return !(*this == o); }

private:
	float m_data[ROWS * COLUMNS];

	void setIdentity();
};

} // lang
