// The checks that keep shapes made from script numbers away from Box2D's assertions.
#pragma once

class b2Shape;

/**
 * Why Box2D could not give a body of this one shape a mass, or null when it
 * can. Only a shape with a density other than 0 has its mass computed: its
 * area must be positive and its inertia about its centre of mass too.
 */
const char* checkBodyShape(const b2Shape& shape, float density);
