// Pixel format codes with their descriptors, byte sizes and pixel conversions.
#pragma once

#include <cstdint>

namespace gr
{

/**
 * One pixel layout out of 44. A plain value; its operations allocate nothing and
 * throw nothing, working on buffers the caller owns.
 */
class SurfaceFormat
{
public:
	enum SurfaceFormatType : uint32_t
	{
		UNKNOWN,
		R8G8B8,
		B8G8R8,
		A8R8G8B8,
		X8R8G8B8,
		X8B8G8R8,
		A8B8G8R8,
		R5G6B5,
		R5G5B5,
		R6G6B6,
		P4,
		P8,
		L8,
		A8L8,
		A1R5G5B5,
		X4R4G4B4,
		A4R4G4B4,
		A4B4G4R4,
		R4G4B4A4,
		A1B5G5R5,
		R5G5B5A1,
		R3G3B2,
		R3G2B3,
		A8,
		A8R3G3B2,
		A8R3G2B3,
		DXT1,
		DXT3,
		DXT5,
		RGB_PVRTC_GL_2BPP,
		RGBA_PVRTC_GL_2BPP,
		RGB_PVRTC_GL_4BPP,
		RGBA_PVRTC_GL_4BPP,
		ETC1_RGB_4BPP,
		R16F,
		G16R16F,
		A16B16G16R16F,
		R32F,
		G32R32F,
		A32B32G32R32F,
		D32,
		D24,
		D16,
		D24S8,
		SURFACEFORMAT_COUNT
	};

	/** Channel order of the descriptor masks. */
	enum Channel
	{
		CHANNEL_RED,
		CHANNEL_GREEN,
		CHANNEL_BLUE,
		CHANNEL_ALPHA,
		CHANNEL_COUNT
	};

	SurfaceFormat() : m_type(UNKNOWN) {}
	SurfaceFormat(SurfaceFormatType type) : m_type(type) {}

	SurfaceFormatType type() const { return m_type; }

	/** True for codes 0 to 43; every operation treats any other code as UNKNOWN. */
	bool isValid() const { return m_type < SURFACEFORMAT_COUNT; }

	int bitsPerPixel() const;
	uint32_t channelMask(int channel) const;
	bool hasAlpha() const;
	const char* toString() const;

	bool isPalette() const { return m_type == P4 || m_type == P8; }
	bool isBlock() const { return m_type >= DXT1 && m_type <= ETC1_RGB_4BPP; }
	bool isFloat() const { return m_type >= R16F && m_type <= A32B32G32R32F; }
	bool isPVRTC() const { return m_type >= RGB_PVRTC_GL_2BPP && m_type <= RGBA_PVRTC_GL_4BPP; }

	/** Bytes of one surface of the given size (INT32_MAX when the size does not fit an int). */
	int getByteSize(int width, int height) const;

	/** Converts a run of pixels from srcFormat into this format; see the source for the rules. */
	void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
		const SurfaceFormat& srcFormat, const void* src, const SurfaceFormat& srcPaletteFormat,
		const void* srcPalette, int pixels) const;

	/** Copies a rectangle into this format, decoding DXT1/3/5 and ETC1 blocks on the way. */
	void decompressDXT(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
		const SurfaceFormat& srcFormat, const void* src, int srcPitch, const SurfaceFormat& srcPaletteFormat,
		const void* srcPalette, int width, int height) const;

	friend bool operator==(const SurfaceFormat& a, const SurfaceFormat& b) { return a.m_type == b.m_type; }
	friend bool operator!=(const SurfaceFormat& a, const SurfaceFormat& b) { return a.m_type != b.m_type; }

private:
	SurfaceFormatType m_type;
};

} // gr
