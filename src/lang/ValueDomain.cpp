// Type words, parameter counts and sampling of value domains.
#include "lang/ValueDomain.h"

#include "lang/Matrix3x3.h"
#include "lang/randomFloat.h"

#include <cmath>
#include <cstring>

namespace lang
{

namespace
{

struct TypeInfo
{
	const char* name;
	int parameterCount;
};

// Indexed by type code.
const TypeInfo TYPES[] = {
	{"NONE", 0},      {"CONSTANT", 1},  {"RANGE", 2},        {"POINT", 3},        {"SPHERE", 5},
	{"LINE", 6},      {"BOX", 6},       {"CYLINDER", 8},     {"DISK", 8},         {"RECTANGLE", 9},
	{"TRIANGLE", 9},  {"POINT_2D", 2},  {"CIRCLE_2D", 4},    {"LINE_2D", 4},      {"BOX_2D", 4},
	{"RECTANGLE_2D", 6}, {"TRIANGLE_2D", 6},
};
const int TYPE_COUNT = sizeof(TYPES) / sizeof(TYPES[0]);
static_assert(TYPE_COUNT == ValueDomain::UNKNOWN, "one entry per named type");

const float TWO_PI = 6.2831855f;

// A random point of the ring between radius b and radius a in the plane; the radius goes with the
// square of its draw. Two draws.
void diskOffset(float a, float b, float* dx, float* dy)
{
	const float u1 = randomFloat();
	const float u2 = randomFloat();
	const float r = b + (a - b) * (u1 * u1);
	const float angle = u2 * TWO_PI;
	*dx = r * std::cos(angle);
	*dy = r * std::sin(angle);
}

// A random point of the shell between radius b and radius a; the radius goes with the cube of its
// draw. Three draws.
Vector3 shellOffset(float a, float b)
{
	const float u1 = randomFloat();
	const float u2 = randomFloat();
	const float u3 = randomFloat();
	const float h = 2.f * (u1 - 0.5f);
	const float angle = u2 * TWO_PI;
	const float r = b + (a - b) * (u3 * u3 * u3);
	const float s = std::sqrt(1.f - h * h);
	return Vector3(std::cos(angle) * s * r, std::sin(angle) * s * r, h * r);
}

// A basis around the normalised direction. A zero direction (a disk without normal, a cylinder of
// no height) gets the identity, which lays the disk in the xy plane.
Matrix3x3 basisAround(const Vector3& direction)
{
	Matrix3x3 basis;
	basis.setBasis(direction.normalize());
	return basis;
}

ValueDomain::Sample sampleOf(const Vector3& p)
{
	return ValueDomain::Sample{p.x, p.y};
}

} // namespace

ValueDomain::ValueDomain() : m_type(NONE)
{
	for (float& p : m_params)
		p = 0.f;
}

int ValueDomain::parseType(const char* name)
{
	for (int type = 0; type < TYPE_COUNT; ++type)
		if (std::strcmp(name, TYPES[type].name) == 0)
			return type;
	return UNKNOWN;
}

int ValueDomain::getParameterCount(int type)
{
	if (type < 0 || type >= TYPE_COUNT)
		return 0;
	return TYPES[type].parameterCount;
}

void ValueDomain::setParameter(int index, float value)
{
	if (index >= 0 && index < MAX_PARAMETERS)
		m_params[index] = value;
}

float ValueDomain::getParameter(int index) const
{
	if (index >= 0 && index < MAX_PARAMETERS)
		return m_params[index];
	return 0.f;
}

ValueDomain::Sample ValueDomain::getRandomValue() const
{
	const float* p = m_params;
	switch (m_type)
	{
	case CONSTANT:
		return Sample{p[0], 0.f};
	case RANGE:
	{
		const float u = randomFloat();
		return Sample{p[0] + u * (p[1] - p[0]), 0.f};
	}
	case POINT:
	case POINT_2D:
		return Sample{p[0], p[1]};
	case SPHERE:
		return sampleOf(Vector3(p[0], p[1], p[2]) + shellOffset(p[3], p[4]));
	case LINE:
	{
		const float u = randomFloat();
		const Vector3 start(p[0], p[1], p[2]);
		return sampleOf(start + (Vector3(p[3], p[4], p[5]) - start) * u);
	}
	case BOX:
	{
		// The z draw is made even though z is dropped, so later draws stay in step.
		const float ux = randomFloat();
		const float uy = randomFloat();
		randomFloat();
		return Sample{p[0] + ux * (p[3] - p[0]), p[1] + uy * (p[4] - p[1])};
	}
	case CYLINDER:
	{
		float dx, dy;
		diskOffset(p[6], p[7], &dx, &dy);
		const float u = randomFloat();
		const Vector3 base(p[0], p[1], p[2]);
		const Vector3 axis = Vector3(p[3], p[4], p[5]) - base;
		const Matrix3x3 basis = basisAround(axis);
		return sampleOf(base + basis.getColumn(0) * dx + basis.getColumn(1) * dy + axis * u);
	}
	case DISK:
	{
		float dx, dy;
		diskOffset(p[6], p[7], &dx, &dy);
		const Matrix3x3 basis = basisAround(Vector3(p[3], p[4], p[5]));
		return sampleOf(Vector3(p[0], p[1], p[2]) + basis.getColumn(0) * dx +
						basis.getColumn(1) * dy);
	}
	case RECTANGLE:
	{
		const float u1 = randomFloat();
		const float u2 = randomFloat();
		return sampleOf(Vector3(p[0], p[1], p[2]) + Vector3(p[3], p[4], p[5]) * u1 +
						Vector3(p[6], p[7], p[8]) * u2);
	}
	case TRIANGLE:
	{
		float s = randomFloat();
		float t = randomFloat();
		if (s + t >= 1.f)
		{
			// Fold the far half of the parallelogram back onto the triangle.
			s = 1.f - s;
			t = 1.f - t;
		}
		return sampleOf(Vector3(p[0], p[1], p[2]) + Vector3(p[3], p[4], p[5]) * s +
						Vector3(p[6], p[7], p[8]) * t);
	}
	case CIRCLE_2D:
	{
		float dx, dy;
		diskOffset(p[2], p[3], &dx, &dy);
		return Sample{p[0] + dx, p[1] + dy};
	}
	case LINE_2D:
	{
		const float u = randomFloat();
		return Sample{p[0] + u * (p[2] - p[0]), p[1] + u * (p[3] - p[1])};
	}
	case BOX_2D:
	{
		const float ux = randomFloat();
		const float uy = randomFloat();
		return Sample{p[0] + ux * (p[2] - p[0]), p[1] + uy * (p[3] - p[1])};
	}
	case RECTANGLE_2D:
	{
		const float u1 = randomFloat();
		const float u2 = randomFloat();
		return Sample{p[0] + u1 * p[2] + u2 * p[4], p[1] + u1 * p[3] + u2 * p[5]};
	}
	case TRIANGLE_2D:
	{
		float s = randomFloat();
		float t = randomFloat();
		if (s + t >= 1.f)
		{
			s = 1.f - s;
			t = 1.f - t;
		}
		return Sample{p[0] + s * p[2] + t * p[4], p[1] + s * p[3] + t * p[5]};
	}
	default:
		// NONE, UNKNOWN and any other code.
		return Sample{0.f, 0.f};
	}
}

} // lang
