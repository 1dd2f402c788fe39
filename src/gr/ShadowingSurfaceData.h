// A kept copy of one uploaded texture level, so that a texture can be rebuilt for a new GL context.
#pragma once

#include "gr/SurfaceFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"

#include <cstdint>

namespace gr
{

class ShadowingSurfaceData : public lang::Object
{
public:
	int m_x;
	int m_y;
	lang::Array<uint8_t> m_data;
	int m_pitch;
	int m_level;
	int m_width;
	int m_height;
	SurfaceFormat m_format;
	SurfaceFormat m_paletteFormat;

	/** Copies the bytes of a width x height surface of `format` from data. */
	ShadowingSurfaceData(int x, int y, const void* data, int pitch, int level, int width, int height,
		const SurfaceFormat& format, const SurfaceFormat& paletteFormat);
};

} // gr
