// Colours that the game scripts pass as separate channels, packed into the context's 32-bit ARGB.
#include "gameapp/ScriptColour.h"

namespace scriptcolour
{

namespace
{

/** c truncated into 0 to 255; not a number gives 0. */
uint32_t clampByte(float c)
{
	if (!(c > 0.f))
		return 0;
	if (c >= 255.f)
		return 255;
	return uint32_t(c);
}

/** A background channel: 0 or less is stored as 1, the rest as clampByte gives it. */
uint32_t backgroundChannel(float c)
{
	if (!(c > 0.f))
		return 1;
	return clampByte(c);
}

uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
	return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

uint32_t packBackground(float r, float g, float b)
{
	return pack(0, backgroundChannel(r), backgroundChannel(g), backgroundChannel(b));
}

uint32_t packUnit(float r, float g, float b, float a)
{
	return pack(clampByte(a * 255.f), clampByte(r * 255.f), clampByte(g * 255.f), clampByte(b * 255.f));
}

uint32_t packBytes(float r, float g, float b, float a)
{
	return pack(clampByte(a), clampByte(r), clampByte(g), clampByte(b));
}

} // scriptcolour
