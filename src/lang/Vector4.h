// Four-component single-precision vector, the homogeneous form of a point for 4x4 transforms.
#pragma once

#include "lang/Vector3.h"

namespace lang
{

struct Vector4
{
	float x;
	float y;
	float z;
	float w;

	Vector4() : x(0.f), y(0.f), z(0.f), w(0.f) {}
	Vector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
	Vector4(const Vector3& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}

	float* data() { return &x; }
	const float* data() const { return &x; }

	bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
	bool operator!=(const Vector4& o) const { return !(*this == o); }
};

} // lang
