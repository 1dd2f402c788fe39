// 3x4 single-precision affine transform, row-major: linear part in columns 0-2, translation in column 3.
#pragma once

#include "lang/Vector3.h"

namespace lang
{

class Matrix3x4
{
public:
	static const int ROWS = 3;
	static const int COLUMNS = 4;

	// The identity transform.
	Matrix3x4() : Matrix3x4(1.f) {}

	// d at (0, 0), (1, 1) and (2, 2), 0 elsewhere.
	explicit Matrix3x4(float d)
	{
		for (float& e : m_data)
			e = 0.f;
		m_data[0] = m_data[5] = m_data[10] = d;
	}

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

	// The point moved by the whole transform, translation included.
	Vector3 transform(const Vector3& p) const
	{
		return Vector3(m_data[0] * p.x + m_data[1] * p.y + m_data[2] * p.z + m_data[3],
			m_data[4] * p.x + m_data[5] * p.y + m_data[6] * p.z + m_data[7],
			m_data[8] * p.x + m_data[9] * p.y + m_data[10] * p.z + m_data[11]);
	}

	// The direction turned by the linear part only: directions do not translate.
	Vector3 rotate(const Vector3& v) const
	{
		return Vector3(m_data[0] * v.x + m_data[1] * v.y + m_data[2] * v.z,
			m_data[4] * v.x + m_data[5] * v.y + m_data[6] * v.z,
			m_data[8] * v.x + m_data[9] * v.y + m_data[10] * v.z);
	}

	// The names the scene graph uses for the same two operations.
	Vector3 transformPoint(const Vector3& p) const { return transform(p); }
	Vector3 rotateVector(const Vector3& v) const { return rotate(v); }

	bool operator==(const Matrix3x4& o) const
	{
		for (int i = 0; i < ROWS * COLUMNS; ++i)
			if (m_data[i] != o.m_data[i])
				return false;
		return true;
	}
	bool operator!=(const Matrix3x4& o) const { return !(*this == o); }

private:
	float m_data[ROWS * COLUMNS];
};

} // lang
