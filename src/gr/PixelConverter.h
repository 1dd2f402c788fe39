// Conversion of pixel runs between two surface formats, set up once and applied to any number of runs.
#pragma once

#include "gr/SurfaceFormat.h"

#include <cstdint>

namespace gr
{

/**
 * Holds the channel widths and shifts of one source and one destination format (and
 * their palettes) so that rows of pixels convert without re-deriving them.
 * Used by SurfaceFormat::copyPixels and the rectangle copy.
 */
class PixelConverter
{
public:
	PixelConverter(const SurfaceFormat& dstFormat, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
		const SurfaceFormat& srcFormat, const SurfaceFormat& srcPaletteFormat, const void* srcPalette);

	/** Converts `pixels` pixels from src to dst; nothing happens for 0 or fewer. */
	void convert(void* dst, const void* src, int pixels) const;

private:
	enum Mode
	{
		MODE_NOTHING,	// refused pair: block formats or a missing palette
		MODE_COPY,		// same code: bytes copied unchanged
		MODE_MASKS,		// whole-byte mask formats on both sides without palettes
		MODE_GENERAL	// anything else, pixel by pixel
	};

	/** How one side's channels are read or packed. */
	struct Layout
	{
		SurfaceFormat format;
		int bits;
		bool isFloat;
		uint32_t mask[SurfaceFormat::CHANNEL_COUNT];
		int width[SurfaceFormat::CHANNEL_COUNT];
		int shift[SurfaceFormat::CHANNEL_COUNT];
		int elementBytes;
		int element[SurfaceFormat::CHANNEL_COUNT]; // -1 when the float format has no such channel
	};

	static const int MAX_PALETTE_ENTRIES = 256;

	static void describe(const SurfaceFormat& format, Layout& layout);
	static void readChannels(const Layout& layout, const uint8_t* pixel, uint8_t channels[4]);
	static void readFloats(const Layout& layout, const uint8_t* pixel, float channels[4]);
	static uint32_t readValue(const uint8_t* pixel, int bits);

	void convertGeneral(uint8_t* dst, const uint8_t* src, int pixels) const;
	void convertMasks(uint8_t* dst, const uint8_t* src, int pixels) const;
	uint32_t pack(const uint8_t channels[4], bool sourceIsFloat) const;
	uint32_t nearestEntry(const uint8_t channels[4]) const;

	Mode m_mode;
	int m_srcBits;
	int m_dstBits;
	Layout m_src;		// the format source channels are read through (the palette format for P4/P8)
	Layout m_dst;		// the format destination channels are packed into (likewise)
	int m_srcEntries;	// 0 without a source palette, else 16 or 256
	int m_dstEntries;
	const uint8_t* m_srcPalette;
	int m_srcEntryBytes;

	// Whole-byte mask conversion: per channel the source extraction and destination placement.
	uint32_t m_keepBits;	// destination bits that stay set (unused bits, channels the source lacks)
	uint32_t m_srcMask[SurfaceFormat::CHANNEL_COUNT];
	int m_srcShift[SurfaceFormat::CHANNEL_COUNT];
	int m_widen[SurfaceFormat::CHANNEL_COUNT];
	int m_narrow[SurfaceFormat::CHANNEL_COUNT];
	int m_dstShift[SurfaceFormat::CHANNEL_COUNT];
	uint32_t m_dstMask[SurfaceFormat::CHANNEL_COUNT];	// only the bits this channel finally owns

	uint8_t m_dstEntriesExpanded[MAX_PALETTE_ENTRIES][SurfaceFormat::CHANNEL_COUNT];
};

} // gr
