// 4x4 single-precision matrix, row-major, acting on column vectors: world, view and projection transforms.
#pragma once

#include "lang/Matrix3x3.h"
#include "lang/Vector4.h"

namespace lang
{

class Matrix4x4
{
public:
	static const int ROWS = 4;
	static const int COLUMNS = 4;

	// The identity.
	Matrix4x4() : Matrix4x4(1.f) {}

	// d on the diagonal, 0 elsewhere.
	explicit Matrix4x4(float d);

	// Rotation/scale r in the upper left, translation t in column 3, (0, 0, 0, 1) as row 3.
	Matrix4x4(const Matrix3x3& r, const Vector3& t);

	float& operator()(int row, int column) { return m_data[row * COLUMNS + column]; }
	float operator()(int row, int column) const { return m_data[row * COLUMNS + column]; }

	float* data() { return m_data; }
	const float* data() const { return m_data; }

	// Matrix product: (a * b) applies b first.
	Matrix4x4 operator*(const Matrix4x4& b) const;

	// The matrix times the column vector v.
	Vector4 transform(const Vector4& v) const
	{
		return Vector4(m_data[0] * v.x + m_data[1] * v.y + m_data[2] * v.z + m_data[3] * v.w,
			m_data[4] * v.x + m_data[5] * v.y + m_data[6] * v.z + m_data[7] * v.w,
			m_data[8] * v.x + m_data[9] * v.y + m_data[10] * v.z + m_data[11] * v.w,
			m_data[12] * v.x + m_data[13] * v.y + m_data[14] * v.z + m_data[15] * v.w);
	}

	// A perspective projection mapping depth to 0 at the near plane and 1 at the far plane after the
	// division by w; fov is the horizontal field of view in radians, aspect scales the vertical axis.
	void setPerspectiveProjection(float fov, float nearPlane, float farPlane, float aspect);

	bool operator==(const Matrix4x4& o) const;
	bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

private:
	float m_data[ROWS * COLUMNS];
};

} // lang
