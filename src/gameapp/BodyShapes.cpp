// The checks that keep shapes made from script numbers away from Box2D's assertions.
#include "gameapp/BodyShapes.h"

#include "box2d/b2_polygon_shape.h"

namespace
{

/** The area as b2PolygonShape::ComputeMass sums it, which asserts that it exceeds b2_epsilon. */
float polygonArea(const b2PolygonShape& polygon)
{
	const b2Vec2 s = polygon.m_vertices[0];
	float area = 0.0f;
	for (int32 i = 0; i < polygon.m_count; ++i)
	{
		const b2Vec2 e1 = polygon.m_vertices[i] - s;
		const b2Vec2 e2 = (i + 1 < polygon.m_count ? polygon.m_vertices[i + 1] : s) - s;
		area += 0.5f * b2Cross(e1, e2);
	}
	return area;
}

} // namespace

const char* checkBodyShape(const b2Shape& shape, float density)
{
	if (density == 0.0f)
		return nullptr;
	if (shape.GetType() == b2Shape::e_polygon && !(polygonArea(static_cast<const b2PolygonShape&>(shape)) > b2_epsilon))
		return "has a shape without an area";
	// The inertia about the centre of mass, computed as b2Body::ResetMassData does before it asserts.
	b2MassData mass;
	shape.ComputeMass(&mass, density);
	b2Vec2 center = mass.mass * mass.center;
	if (mass.mass > 0.0f)
		center *= 1.0f / mass.mass;
	if (mass.I > 0.0f && !(mass.I - mass.mass * b2Dot(center, center) > 0.0f))
		return "is too far from its body's origin for its size";
	return nullptr;
}
