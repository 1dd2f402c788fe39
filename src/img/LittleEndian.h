// Little-endian integers from byte buffers, as the image file headers store them.
#pragma once

#include <cstdint>

namespace img
{

inline uint32_t readU16LE(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

inline uint32_t readU32LE(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // img
