// A random value's domain: a constant, a range, a point or a 3-D/2-D shape, sampled on request.
#pragma once

namespace lang
{

struct ValueDomain
{
	// Type codes; UNKNOWN answers a type word that names no type.
	enum Type
	{
		NONE = 0,
		CONSTANT = 1,
		RANGE = 2,
		POINT = 3,
		SPHERE = 4,
		LINE = 5,
		BOX = 6,
		CYLINDER = 7,
		DISK = 8,
		RECTANGLE = 9,
		TRIANGLE = 10,
		POINT_2D = 11,
		CIRCLE_2D = 12,
		LINE_2D = 13,
		BOX_2D = 14,
		RECTANGLE_2D = 15,
		TRIANGLE_2D = 16,
		UNKNOWN = 17,
	};

	static const int MAX_PARAMETERS = 9;

	// One random sample; 3-D shapes give the x and y of their point.
	struct Sample
	{
		float x;
		float y;
	};

	ValueDomain();

	// The code of the exact, upper-case type word, else UNKNOWN.
	static int parseType(const char* name);

	// How many parameters a type takes; 0 for NONE, UNKNOWN and any other value.
	static int getParameterCount(int type);

	void setType(int type) { m_type = type; }
	int getType() const { return m_type; }

	// An index outside 0 to MAX_PARAMETERS - 1 is ignored (and reads as 0).
	void setParameter(int index, float value);
	float getParameter(int index) const;

	// Draws from rand() as the type needs, in a fixed order, so seeded runs repeat exactly.
	Sample getRandomValue() const;
	float getRandomFloat() const { return getRandomValue().x; }

private:
	float m_params[MAX_PARAMETERS];
	int m_type;
};

} // lang
