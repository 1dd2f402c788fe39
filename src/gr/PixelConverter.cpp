// Conversion of pixel runs between two surface formats, set up once and applied to any number of runs.
#include "gr/PixelConverter.h"
#include "gr/HalfFloat.h"

#include <cstring>

namespace gr
{

namespace
{
const int P4_ENTRIES = 16;
const int P8_ENTRIES = 256;
// Above any possible sum, 4 × 255² = 260100, so the first entry always becomes the first
// candidate.
const uint32_t NO_MATCH_YET = 0x40000000;
const float BYTE_TO_UNIT = 1.0f / 255.0f;

// Per channel, the index of the element holding it (-1 for none), each element being elementBytes
// wide.
struct FloatDescriptor
{
	int elementBytes;
	int element[SurfaceFormat::CHANNEL_COUNT];
};

// Element width and channel positions of R16F .. A32B32G32R32F, in code order.
const FloatDescriptor FLOAT_DESCRIPTORS[] = {
	{2, {0, -1, -1, -1}},
	{2, {0, 1, -1, -1}},
	{2, {0, 1, 2, 3}},
	{4, {0, -1, -1, -1}},
	{4, {0, 1, -1, -1}},
	{4, {0, 1, 2, 3}},
};

int countBits(uint32_t v)
{
	int n = 0;
	// Each step clears the lowest set bit, so the loop runs once per set bit.
	for (; v; v &= v - 1)
		++n;
	return n;
}

int lowestBit(uint32_t v)
{
	// An empty mask reports shift 0.
	if (!v)
		return 0;
	int n = 0;
	while (!(v & 1))
	{
		v >>= 1;
		++n;
	}
	return n;
}

inline uint8_t unitToByte(float v)
{
	// Written so that NaN fails the test; values in range truncate, so 0.5 gives 127.
	if (!(v >= 0.0f)) // negative, or NaN
		return 0;
	if (v > 1.0f)
		return 255;
	return uint8_t(v * 255.0f);
}

// Stores the low bytes of value little-endian; for 4 bits, bitPos 0 writes the low nibble and any
// other the high one, keeping the other nibble. Other widths write nothing.
inline void writeValue(uint8_t* d, int bitPos, int bits, uint32_t value)
{
	switch (bits)
	{
	case 32:
		d[3] = uint8_t(value >> 24);
		// fall through
	case 24:
		d[2] = uint8_t(value >> 16);
		// fall through
	case 16:
		d[1] = uint8_t(value >> 8);
		// fall through
	case 8:
		d[0] = uint8_t(value);
		break;
	case 4:
		if (bitPos == 0)
			d[0] = uint8_t((d[0] & 0xF0) | (value & 0x0F));
		else
			d[0] = uint8_t((d[0] & 0x0F) | ((value & 0x0F) << 4));
		break;
	default:
		break;
	}
}

// Little-endian read of BYTES bytes; the unused branches fold away at compile time.
template <int BYTES> inline uint32_t load(const uint8_t* p)
{
	uint32_t v = p[0];
	if (BYTES > 1)
		v |= uint32_t(p[1]) << 8;
	if (BYTES > 2)
		v |= uint32_t(p[2]) << 16;
	if (BYTES > 3)
		v |= uint32_t(p[3]) << 24;
	return v;
}

template <int BYTES> inline void store(uint8_t* p, uint32_t v)
{
	p[0] = uint8_t(v);
	if (BYTES > 1)
		p[1] = uint8_t(v >> 8);
	if (BYTES > 2)
		p[2] = uint8_t(v >> 16);
	if (BYTES > 3)
		p[3] = uint8_t(v >> 24);
}

// A local copy of the mask-mode member arrays, handed to the templated loops.
struct MaskPlan
{
	uint32_t keep;
	uint32_t srcMask[4];
	int srcShift[4];
	int widen[4];
	int narrow[4];
	int dstShift[4];
	uint32_t dstMask[4];
};

inline uint32_t channelTerm(const MaskPlan& p, int k, uint32_t v)
{
	// Example: a 5-bit channel at shift 11 into an 8-bit channel at shift 16 has widen 3 and
	// narrow 0, so 0x1F becomes 0xF8 << 16; the low bits of a widened channel stay zero.
	return ((((v & p.srcMask[k]) >> p.srcShift[k]) << p.widen[k]) >> p.narrow[k] << p.dstShift[k]) & p.dstMask[k];
}

template <int SB, int DB> void convertRun(uint8_t* d, const uint8_t* s, int pixels, const MaskPlan& p)
{
	// Each pixel is loaded, rebuilt from the kept bits and the four channel terms, and stored,
	// with SB and DB fixed at compile time.
	for (int i = 0; i < pixels; ++i)
	{
		const uint32_t v = load<SB>(s);
		const uint32_t out =
			p.keep | channelTerm(p, 0, v) | channelTerm(p, 1, v) | channelTerm(p, 2, v) | channelTerm(p, 3, v);
		store<DB>(d, out);
		s += SB;
		d += DB;
	}
}

template <int SB> void convertRunTo(int dstBytes, uint8_t* d, const uint8_t* s, int pixels, const MaskPlan& p)
{
	// Destination sizes outside 1 to 4 bytes convert nothing.
	switch (dstBytes)
	{
	case 1:
		convertRun<SB, 1>(d, s, pixels, p);
		break;
	case 2:
		convertRun<SB, 2>(d, s, pixels, p);
		break;
	case 3:
		convertRun<SB, 3>(d, s, pixels, p);
		break;
	case 4:
		convertRun<SB, 4>(d, s, pixels, p);
		break;
	default:
		break;
	}
}

bool isWholeBytes(int bits)
{
	return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool hasAnyMask(const uint32_t mask[4])
{
	return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}
} // namespace

PixelConverter::PixelConverter(const SurfaceFormat& dstFormat, const SurfaceFormat& dstPaletteFormat,
	const void* dstPalette, const SurfaceFormat& srcFormat, const SurfaceFormat& srcPaletteFormat,
	const void* srcPalette) :
	m_mode(MODE_GENERAL),
	m_srcBits(srcFormat.bitsPerPixel()),
	m_dstBits(dstFormat.bitsPerPixel()),
	m_srcEntries(0),
	m_dstEntries(0),
	m_srcPalette(static_cast<const uint8_t*>(srcPalette)),
	m_srcEntryBytes(0),
	m_keepBits(0)
{
	// Invalid formats fall back to the default SurfaceFormat before any comparison.
	const SurfaceFormat d = dstFormat.isValid() ? dstFormat : SurfaceFormat();
	const SurfaceFormat s = srcFormat.isValid() ? srcFormat : SurfaceFormat();

	// Equal formats copy the raw bytes; for palette formats that copies the indices without
	// looking at either palette.
	if (d == s)
	{
		m_mode = MODE_COPY;
		return;
	}
	if (d.isBlock() || s.isBlock())
	{
		m_mode = MODE_NOTHING;
		return;
	}

	// Palette sources are read through the palette's format, each entry being that format's whole
	// bytes.
	if (s.isPalette())
	{
		m_srcEntries = s.type() == SurfaceFormat::P4 ? P4_ENTRIES : P8_ENTRIES;
		describe(srcPaletteFormat, m_src);
		m_srcEntryBytes = m_src.bits / 8;
	}
	else
		describe(s, m_src);

	if (d.isPalette())
	{
		m_dstEntries = d.type() == SurfaceFormat::P4 ? P4_ENTRIES : P8_ENTRIES;
		describe(dstPaletteFormat, m_dst);
	}
	else
		describe(d, m_dst);

	// Checked after describe, so the layouts are filled even when the pair is refused.
	if ((m_srcEntries && !srcPalette) || (m_dstEntries && !dstPalette))
	{
		m_mode = MODE_NOTHING; // nothing to look indices up in
		return;
	}

	if (m_dstEntries)
	{
		// Expand every destination entry once instead of once per pixel.
		const uint8_t* entry = static_cast<const uint8_t*>(dstPalette);
		const int entryBytes = m_dst.bits / 8;
		for (int i = 0; i < m_dstEntries; ++i, entry += entryBytes)
		{
			// Float entries go through unitToByte, clamped to 0..255, so nearestEntry compares
			// bytes on both sides.
			if (m_dst.isFloat)
			{
				float f[SurfaceFormat::CHANNEL_COUNT];
				readFloats(m_dst, entry, f);
				for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
					m_dstEntriesExpanded[i][k] = unitToByte(f[k]);
			}
			else
				readChannels(m_dst, entry, m_dstEntriesExpanded[i]);
		}
	}

	// Only integer formats of 8, 16, 24 or 32 bits on both sides, without palettes, take the
	// bitfield path; 4-bit and float formats go pixel by pixel.
	if (!m_srcEntries && !m_dstEntries && !m_src.isFloat && !m_dst.isFloat && isWholeBytes(m_src.bits) &&
		isWholeBytes(m_dst.bits))
	{
		m_mode = MODE_MASKS;
		// Starts all ones; each channel both sides have clears its owned bits, so a destination
		// channel the source lacks, such as alpha, is written as all ones.
		m_keepBits = 0xFFFFFFFFu;
		for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
		{
			// A later channel sharing bits (L8's luminance) overwrites an earlier one: keep only owned bits.
			uint32_t owned = m_dst.mask[k];
			for (int j = k + 1; j < SurfaceFormat::CHANNEL_COUNT; ++j)
				owned &= ~m_dst.mask[j];
			// A channel is converted only if both sides have it; otherwise its masks and shifts
			// are zero and its term vanishes.
			const bool present = m_src.mask[k] != 0 && m_dst.mask[k] != 0;
			m_srcMask[k] = present ? m_src.mask[k] : 0;
			m_srcShift[k] = present ? m_src.shift[k] : 0;
			// Example: a 5-bit source into an 8-bit destination gives widen 3 and narrow 0; the
			// reverse gives widen 0 and narrow 3.
			m_widen[k] = present ? 8 - m_src.width[k] : 0;
			m_narrow[k] = present ? 8 - m_dst.width[k] : 0;
			m_dstShift[k] = present ? m_dst.shift[k] : 0;
			m_dstMask[k] = present ? owned : 0;
			if (present)
				m_keepBits &= ~owned;
		}
	}
}

// Derives each channel's width and shift from its mask; float formats also get element positions.
void PixelConverter::describe(const SurfaceFormat& format, Layout& layout)
{
	const SurfaceFormat f = format.isValid() ? format : SurfaceFormat();
	layout.format = f;
	layout.bits = f.bitsPerPixel();
	layout.isFloat = f.isFloat();
	layout.elementBytes = 0;
	for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
	{
		layout.mask[k] = f.channelMask(k);
		layout.width[k] = countBits(layout.mask[k]);
		layout.shift[k] = lowestBit(layout.mask[k]);
		layout.element[k] = -1;
	}
	if (layout.isFloat)
	{
		// Relies on R16F through A32B32G32R32F having consecutive type codes in the table's order.
		const FloatDescriptor& fd = FLOAT_DESCRIPTORS[f.type() - SurfaceFormat::R16F];
		layout.elementBytes = fd.elementBytes;
		for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
			layout.element[k] = fd.element[k];
	}
}

// Little-endian; 8 bits and every other width, 4 included, read one byte.
uint32_t PixelConverter::readValue(const uint8_t* pixel, int bits)
{
	switch (bits)
	{
	case 16:
		return load<2>(pixel);
	case 24:
		return load<3>(pixel);
	case 32:
		return load<4>(pixel);
	default:
		return pixel[0];
	}
}

void PixelConverter::readChannels(const Layout& layout, const uint8_t* pixel, uint8_t channels[4])
{
	// A layout with no masks yields all zero channels without touching the pixel.
	if (!hasAnyMask(layout.mask))
	{
		channels[0] = channels[1] = channels[2] = channels[3] = 0;
		return; // nothing to read: leave the bytes alone
	}
	const uint32_t value = readValue(pixel, layout.bits);
	for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
	{
		if (!layout.width[k])
		{
			channels[k] = 0;
			continue;
		}
		const uint32_t raw = (value & layout.mask[k]) >> layout.shift[k];
		// Widths up to 8 shift left to fill the top of the byte; wider ones keep their top 8 bits,
		// so a 10-bit 0x3FF gives 0xFF.
		channels[k] = uint8_t(layout.width[k] <= 8 ? raw << (8 - layout.width[k]) : raw >> (layout.width[k] - 8));
	}
}

void PixelConverter::readFloats(const Layout& layout, const uint8_t* pixel, float channels[4])
{
	for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
	{
		const int e = layout.element[k];
		if (e < 0)
		{
			// Absent channels read as 0, except alpha, which reads as 1.
			channels[k] = k == SurfaceFormat::CHANNEL_ALPHA ? 1.0f : 0.0f;
			continue;
		}
		const uint8_t* p = pixel + e * layout.elementBytes;
		if (layout.elementBytes == 2)
			channels[k] = halfToFloat(uint16_t(load<2>(p)));
		else
			std::memcpy(&channels[k], p, sizeof(float));
	}
}

uint32_t PixelConverter::pack(const uint8_t channels[4], bool sourceIsFloat) const
{
	// Starts all ones so that bits outside every channel stay set.
	uint32_t value = 0xFFFFFFFFu;
	for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
	{
		const uint32_t mask = m_dst.mask[k];
		if (!mask)
			continue;
		// A float source is exempt because readFloats fills every channel, alpha as 1 and so 255.
		if (!sourceIsFloat && !m_src.mask[k])
			continue; // a channel the source lacks stays all ones
		value &= ~mask;
		// Narrows by dropping low bits: 0xF8 into 5 bits gives 0x1F.
		value |= ((uint32_t(channels[k]) >> (8 - m_dst.width[k])) << m_dst.shift[k]) & mask;
	}
	return value;
}

uint32_t PixelConverter::nearestEntry(const uint8_t channels[4]) const
{
	uint32_t best = NO_MATCH_YET;
	uint32_t index = 0;
	// Squared distance over all four channels, alpha included; the first of equal distances wins
	// and an exact match stops the search. With no entries the result is 0.
	for (int i = 0; i < m_dstEntries; ++i)
	{
		uint32_t sum = 0;
		for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
		{
			const int diff = int(m_dstEntriesExpanded[i][k]) - int(channels[k]);
			sum += uint32_t(diff * diff);
		}
		if (sum < best)
		{
			best = sum;
			index = uint32_t(i);
			if (sum == 0)
				break;
		}
	}
	return index;
}

void PixelConverter::convert(void* dst, const void* src, int pixels) const
{
	// Zero or negative counts return before any mode is consulted.
	if (pixels <= 0)
		return;
	uint8_t* d = static_cast<uint8_t*>(dst);
	const uint8_t* s = static_cast<const uint8_t*>(src);
	switch (m_mode)
	{
	case MODE_NOTHING:
		return;
	case MODE_COPY:
		// The byte count is taken in 64 bits so that large runs do not overflow int before the
		// shift.
		std::memcpy(d, s, size_t((int64_t(pixels) * m_dstBits) >> 3));
		return;
	case MODE_MASKS:
		convertMasks(d, s, pixels);
		return;
	case MODE_GENERAL:
		convertGeneral(d, s, pixels);
		return;
	}
}

void PixelConverter::convertMasks(uint8_t* dst, const uint8_t* src, int pixels) const
{
	// The member arrays are copied into the plan on every call.
	MaskPlan plan;
	plan.keep = m_keepBits;
	for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
	{
		plan.srcMask[k] = m_srcMask[k];
		plan.srcShift[k] = m_srcShift[k];
		plan.widen[k] = m_widen[k];
		plan.narrow[k] = m_narrow[k];
		plan.dstShift[k] = m_dstShift[k];
		plan.dstMask[k] = m_dstMask[k];
	}
	const int dstBytes = m_dst.bits / 8;
	// Dispatches on source bytes, then destination bytes, to one of sixteen fixed-size loops; the
	// constructor chooses this mode only for whole-byte sizes.
	switch (m_src.bits / 8)
	{
	case 1:
		convertRunTo<1>(dstBytes, dst, src, pixels, plan);
		break;
	case 2:
		convertRunTo<2>(dstBytes, dst, src, pixels, plan);
		break;
	case 3:
		convertRunTo<3>(dstBytes, dst, src, pixels, plan);
		break;
	case 4:
		convertRunTo<4>(dstBytes, dst, src, pixels, plan);
		break;
	default:
		break;
	}
}

void PixelConverter::convertGeneral(uint8_t* dst, const uint8_t* src, int pixels) const
{
	// Bit positions within the current source and destination bytes (4-bit formats share bytes).
	int srcBit = 0;
	int dstBit = 0;
	// 4 for a 4-bit source, 0 for an 8-bit one; the shift below then takes bits 7..4 at srcBit 0
	// and bits 3..0 at srcBit 4.
	const int indexShiftBase = (8 - m_srcBits) % 8;
	const bool srcIsFloat = m_src.isFloat;

	for (int i = 0; i < pixels; ++i)
	{
		const uint8_t* pixel = src;
		if (m_srcEntries)
		{
			// A P4 byte yields its high nibble first, then its low nibble.
			const int shift = (indexShiftBase - srcBit) & 7;
			// m_srcEntries - 1 is 15 or 255, which keeps the index inside the table.
			const int index = (src[0] >> shift) & (m_srcEntries - 1);
			// The palette entry stands in for the pixel, while src itself still advances by
			// m_srcBits.
			pixel = m_srcPalette + index * m_srcEntryBytes;
		}

		// Both readers fill every channel; the zeros only spare the compiler a guess across branches.
		uint8_t channels[SurfaceFormat::CHANNEL_COUNT] = {};
		float values[SurfaceFormat::CHANNEL_COUNT] = {};
		if (srcIsFloat)
			readFloats(m_src, pixel, values);
		else
			readChannels(m_src, pixel, channels);

		// A float destination receives each present element directly; channels an integer source
		// lacks arrive as 0 and become 0.0.
		if (m_dst.isFloat && !m_dstEntries)
		{
			for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
			{
				const int e = m_dst.element[k];
				if (e < 0)
					continue;
				// Byte channels map to 0..1 by multiplying by 1/255.
				const float v = srcIsFloat ? values[k] : float(channels[k]) * BYTE_TO_UNIT;
				uint8_t* out = dst + e * m_dst.elementBytes;
				if (m_dst.elementBytes == 4)
					std::memcpy(out, &v, sizeof(float));
				else
					store<2>(out, floatToHalf(v));
			}
		}
		else
		{
			// A float source is clamped and truncated to bytes for packing or palette matching.
			if (srcIsFloat)
				for (int k = 0; k < SurfaceFormat::CHANNEL_COUNT; ++k)
					channels[k] = unitToByte(values[k]);
			const uint32_t value = m_dstEntries ? nearestEntry(channels) : pack(channels, srcIsFloat);
			writeValue(dst, dstBit, m_dstBits, value);
		}

		// Bit counters carry whole bytes into the pointers: 4-bit runs advance one byte every
		// second pixel, 24-bit runs three bytes per pixel.
		srcBit += m_srcBits;
		src += srcBit >> 3;
		srcBit &= 7;
		dstBit += m_dstBits;
		dst += dstBit >> 3;
		dstBit &= 7;
	}
}

} // gr
