// One touch as the application sees it: the finger's identity and its position on the logical screen.
#pragma once

#include <cstdint>

namespace framework
{

/**
 * A touch in pixels of the logical (oriented) screen. Two events belong to
 * the same finger when their identities are equal; nothing else is done with
 * the identity (the game prints it as a decimal number).
 */
struct TouchEvent
{
	intptr_t id;
	int x;
	int y;

	TouchEvent() : id(0), x(0), y(0) {}
	TouchEvent(intptr_t identity, int px, int py) : id(identity), x(px), y(py) {}
};

} // framework
