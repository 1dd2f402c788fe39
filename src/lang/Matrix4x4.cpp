// Construction, product and projection of 4x4 matrices.
#include "lang/Matrix4x4.h"

namespace lang
{

Matrix4x4::Matrix4x4(float d)
{
	for (float& e : m_data)
		e = 0.f;
	// In row-major order the diagonal element (i, i) sits at index i * 5.
	m_data[0] = m_data[5] = m_data[10] = m_data[15] = d;
}

// Row 3 is (0, 0, 0, 1), so a point with w = 1 keeps w = 1 under transform.
Matrix4x4::Matrix4x4(const Matrix3x3& r, const Vector3& t)
{
	const float translation[3] = {t.x, t.y, t.z};
	for (int i = 0; i < 3; ++i)
	{
		for (int j = 0; j < 3; ++j)
			(*this)(i, j) = r(i, j);
		(*this)(i, 3) = translation[i];
	}
	m_data[12] = m_data[13] = m_data[14] = 0.f;
	m_data[15] = 1.f;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const
{
	Matrix4x4 r(0.f);
	// Each element is row i of this matrix dotted with column j of b.
	for (int i = 0; i < ROWS; ++i)
		for (int j = 0; j < COLUMNS; ++j)
			r(i, j) = (*this)(i, 0) * b(0, j) + (*this)(i, 1) * b(1, j) + (*this)(i, 2) * b(2, j) +
				(*this)(i, 3) * b(3, j);
	return r;
}

void Matrix4x4::setPerspectiveProjection(float fov, float nearPlane, float farPlane, float aspect)
{
	const float t = std::tan(fov * 0.5f);
	// With a fov of pi/2, t = 1 and s = 1.
	const float s = std::fabs(1.f / t);
	// Row 3 copies z into w. Depth z = near gives (q*near - q*near)/near = 0, and z = far gives
	// q*(far - near)/far = 1.
	const float q = farPlane / (farPlane - nearPlane);
	const float twoNear = 2.f * nearPlane;

	*this = Matrix4x4(0.f);
	(*this)(0, 0) = s;
	// s times aspect, computed through the height of the near plane's window.
	(*this)(1, 1) = twoNear / ((twoNear / s) / aspect);
	(*this)(2, 2) = q;
	(*this)(2, 3) = -q * nearPlane;
	(*this)(3, 2) = 1.f;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const
{
	for (int i = 0; i < ROWS * COLUMNS; ++i)
		if (m_data[i] != o.m_data[i])
			return false;
	return true;
}

} // lang
