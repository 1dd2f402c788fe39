// Turning the context's 2D draw state: the matrix and the angle it was built from, always set together.
#pragma once

#include "gr/Context.h"

#include <cmath>

namespace drawstate
{

/** Rotation by angle radians: matrix (cos, sin, -sin, cos) and the angle itself. */
inline void rotate(gr::Context::DrawState& state, float angle)
{
	const float cosine = std::cos(angle);
	const float sine = std::sin(angle);
	state.a = cosine;
	state.b = sine;
	state.c = -sine;
	state.d = cosine;
	state.rotation = angle;
}

/** No rotation: matrix (1, 0, -0, 1) and angle 0. */
inline void unrotate(gr::Context::DrawState& state)
{
	state.a = 1.f;
	state.b = 0.f;
	state.c = -0.f;
	state.d = 1.f;
	state.rotation = 0.f;
}

/** Rotation by angle about the point (originX, originY) of the element. */
inline void rotateAbout(gr::Context::DrawState& state, float angle, float originX, float originY)
{
	rotate(state, angle);
	state.originX = originX;
	state.originY = originY;
}

} // drawstate
