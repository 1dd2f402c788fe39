// Colours that the game scripts pass as separate channels, packed into the context's 32-bit ARGB.
#pragma once

#include <cstdint>

/**
 * Every channel is clamped to its range before it is packed, so a channel out
 * of range (or not a number) can never spill into its neighbour.
 */
namespace scriptcolour
{

/**
 * Red, green and blue from 0 to 255 with a zero top byte: 0 or less (or not a
 * number) becomes 1, above 255 becomes 255, the rest is truncated.
 */
uint32_t packBackground(float r, float g, float b);

/** Channels from 0 to 1 (alpha too), each times 255 truncated. */
uint32_t packUnit(float r, float g, float b, float a);

/** Channels from 0 to 255 (alpha too), each truncated. */
uint32_t packBytes(float r, float g, float b, float a);

} // scriptcolour
