// How the shell's window shows the portrait framebuffer turned to the display orientation, and back.
#pragma once

#include <cstdint>
#include <vector>

namespace framework
{

/** Orientations 1 and 3 show the portrait screen wide. */
inline bool isTurned(int orientation)
{
	return orientation == 1 || orientation == 3;
}

/**
 * A point of the window (which shows the logical screen upright, windowWidth
 * by windowHeight) as a point of the portrait screen, in the same units: the
 * inverse of gr::Context::toLogicalCoordinates, so a click maps back to where
 * the engine drew. Orientation 0 (and any unknown value) leaves the point.
 */
void portraitFromWindow(int orientation, float windowWidth, float windowHeight, float wx, float wy, float& px,
	float& py);

/**
 * The portrait image (RGBA, top row first) as the window shows it; width and
 * height receive the turned size.
 */
std::vector<uint8_t> turnToWindow(const std::vector<uint8_t>& portrait, int portraitWidth, int portraitHeight,
	int orientation, int& width, int& height);

} // framework
