// The PVR step of opening an image: the version 2 header and every level of every face read into memory.
#include "img/ImageReader.h"
#include "img/LittleEndian.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <algorithm>

namespace img
{

namespace
{
// The header is read in full as 52 bytes, and the offsets below index into it; bytes at any other
// offset are never read.
const int HEADER_BYTES = 52;
const int HEIGHT_AT = 4;
const int WIDTH_AT = 8;
const int MIP_COUNT_AT = 12;
const int FLAGS_AT = 16;
const int BIT_COUNT_AT = 24;
const int SURFACES_AT = 48;
// The pixel type is the low byte of the flags word, and FLAG_ALPHA is a separate bit of the same
// word.
const uint32_t PIXEL_TYPE_MASK = 0xFF;
const uint32_t FLAG_ALPHA = 0x8000;
// Caps the mip shift so that a shift count can never reach the width of int; shifting by 32 or
// more is undefined.
const int MAX_SHIFT = 31;

// The alpha flag only matters for the two PVRTC codes, where it picks the RGBA or RGB variant. Any
// other code gives UNKNOWN, which readPVR refuses.
gr::SurfaceFormat::SurfaceFormatType formatOfPixelType(uint32_t type, bool alpha)
{
	switch (type)
	{
	case 0x10:
		return gr::SurfaceFormat::R4G4B4A4;
	case 0x11:
		return gr::SurfaceFormat::R5G5B5A1;
	case 0x12:
		return gr::SurfaceFormat::A8B8G8R8;
	case 0x13:
		return gr::SurfaceFormat::R5G6B5;
	case 0x15:
		return gr::SurfaceFormat::B8G8R8;
	case 0x16:
		return gr::SurfaceFormat::L8;
	case 0x17:
		return gr::SurfaceFormat::A8L8;
	case 0x18:
		return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP : gr::SurfaceFormat::RGB_PVRTC_GL_2BPP;
	case 0x19:
		return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP : gr::SurfaceFormat::RGB_PVRTC_GL_4BPP;
	case 0x1A:
		return gr::SurfaceFormat::A8R8G8B8;
	case 0x36:
		return gr::SurfaceFormat::ETC1_RGB_4BPP;
	default:
		return gr::SurfaceFormat::UNKNOWN;
	}
}
} // namespace

void ImageReader::readPVR()
{
	uint8_t h[HEADER_BYTES];
	// Only the size field is read first, so that a wrong header size is refused before the rest is
	// read against the 52-byte layout.
	readFully(m_in, h, 4);
	const uint32_t headerSize = readU32LE(h);
	// Only the 52-byte layout is known; shorter or longer headers would be misread.
	if (headerSize != uint32_t(HEADER_BYTES))
		throwIO("PVR file {0} has unsupported header size ({1})", headerSize);
	readFully(m_in, h + 4, HEADER_BYTES - 4);

	const uint32_t height = readU32LE(h + HEIGHT_AT);
	const uint32_t width = readU32LE(h + WIDTH_AT);
	const uint32_t mipCount = readU32LE(h + MIP_COUNT_AT);
	const uint32_t flags = readU32LE(h + FLAGS_AT);
	const uint32_t faces = readU32LE(h + SURFACES_AT);

	const uint32_t pixelType = flags & PIXEL_TYPE_MASK;
	const gr::SurfaceFormat format = formatOfPixelType(pixelType, (flags & FLAG_ALPHA) != 0);
	if (format == gr::SurfaceFormat::UNKNOWN)
		lang::throwError(lang::Exception(lang::Format("Unsupported surface format {0} while reading PVR texture: {1}",
			pixelType, m_in->toString())));

	// Sides above MAX_SIDE become MAX_SIDE + 1 rather than wrapping to a negative int in the cast.
	checkSize(int(std::min<uint32_t>(width, MAX_SIDE + 1)), int(std::min<uint32_t>(height, MAX_SIDE + 1)));
	// mipCount counts levels beyond the base level, so m_mipLevels becomes mipCount + 1. Refusing
	// values of MAX_MIP_LEVELS or more keeps that total at most MAX_MIP_LEVELS.
	if (mipCount >= uint32_t(MAX_MIP_LEVELS))
		throwIO("PVR file {0} has invalid mip map count ({1})", mipCount);
	if (faces < 1 || faces > uint32_t(MAX_FACES))
		throwIO("PVR file {0} has invalid number of surfaces ({1})", faces);

	m_width = int(width);
	m_height = int(height);
	m_mipLevels = int(mipCount) + 1;
	// m_surfaces counts every level of every face. For example, mipCount 2 with 6 faces gives 3 ×
	// 6 = 18 levels.
	m_surfaces = m_mipLevels * int(faces);
	// Bits per pixel is taken from the header as stored, not derived from the format.
	m_bitsPerPixel = int(readU32LE(h + BIT_COUNT_AT));
	m_paletteFormat = gr::SurfaceFormat::UNKNOWN;
	m_format = format;

	m_levels.resize(m_surfaces);
	for (int face = 0; face < int(faces); ++face)
	{
		for (int j = 0; j < m_mipLevels; ++j)
		{
			// Levels are stored face by face, each face with all its mips. With 3 levels, face 1
			// level 2 lands at index 2 + 3 × 1 = 5.
			Level& level = m_levels[j + m_mipLevels * face];
			const int shift = std::min(j, MAX_SHIFT);
			// Each level halves the base size, but never below 1. A width of 100 gives 12 at level
			// 3, and gives 1 (not 0) at level 7.
			level.width = std::max(1, m_width >> shift);
			level.height = std::max(1, m_height >> shift);
			const int size = m_format.getByteSize(level.width, level.height);
			// Data the stream cannot hold is a short read; refuse it before allocating for it.
			if (size > m_in->available())
				lang::throwError(io::IOException(
					lang::Format("Failed to read {0} bytes from {1}", size, m_in->toString())));
			level.data.resize(size, 0);
			readFully(m_in, level.data.m_a, size);
		}
	}
}

} // img
