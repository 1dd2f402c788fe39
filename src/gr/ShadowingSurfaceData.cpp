// A kept copy of one uploaded texture level, so that a texture can be rebuilt for a new GL context.
#include "gr/ShadowingSurfaceData.h"

#include <cstring>

namespace gr
{

ShadowingSurfaceData::ShadowingSurfaceData(int x, int y, const void* data, int pitch, int level, int width,
	int height, const SurfaceFormat& format, const SurfaceFormat& paletteFormat) :
	m_x(x),
	m_y(y),
	m_pitch(pitch),
	m_level(level),
	m_width(width),
	m_height(height),
	m_format(format),
	m_paletteFormat(paletteFormat)
{
	const int bytes = format.getByteSize(width, height);
	m_data.resize(bytes);
	if (bytes > 0 && data)
		std::memcpy(m_data.m_a, data, size_t(bytes));
}

} // gr
