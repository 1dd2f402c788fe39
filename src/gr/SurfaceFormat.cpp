// Pixel format codes with their descriptors, byte sizes and pixel conversions.
#include "gr/SurfaceFormat.h"
#include "gr/BlockDecoder.h"
#include "gr/PixelConverter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace gr
{

namespace
{
// One row of DESCRIPTORS: the format's name, its bits per pixel and its red, green, blue and alpha
// masks in Channel order; formats whose pixels are not plain masked bits (palette, block, float
// and depth) carry zero masks.
struct Descriptor
{
	const char* name;
	int bitsPerPixel;
	uint32_t mask[SurfaceFormat::CHANNEL_COUNT];
};

// Indexed by SurfaceFormatType, so the rows must stay in the enum's order; the fixed array size
// makes an extra row a compile error and leaves a missing trailing row zero-filled with a null
// name.
const Descriptor DESCRIPTORS[SurfaceFormat::SURFACEFORMAT_COUNT] = {
	{"UNKNOWN", 0, {0, 0, 0, 0}},
	{"R8G8B8", 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
	{"B8G8R8", 24, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
	{"A8R8G8B8", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
	{"X8R8G8B8", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
	{"X8B8G8R8", 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
	{"A8B8G8R8", 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
	{"R5G6B5", 16, {0x0000F800, 0x000007E0, 0x0000001F, 0}},
	{"R5G5B5", 16, {0x00007C00, 0x000003E0, 0x0000001F, 0}},
	{"R6G6B6", 32, {0x0003F000, 0x00000FC0, 0x0000003F, 0}},
	{"P4", 4, {0, 0, 0, 0}},
	{"P8", 8, {0, 0, 0, 0}},
	{"L8", 8, {0x000000FF, 0x000000FF, 0x000000FF, 0}},
	{"A8L8", 16, {0x000000FF, 0x000000FF, 0x000000FF, 0x0000FF00}},
	{"A1R5G5B5", 16, {0x00007C00, 0x000003E0, 0x0000001F, 0x00008000}},
	{"X4R4G4B4", 16, {0x00000F00, 0x000000F0, 0x0000000F, 0}},
	{"A4R4G4B4", 16, {0x00000F00, 0x000000F0, 0x0000000F, 0x0000F000}},
	{"A4B4G4R4", 16, {0x0000000F, 0x000000F0, 0x00000F00, 0x0000F000}},
	{"R4G4B4A4", 16, {0x0000F000, 0x00000F00, 0x000000F0, 0x0000000F}},
	{"A1B5G5R5", 16, {0x0000001F, 0x000003E0, 0x00007C00, 0x00008000}},
	{"R5G5B5A1", 16, {0x0000F800, 0x000007C0, 0x0000003E, 0x00000001}},
	{"R3G3B2", 8, {0x000000E0, 0x0000001C, 0x00000003, 0}},
	{"R3G2B3", 8, {0x000000E0, 0x00000018, 0x00000007, 0}},
	{"A8", 8, {0, 0, 0, 0x000000FF}},
	{"A8R3G3B2", 16, {0x000000E0, 0x0000001C, 0x00000003, 0x0000FF00}},
	{"A8R3G2B3", 16, {0x000000E0, 0x00000018, 0x00000007, 0x0000FF00}},
	{"DXT1", 0, {0, 0, 0, 0}},
	{"DXT3", 0, {0, 0, 0, 0}},
	{"DXT5", 0, {0, 0, 0, 0}},
	{"RGB_PVRTC_GL_2BPP", 2, {0, 0, 0, 0}},
	{"RGBA_PVRTC_GL_2BPP", 2, {0, 0, 0, 0}},
	{"RGB_PVRTC_GL_4BPP", 4, {0, 0, 0, 0}},
	{"RGBA_PVRTC_GL_4BPP", 4, {0, 0, 0, 0}},
	{"ETC1_RGB_4BPP", 4, {0, 0, 0, 0}},
	{"R16F", 16, {0, 0, 0, 0}},
	{"G16R16F", 32, {0, 0, 0, 0}},
	{"A16B16G16R16F", 64, {0, 0, 0, 0}},
	{"R32F", 32, {0, 0, 0, 0}},
	{"G32R32F", 64, {0, 0, 0, 0}},
	{"A32B32G32R32F", 128, {0, 0, 0, 0}},
	{"D32", 32, {0, 0, 0, 0}},
	{"D24", 24, {0, 0, 0, 0}},
	{"D16", 16, {0, 0, 0, 0}},
	{"D24S8", 32, {0, 0, 0, 0}},
};

// Any code at or beyond SURFACEFORMAT_COUNT reads the UNKNOWN row, with 0 bits and no masks.
const Descriptor& descriptor(SurfaceFormat::SurfaceFormatType type)
{
	return DESCRIPTORS[type < SurfaceFormat::SURFACEFORMAT_COUNT ? type : SurfaceFormat::UNKNOWN];
}

// Smallest dimensions a PVRTC surface is sized for; a smaller level still takes the bytes of this
// minimum.
const int PVRTC2_MIN_WIDTH = 16;
const int PVRTC_MIN_HEIGHT = 8;
const int PVRTC4_MIN_WIDTH = 8;
// Pixels decoded from blocks are converted in runs of this many.
const int DECODED_RUN = 64;

// Inputs are never negative here, because getByteSize clamps width and height to 0 first, so only
// the upper bound needs a check.
int clampToInt(int64_t bytes)
{
	return bytes > INT_MAX ? INT_MAX : int(bytes);
}

typedef void (*BlockRowDecoder)(const uint8_t*, int, uint32_t*);
} // namespace

int SurfaceFormat::bitsPerPixel() const
{
	return descriptor(m_type).bitsPerPixel;
}

uint32_t SurfaceFormat::channelMask(int channel) const
{
	return channel >= 0 && channel < CHANNEL_COUNT ? descriptor(m_type).mask[channel] : 0;
}

// Block formats have zero masks, so the ones that can carry alpha are listed by hand; ETC1 and the
// RGB PVRTC formats fall through to the mask test and report false.
bool SurfaceFormat::hasAlpha() const
{
	switch (m_type)
	{
	case DXT1:
	case DXT3:
	case DXT5:
	case RGBA_PVRTC_GL_2BPP:
	case RGBA_PVRTC_GL_4BPP:
		return true;
	default:
		return descriptor(m_type).mask[CHANNEL_ALPHA] != 0;
	}
}

const char* SurfaceFormat::toString() const
{
	return descriptor(m_type).name;
}

// Sizes are computed in 64 bits and then clamped, so 65536 x 65536 in A8R8G8B8 returns INT_MAX
// instead of wrapping around.
int SurfaceFormat::getByteSize(int width, int height) const
{
	const int64_t w = std::max(width, 0);
	const int64_t h = std::max(height, 0);
	// Block counts round up: a surface 5 pixels wide is (5 + 3) >> 2 = 2 blocks wide.
	const int64_t blocksWide = (w + 3) >> 2;
	const int64_t blocksHigh = (h + 3) >> 2;
	switch (isValid() ? m_type : UNKNOWN)
	{
	case DXT1:
		return clampToInt(blocksWide * blocksHigh * DXT1_BLOCK_BYTES);
	case DXT3:
	case DXT5:
		return clampToInt(blocksWide * blocksHigh * DXT35_BLOCK_BYTES);
	case RGB_PVRTC_GL_2BPP:
	case RGBA_PVRTC_GL_2BPP:
		// A 4 x 4 level is sized as 16 x 8: 16 * 2 * 8 = 256 bits, which is 32 bytes.
		return clampToInt((std::max<int64_t>(w, PVRTC2_MIN_WIDTH) * 2 * std::max<int64_t>(h, PVRTC_MIN_HEIGHT)) >> 3);
	case RGB_PVRTC_GL_4BPP:
	case RGBA_PVRTC_GL_4BPP:
		return clampToInt((std::max<int64_t>(w, PVRTC4_MIN_WIDTH) * 4 * std::max<int64_t>(h, PVRTC_MIN_HEIGHT)) >> 3);
	case ETC1_RGB_4BPP:
		// Partial blocks at the right and bottom edges are stored whole.
		return clampToInt(blocksWide * blocksHigh * ETC1_BLOCK_BYTES);
	default:
		// Bits round down to bytes: 3 x 2 pixels of R5G6B5 are 3 * 16 * 2 = 96 bits, which is 12
		// bytes; UNKNOWN and the other 0-bit codes give 0.
		return clampToInt((w * bitsPerPixel() * h) >> 3);
	}
}

void SurfaceFormat::copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
	const SurfaceFormat& srcFormat, const void* src, const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
	int pixels) const
{
	// A converter is built on each call from both formats and palettes, then converts pixels that
	// lie contiguous in both buffers.
	PixelConverter converter(*this, dstPaletteFormat, dstPalette, srcFormat, srcPaletteFormat, srcPalette);
	converter.convert(dst, src, pixels);
}

void SurfaceFormat::decompressDXT(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
	const void* dstPalette, const SurfaceFormat& srcFormat, const void* src, int srcPitch,
	const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int width, int height) const
{
	if (width <= 0 || height <= 0)
		return;

	uint8_t* dstRow = static_cast<uint8_t*>(dst);
	const uint8_t* source = static_cast<const uint8_t*>(src);
	const SurfaceFormatType srcType = srcFormat.isValid() ? srcFormat.type() : UNKNOWN;

	// Sources that are not block formats are converted one row at a time, each buffer advancing by
	// its own pitch.
	if (!srcFormat.isBlock())
	{
		PixelConverter converter(*this, dstPaletteFormat, dstPalette, srcFormat, srcPaletteFormat, srcPalette);
		for (int r = 0; r < height; ++r)
		{
			converter.convert(dstRow, source, width);
			source += srcPitch;
			dstRow += dstPitch;
		}
		return;
	}

	BlockRowDecoder decode = nullptr;
	int blockBytes = 0;
	switch (srcType)
	{
	case DXT1:
		decode = decodeDXT1Row;
		blockBytes = DXT1_BLOCK_BYTES;
		break;
	case DXT3:
		decode = decodeDXT3Row;
		blockBytes = DXT35_BLOCK_BYTES;
		break;
	case DXT5:
		decode = decodeDXT5Row;
		blockBytes = DXT35_BLOCK_BYTES;
		break;
	case ETC1_RGB_4BPP:
		decode = decodeETC1Row;
		blockBytes = ETC1_BLOCK_BYTES;
		// ETC1 blocks are packed without a pitch; a row of blocks covers the width rounded up.
		srcPitch = ((width + 3) / BLOCK_SIDE) * ETC1_BLOCK_BYTES;
		break;
	default:
		return; // PVRTC is only ever uploaded as it is
	}

	// Every decoder writes 32-bit pixels, which are converted as A8R8G8B8 without a palette.
	const PixelConverter converter(*this, dstPaletteFormat, dstPalette, SurfaceFormat(A8R8G8B8), SurfaceFormat(),
		nullptr);
	const int dstBits = bitsPerPixel();
	// Whole-byte destinations take runs of pixels; a nibble destination gets one call per pixel.
	const int run = dstBits % 8 == 0 ? DECODED_RUN : 1;
	const int dstStep = dstBits / 8;

	// Holds one run plus one block row, leaving room for the last block decoded, which can reach
	// past the end of the run.
	uint32_t decoded[DECODED_RUN + BLOCK_SIDE];
	for (int r = 0; r < height; ++r)
	{
		// r / BLOCK_SIDE picks the block row and r % BLOCK_SIDE the pixel row inside it; the
		// 64-bit product keeps the byte offset from overflowing int.
		const uint8_t* blockRow = source + int64_t(srcPitch) * (r / BLOCK_SIDE);
		uint8_t* out = dstRow;
		int x = 0;
		while (x < width)
		{
			const int count = std::min(run, width - x);
			// Decode whole block rows covering [x, x + count); the first block may start before x.
			int filled = 0;
			// With blocks 4 pixels wide, x = 5 starts in block 1 with skip 1, so decoded[1] is
			// pixel 5.
			int bx = x / BLOCK_SIDE;
			const int skip = x % BLOCK_SIDE;
			while (filled < count + skip)
			{
				decode(blockRow + int64_t(bx) * blockBytes, r % BLOCK_SIDE, decoded + filled);
				filled += BLOCK_SIDE;
				++bx;
			}
			// The conversion starts skip entries into decoded, leaving out the part of the first
			// block that lies left of x.
			converter.convert(out, decoded + skip, count);
			out += int64_t(dstStep) * count;
			x += count;
		}
		dstRow += dstPitch;
	}
}

} // gr
