// Three-component single-precision vector for 3-D positions and directions.
#pragma once

#include <cfloat>
#include <cmath>

namespace lang
{

struct Vector3
{
	float x;
	float y;
	float z;

	Vector3() : x(0.f), y(0.f), z(0.f) {}
	Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

	// The three floats in order, for APIs that take a float pointer.
	float* data() { return &x; }
	const float* data() const { return &x; }

	Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
	Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
	Vector3 operator-() const { return Vector3(-x, -y, -z); }
	Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
	Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
	Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
	Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
	bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
	bool operator!=(const Vector3& o) const { return !(*this == o); }

	float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }

	// this × o, right-handed.
	Vector3 cross(const Vector3& o) const
	{
		return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
	}

	float lengthSquared() const { return x * x + y * y + z * z; }
	float length() const { return std::sqrt(lengthSquared()); }

	// The unit vector; a vector too short to divide by safely gives the zero vector.
	Vector3 normalize() const
	{
		const float len = length();
		if (len < FLT_MIN)
			return Vector3();
		return Vector3(x / len, y / len, z / len);
	}
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

} // lang
