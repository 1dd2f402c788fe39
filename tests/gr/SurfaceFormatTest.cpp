// Tests of the pixel format table, byte sizes, pixel conversions and half-float narrowing.
#include "gr/HalfFloat.h"
#include "gr/SurfaceFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using gr::SurfaceFormat;

namespace
{

uint32_t convertOne(SurfaceFormat dst, SurfaceFormat src, uint32_t pixel)
{
	uint8_t in[4];
	std::memcpy(in, &pixel, 4);
	uint8_t out[16] = {0};
	dst.copyPixels(out, SurfaceFormat(), nullptr, src, in, SurfaceFormat(), nullptr, 1);
	uint32_t result;
	std::memcpy(&result, out, 4);
	return result;
}

float floatAt(const uint8_t* p, int index)
{
	float f;
	std::memcpy(&f, p + 4 * index, 4);
	return f;
}

TEST(SurfaceFormatTest, DescriptorTableSpotChecks)
{
	EXPECT_EQ(44, int(SurfaceFormat::SURFACEFORMAT_COUNT));
	EXPECT_STREQ("UNKNOWN", SurfaceFormat().toString());
	EXPECT_STREQ("D24S8", SurfaceFormat(SurfaceFormat::D24S8).toString());
	EXPECT_STREQ("ETC1_RGB_4BPP", SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).toString());
	EXPECT_EQ(24, SurfaceFormat(SurfaceFormat::R8G8B8).bitsPerPixel());
	EXPECT_EQ(32, SurfaceFormat(SurfaceFormat::R6G6B6).bitsPerPixel());
	EXPECT_EQ(128, SurfaceFormat(SurfaceFormat::A32B32G32R32F).bitsPerPixel());
	EXPECT_EQ(0u, SurfaceFormat(SurfaceFormat::DXT1).channelMask(SurfaceFormat::CHANNEL_RED));
	EXPECT_EQ(0x0000F800u, SurfaceFormat(SurfaceFormat::R5G5B5A1).channelMask(SurfaceFormat::CHANNEL_RED));
	EXPECT_EQ(0x00000001u, SurfaceFormat(SurfaceFormat::R5G5B5A1).channelMask(SurfaceFormat::CHANNEL_ALPHA));
}

TEST(SurfaceFormatTest, HasAlphaByMaskAndForCompressedAlphaFormats)
{
	const struct
	{
		SurfaceFormat::SurfaceFormatType type;
		bool alpha;
	} cases[] = {
		{SurfaceFormat::A8R8G8B8, true}, {SurfaceFormat::X8R8G8B8, false}, {SurfaceFormat::A8, true},
		{SurfaceFormat::DXT1, true}, {SurfaceFormat::DXT5, true}, {SurfaceFormat::RGBA_PVRTC_GL_2BPP, true},
		{SurfaceFormat::RGB_PVRTC_GL_4BPP, false}, {SurfaceFormat::ETC1_RGB_4BPP, false},
		{SurfaceFormat::P8, false}, {SurfaceFormat::A32B32G32R32F, false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.alpha, SurfaceFormat(c.type).hasAlpha()) << SurfaceFormat(c.type).toString();
}

TEST(SurfaceFormatTest, ByteSizes)
{
	const struct
	{
		SurfaceFormat::SurfaceFormatType type;
		int width, height, bytes;
	} cases[] = {
		{SurfaceFormat::DXT1, 5, 5, 32},
		{SurfaceFormat::DXT5, 4, 4, 16},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, 4, 4, 32},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, 1, 1, 32},
		{SurfaceFormat::RGB_PVRTC_GL_4BPP, 256, 256, 32768},
		{SurfaceFormat::ETC1_RGB_4BPP, 2, 2, 8},
		{SurfaceFormat::ETC1_RGB_4BPP, 8, 8, 32},
		// Partial ETC1 blocks are counted whole.
		{SurfaceFormat::ETC1_RGB_4BPP, 6, 6, 32},
		{SurfaceFormat::ETC1_RGB_4BPP, 5, 9, 48},
		{SurfaceFormat::R8G8B8, 3, 1, 9},
		{SurfaceFormat::P4, 3, 1, 1},
		{SurfaceFormat::A32B32G32R32F, 2, 2, 64},
		// Too large for an int: saturates rather than wrapping.
		{SurfaceFormat::A32B32G32R32F, 16384, 16384, 2147483647},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.bytes, SurfaceFormat(c.type).getByteSize(c.width, c.height))
			<< SurfaceFormat(c.type).toString() << " " << c.width << "x" << c.height;
}

TEST(SurfaceFormatTest, MaskConversions)
{
	const struct
	{
		SurfaceFormat::SurfaceFormatType dst, src;
		uint32_t in, out;
	} cases[] = {
		// Channels widen by a shift without replicating high bits; a missing alpha is opaque.
		{SurfaceFormat::A8R8G8B8, SurfaceFormat::R5G6B5, 0xFFFF, 0xFFF8FCF8},
		// A8 keeps its alpha; red, green and blue it lacks become all ones.
		{SurfaceFormat::A8R8G8B8, SurfaceFormat::A8, 0x40, 0x40FFFFFF},
		// The unused byte is written as ones.
		{SurfaceFormat::X8R8G8B8, SurfaceFormat::A8R8G8B8, 0x00123456, 0xFF123456},
		{SurfaceFormat::R5G6B5, SurfaceFormat::A8R8G8B8, 0xFF8040FF, 0x821F},
		{SurfaceFormat::A8B8G8R8, SurfaceFormat::A8R8G8B8, 0x80112233, 0x80332211},
		{SurfaceFormat::R4G4B4A4, SurfaceFormat::A8R8G8B8, 0x80F0A050, 0xFA58},
		// R5G5B5's top bit is not covered by a mask and stays set.
		{SurfaceFormat::R5G5B5, SurfaceFormat::A8R8G8B8, 0x00000000, 0x8000},
		// Luminance: a destination's shared bits end up with the last channel, blue.
		{SurfaceFormat::L8, SurfaceFormat::A8R8G8B8, 0xFF102030, 0x30},
		{SurfaceFormat::A8R8G8B8, SurfaceFormat::A8L8, 0x7F40, 0x7F404040},
		{SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8, 0x112233, 0x332211},
	};
	for (const auto& c : cases)
	{
		const uint32_t bytesMask =
			SurfaceFormat(c.dst).bitsPerPixel() == 32 ? 0xFFFFFFFFu : (1u << SurfaceFormat(c.dst).bitsPerPixel()) - 1;
		EXPECT_EQ(c.out, convertOne(c.dst, c.src, c.in) & bytesMask)
			<< SurfaceFormat(c.src).toString() << " -> " << SurfaceFormat(c.dst).toString();
	}
}

TEST(SurfaceFormatTest, RunsConvertEveryPixelAndWriteNoFurther)
{
	const uint32_t src[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
	uint8_t dst[8];
	std::memset(dst, 0xAB, sizeof(dst));
	SurfaceFormat(SurfaceFormat::R5G6B5).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, src,
		SurfaceFormat(), nullptr, 3);
	const uint8_t expected[8] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xAB, 0xAB};
	EXPECT_EQ(0, std::memcmp(expected, dst, 8));

	// Zero and negative counts write nothing.
	SurfaceFormat(SurfaceFormat::R5G6B5).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, src,
		SurfaceFormat(), nullptr, -4);
	EXPECT_EQ(0, std::memcmp(expected, dst, 8));
}

TEST(SurfaceFormatTest, SameFormatCopiesBytesAndOddP4RunsLeaveTheLastHalfByte)
{
	const uint8_t src[3] = {0x12, 0x34, 0x56};
	uint8_t dst[3] = {0, 0, 0};
	SurfaceFormat(SurfaceFormat::P4).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::P4, src,
		SurfaceFormat(), nullptr, 5);
	EXPECT_EQ(0x12, dst[0]);
	EXPECT_EQ(0x34, dst[1]);
	EXPECT_EQ(0x00, dst[2]);
}

TEST(SurfaceFormatTest, BlockFormatsAreRefusedByCopyPixels)
{
	uint8_t src[16] = {0xFF, 0xFF, 0xFF, 0xFF};
	uint8_t dst[16];
	std::memset(dst, 0x5A, sizeof(dst));
	SurfaceFormat(SurfaceFormat::DXT1).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::R8G8B8, src,
		SurfaceFormat(), nullptr, 4);
	SurfaceFormat(SurfaceFormat::R5G6B5).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::ETC1_RGB_4BPP,
		src, SurfaceFormat(), nullptr, 4);
	for (uint8_t b : dst)
		EXPECT_EQ(0x5A, b);
}

TEST(SurfaceFormatTest, PaletteSourceReadsHighNibbleFirst)
{
	// X8B8G8R8 entries as the BMP and TGA readers leave them: red in the low byte.
	uint32_t palette[16] = {0};
	palette[1] = 0x000000FF; // red
	palette[2] = 0x0000FF00; // green
	const uint8_t src[1] = {0x12};
	uint32_t dst[2] = {0, 0};
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::P4, src,
		SurfaceFormat::X8B8G8R8, palette, 2);
	EXPECT_EQ(0xFFFF0000u, dst[0]);
	EXPECT_EQ(0xFF00FF00u, dst[1]);
}

TEST(SurfaceFormatTest, P8DestinationPicksFirstNearestEntry)
{
	uint32_t palette[256];
	for (uint32_t& e : palette)
		e = 0xFF000000; // opaque black everywhere
	palette[3] = 0xFF808080;
	palette[4] = 0xFF808080; // an equal later entry must not win
	palette[7] = 0xFFFF0000;
	const uint32_t src[3] = {0xFF7F7F7F, 0xFFF00000, 0xFF000000};
	uint8_t dst[3] = {9, 9, 9};
	SurfaceFormat(SurfaceFormat::P8).copyPixels(dst, SurfaceFormat::A8R8G8B8, palette, SurfaceFormat::A8R8G8B8, src,
		SurfaceFormat(), nullptr, 3);
	EXPECT_EQ(3, dst[0]);
	EXPECT_EQ(7, dst[1]);
	EXPECT_EQ(0, dst[2]);
}

TEST(SurfaceFormatTest, P4DestinationFillsLowNibbleFirst)
{
	uint32_t palette[16] = {0};
	for (int i = 0; i < 16; ++i)
		palette[i] = 0xFF000000u | uint32_t(i * 16) << 16;
	const uint32_t src[3] = {0xFF200000, 0xFF500000, 0xFFF00000};
	uint8_t dst[2] = {0xAA, 0xAA};
	SurfaceFormat(SurfaceFormat::P4).copyPixels(dst, SurfaceFormat::A8R8G8B8, palette, SurfaceFormat::A8R8G8B8, src,
		SurfaceFormat(), nullptr, 3);
	EXPECT_EQ(0x52, dst[0]);
	EXPECT_EQ(0xAF, dst[1]); // the third pixel's nibble, the other half kept
}

TEST(SurfaceFormatTest, FloatChannelsClampIntoBytes)
{
	const float src[4] = {1.5f, -0.2f, 0.5f, 1.0f}; // red, green, blue, alpha
	uint32_t dst = 0;
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(&dst, SurfaceFormat(), nullptr, SurfaceFormat::A32B32G32R32F,
		src, SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(0xFFFF007Fu, dst);

	// NaN is not a value in range: it gives 0 rather than an undefined conversion.
	const float nan[4] = {std::numeric_limits<float>::quiet_NaN(), 1.f, 1.f, 1.f};
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(&dst, SurfaceFormat(), nullptr, SurfaceFormat::A32B32G32R32F,
		nan, SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(0xFF00FFFFu, dst);
}

TEST(SurfaceFormatTest, ColourToFourFloatsAndHalves)
{
	const uint32_t colour = 0x80FF0033;
	uint8_t out[16];
	SurfaceFormat(SurfaceFormat::A32B32G32R32F).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8,
		&colour, SurfaceFormat(), nullptr, 1);
	EXPECT_FLOAT_EQ(1.0f, floatAt(out, 0));
	EXPECT_FLOAT_EQ(0.0f, floatAt(out, 1));
	EXPECT_FLOAT_EQ(0x33 / 255.0f, floatAt(out, 2));
	EXPECT_FLOAT_EQ(0x80 / 255.0f, floatAt(out, 3));

	// R16F stores red alone as a half; the second element is not written.
	uint8_t half[4] = {0xEE, 0xEE, 0xEE, 0xEE};
	const uint32_t white = 0xFFFFFFFF;
	SurfaceFormat(SurfaceFormat::R16F).copyPixels(half, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, &white,
		SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(0x00, half[0]);
	EXPECT_EQ(0x3C, half[1]);
	EXPECT_EQ(0xEE, half[2]);

	// A half source lacking blue and alpha reads them as 0.0 and 1.0.
	const uint16_t g16r16[2] = {0x3800, 0x3C00}; // red 0.5, green 1.0
	uint32_t argb = 0;
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(&argb, SurfaceFormat(), nullptr, SurfaceFormat::G16R16F,
		g16r16, SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(0xFF7FFF00u, argb);
}

TEST(SurfaceFormatTest, HalfNarrowingRules)
{
	const struct
	{
		float in;
		uint16_t out;
	} cases[] = {
		{1.0f, 0x3C00},
		{-2.0f, 0xC000},
		{65504.0f, 0x7BFF},
		{65520.0f, 0x7C00},		// rounds up past the largest half: infinity
		{1e10f, 0x7C00},
		{-1e10f, 0xFC00},
		{5.9604645e-8f, 0x0001}, // smallest denormal
		{1e-10f, 0x0000},
		{-1e-10f, 0x0000},		// below the range: the sign is dropped
		{1.0009766f, 0x3C01},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.out, gr::floatToHalf(c.in)) << c.in;

	EXPECT_EQ(0x7C00, gr::floatToHalf(std::numeric_limits<float>::infinity()));
	const uint16_t nan = gr::floatToHalf(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(0x7C00, nan & 0x7C00);
	EXPECT_NE(0, nan & 0x3FF);

	EXPECT_EQ(5.9604645e-8f, gr::halfToFloat(0x0001));
	EXPECT_EQ(-2.0f, gr::halfToFloat(0xC000));
	EXPECT_TRUE(std::isinf(gr::halfToFloat(0x7C00)));
	EXPECT_TRUE(std::isnan(gr::halfToFloat(0x7E00)));
}

} // namespace

namespace
{

// A literal model of the mask conversion rules, one pixel and one channel at a time, against which the
// converter's precomputed fast paths are checked.
struct ModelChannel
{
	uint32_t mask;
	int width;
	int shift;
};

ModelChannel modelChannel(SurfaceFormat f, int c)
{
	ModelChannel m = {f.channelMask(c), 0, 32};
	for (int bit = 31; bit >= 0; --bit)
		if (m.mask & (1u << bit))
		{
			++m.width;
			m.shift = bit;
		}
	return m;
}

uint32_t modelRead(const uint8_t* p, int bytes)
{
	uint32_t v = 0;
	for (int i = 0; i < bytes; ++i)
		v |= uint32_t(p[i]) << (8 * i);
	return v;
}

// Channels of one pixel of mask format f, widened to 8 bits by a shift; a missing channel is 0.
void modelChannels(SurfaceFormat f, uint32_t v, int out[4])
{
	for (int c = 0; c < 4; ++c)
	{
		const ModelChannel m = modelChannel(f, c);
		out[c] = m.mask ? int(((v & m.mask) >> m.shift) << (8 - m.width)) : 0;
	}
}

std::vector<uint8_t> modelConvert(SurfaceFormat dst, SurfaceFormat src, const std::vector<uint8_t>& in, int pixels)
{
	const int sb = src.bitsPerPixel() / 8;
	const int db = dst.bitsPerPixel() / 8;
	std::vector<uint8_t> out(size_t(pixels * db));
	for (int i = 0; i < pixels; ++i)
	{
		int ch[4];
		modelChannels(src, modelRead(&in[size_t(i * sb)], sb), ch);
		uint32_t value = 0xFFFFFFFFu;
		for (int c = 0; c < 4; ++c)
		{
			const ModelChannel d = modelChannel(dst, c);
			if (!d.mask || !src.channelMask(c))
				continue; // bits no mask covers, and channels the source lacks, stay all ones
			value = (value & ~d.mask) | ((uint32_t(ch[c]) >> (8 - d.width)) << d.shift);
		}
		for (int b = 0; b < db; ++b)
			out[size_t(i * db + b)] = uint8_t(value >> (8 * b));
	}
	return out;
}

const SurfaceFormat::SurfaceFormatType MASK_FORMATS[] = {SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8,
	SurfaceFormat::A8R8G8B8, SurfaceFormat::X8R8G8B8, SurfaceFormat::X8B8G8R8, SurfaceFormat::A8B8G8R8,
	SurfaceFormat::R5G6B5, SurfaceFormat::R5G5B5, SurfaceFormat::R6G6B6, SurfaceFormat::L8, SurfaceFormat::A8L8,
	SurfaceFormat::A1R5G5B5, SurfaceFormat::X4R4G4B4, SurfaceFormat::A4R4G4B4, SurfaceFormat::A4B4G4R4,
	SurfaceFormat::R4G4B4A4, SurfaceFormat::A1B5G5R5, SurfaceFormat::R5G5B5A1, SurfaceFormat::R3G3B2,
	SurfaceFormat::R3G2B3, SurfaceFormat::A8, SurfaceFormat::A8R3G3B2, SurfaceFormat::A8R3G2B3};

} // namespace

TEST(SurfaceFormatTest, EveryPairOfMaskFormatsConvertsByTheChannelRules)
{
	const int pixels = 37; // odd, and longer than any unrolled step
	std::vector<uint8_t> source(size_t(pixels * 4));
	uint32_t seed = 12345;
	for (uint8_t& b : source)
	{
		seed = seed * 1103515245u + 12345u;
		b = uint8_t(seed >> 16);
	}
	source[0] = source[1] = source[2] = source[3] = 0xFF; // one pixel of every bit set, one of none
	source[4] = source[5] = source[6] = source[7] = 0x00;

	for (SurfaceFormat::SurfaceFormatType s : MASK_FORMATS)
		for (SurfaceFormat::SurfaceFormatType d : MASK_FORMATS)
		{
			if (s == d)
				continue;
			const SurfaceFormat dst(d), src(s);
			const std::vector<uint8_t> expected = modelConvert(dst, src, source, pixels);
			std::vector<uint8_t> actual(expected.size() + 4, 0xCD);
			dst.copyPixels(actual.data(), SurfaceFormat(), nullptr, src, source.data(), SurfaceFormat(), nullptr,
				pixels);
			ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size()))
				<< src.toString() << " to " << dst.toString();
			EXPECT_EQ(0xCD, actual[expected.size()]) << src.toString() << " to " << dst.toString();
		}
}

TEST(SurfaceFormatTest, PaletteSourcesReadEntriesThroughTheirPaletteFormat)
{
	// Entries in every mask format a palette may use; pixels read through them as through a plain source.
	uint8_t palette[256 * 4];
	for (int i = 0; i < int(sizeof(palette)); ++i)
		palette[i] = uint8_t(i * 37 + 11);
	const uint8_t indices[6] = {0x00, 0xFF, 0x7A, 0x13, 0xC4, 0x5E};

	for (SurfaceFormat::SurfaceFormatType pf : MASK_FORMATS)
	{
		const SurfaceFormat paletteFormat(pf);
		const int entryBytes = paletteFormat.bitsPerPixel() / 8;
		for (SurfaceFormat::SurfaceFormatType d : {SurfaceFormat::A8R8G8B8, SurfaceFormat::R5G6B5})
		{
			const SurfaceFormat dst(d);
			// P8: one index per byte. The model reads each entry as a pixel of the palette format.
			std::vector<uint8_t> entries;
			for (uint8_t index : indices)
				entries.insert(entries.end(), palette + index * entryBytes, palette + (index + 1) * entryBytes);
			const std::vector<uint8_t> expected = modelConvert(dst, paletteFormat, entries, 6);
			std::vector<uint8_t> actual(expected.size());
			dst.copyPixels(actual.data(), SurfaceFormat(), nullptr, SurfaceFormat::P8, indices, paletteFormat, palette,
				6);
			EXPECT_EQ(expected, actual) << "P8 through " << paletteFormat.toString() << " to " << dst.toString();

			// P4: the high nibble first, 16 entries.
			std::vector<uint8_t> nibbleEntries;
			for (int i = 0; i < 12; ++i)
			{
				const int index = (i % 2 == 0 ? indices[i / 2] >> 4 : indices[i / 2]) & 0x0F;
				nibbleEntries.insert(
					nibbleEntries.end(), palette + index * entryBytes, palette + (index + 1) * entryBytes);
			}
			const std::vector<uint8_t> expected4 = modelConvert(dst, paletteFormat, nibbleEntries, 12);
			std::vector<uint8_t> actual4(expected4.size());
			dst.copyPixels(actual4.data(), SurfaceFormat(), nullptr, SurfaceFormat::P4, indices, paletteFormat,
				palette, 12);
			EXPECT_EQ(expected4, actual4) << "P4 through " << paletteFormat.toString() << " to " << dst.toString();
		}
	}
}

namespace
{

const SurfaceFormat::SurfaceFormatType FLOAT_FORMATS[] = {SurfaceFormat::R16F, SurfaceFormat::G16R16F,
	SurfaceFormat::A16B16G16R16F, SurfaceFormat::R32F, SurfaceFormat::G32R32F, SurfaceFormat::A32B32G32R32F};

// Channels of the float formats, in red, green, blue, alpha order: how many of them each has.
int floatChannels(SurfaceFormat f)
{
	switch (f.type())
	{
	case SurfaceFormat::R16F:
	case SurfaceFormat::R32F:
		return 1;
	case SurfaceFormat::G16R16F:
	case SurfaceFormat::G32R32F:
		return 2;
	default:
		return 4;
	}
}

bool isHalf(SurfaceFormat f)
{
	return f.type() <= SurfaceFormat::A16B16G16R16F;
}

// The four channels of a float pixel; a missing channel is 0, a missing alpha 1.
void modelReadFloats(SurfaceFormat f, const uint8_t* p, float out[4])
{
	const float missing[4] = {0.f, 0.f, 0.f, 1.f};
	for (int c = 0; c < 4; ++c)
	{
		if (c >= floatChannels(f))
			out[c] = missing[c];
		else if (isHalf(f))
		{
			uint16_t h;
			std::memcpy(&h, p + 2 * c, 2);
			out[c] = gr::halfToFloat(h);
		}
		else
			std::memcpy(&out[c], p + 4 * c, 4);
	}
}

void modelWriteFloats(SurfaceFormat f, uint8_t* p, const float in[4])
{
	for (int c = 0; c < floatChannels(f); ++c)
	{
		if (isHalf(f))
		{
			const uint16_t h = gr::floatToHalf(in[c]);
			std::memcpy(p + 2 * c, &h, 2);
		}
		else
			std::memcpy(p + 4 * c, &in[c], 4);
	}
}

uint8_t modelToByte(float v)
{
	return v < 0.f ? 0 : v > 1.f ? 255 : uint8_t(v * 255.f);
}

} // namespace

TEST(SurfaceFormatTest, FloatFormatsConvertByTheChannelRules)
{
	const int pixels = 9;
	std::vector<uint8_t> bytes(size_t(pixels * 4));
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = uint8_t(i * 53 + 7);
	const float values[] = {0.f, 1.f, 0.5f, -0.25f, 1.75f, 0.1f, 0.999f, 0.0039f, 0.7f, 0.3f, 2.f, -3.f};
	std::vector<uint8_t> floats(size_t(pixels * 16));
	for (int i = 0; i < pixels * 4; ++i)
		std::memcpy(&floats[size_t(4 * i)], &values[i % 12], 4);

	for (SurfaceFormat::SurfaceFormatType fd : FLOAT_FORMATS)
	{
		const SurfaceFormat dst(fd);
		const int db = dst.bitsPerPixel() / 8;
		// Mask sources: each 8-bit channel times 1/255; a channel the source lacks is 0.
		for (SurfaceFormat::SurfaceFormatType ms : MASK_FORMATS)
		{
			const SurfaceFormat src(ms);
			const int sb = src.bitsPerPixel() / 8;
			std::vector<uint8_t> expected(size_t(pixels * db)), actual(size_t(pixels * db));
			for (int i = 0; i < pixels; ++i)
			{
				int ch[4];
				modelChannels(src, modelRead(&bytes[size_t(i * sb)], sb), ch);
				const float in[4] = {float(ch[0]) * (1.f / 255.f), float(ch[1]) * (1.f / 255.f),
					float(ch[2]) * (1.f / 255.f), float(ch[3]) * (1.f / 255.f)};
				modelWriteFloats(dst, &expected[size_t(i * db)], in);
			}
			dst.copyPixels(actual.data(), SurfaceFormat(), nullptr, src, bytes.data(), SurfaceFormat(), nullptr, pixels);
			EXPECT_EQ(expected, actual) << src.toString() << " to " << dst.toString();
		}
		// Float sources: values as they are, narrowed to halves where the destination keeps halves.
		for (SurfaceFormat::SurfaceFormatType fs : FLOAT_FORMATS)
		{
			const SurfaceFormat src(fs);
			if (src == dst)
				continue;
			const int sb = src.bitsPerPixel() / 8;
			std::vector<uint8_t> expected(size_t(pixels * db)), actual(size_t(pixels * db));
			for (int i = 0; i < pixels; ++i)
			{
				float in[4];
				modelReadFloats(src, &floats[size_t(i * sb)], in);
				modelWriteFloats(dst, &expected[size_t(i * db)], in);
			}
			dst.copyPixels(actual.data(), SurfaceFormat(), nullptr, src, floats.data(), SurfaceFormat(), nullptr, pixels);
			EXPECT_EQ(expected, actual) << src.toString() << " to " << dst.toString();
		}
	}

	// Float sources into mask formats: clamped bytes, every channel present, uncovered bits set.
	for (SurfaceFormat::SurfaceFormatType fs : FLOAT_FORMATS)
		for (SurfaceFormat::SurfaceFormatType md : MASK_FORMATS)
		{
			const SurfaceFormat src(fs), dst(md);
			const int sb = src.bitsPerPixel() / 8;
			const int db = dst.bitsPerPixel() / 8;
			std::vector<uint8_t> expected(size_t(pixels * db)), actual(size_t(pixels * db));
			for (int i = 0; i < pixels; ++i)
			{
				float in[4];
				modelReadFloats(src, &floats[size_t(i * sb)], in);
				uint32_t value = 0xFFFFFFFFu;
				for (int c = 0; c < 4; ++c)
				{
					const ModelChannel d = modelChannel(dst, c);
					if (d.mask)
						value = (value & ~d.mask) | ((uint32_t(modelToByte(in[c])) >> (8 - d.width)) << d.shift);
				}
				for (int b = 0; b < db; ++b)
					expected[size_t(i * db + b)] = uint8_t(value >> (8 * b));
			}
			dst.copyPixels(actual.data(), SurfaceFormat(), nullptr, src, floats.data(), SurfaceFormat(), nullptr, pixels);
			EXPECT_EQ(expected, actual) << src.toString() << " to " << dst.toString();
		}
}

namespace
{

// The narrowing rules word for word: sign, rebased exponent, fraction, round on the first dropped bit.
uint16_t modelFloatToHalf(uint32_t bits)
{
	const uint32_t sign = (bits >> 16) & 0x8000u;
	int e = int((bits >> 23) & 0xFFu) - 112;
	uint32_t m = bits & 0x7FFFFFu;
	if (e <= 0)
	{
		if (e < -10)
			return 0;
		m = (m | 0x800000u) >> (1 - e);
		if (m & 0x1000u)
			m += 0x2000u;
		return uint16_t(sign | (m >> 13));
	}
	if (e == 0xFF - 112)
	{
		if (m == 0)
			return uint16_t(sign | 0x7C00u);
		const uint32_t kept = m >> 13;
		return uint16_t(sign | 0x7C00u | (kept ? kept : 1u));
	}
	if (m & 0x1000u)
	{
		m += 0x2000u;
		if (m & 0x800000u)
		{
			m = 0;
			++e;
		}
	}
	if (e > 30)
		return uint16_t(sign | 0x7C00u);
	return uint16_t(sign | uint32_t(e) << 10 | (m >> 13));
}

} // namespace

TEST(SurfaceFormatTest, HalfNarrowingFollowsTheRulesAcrossTheFloatRange)
{
	// A stride through every sign, exponent and fraction pattern, plus the edges of each rule.
	std::vector<uint32_t> patterns = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F800001u,
		0x7F801FFFu, 0x477FE000u, 0x477FF000u, 0x477FEFFFu, 0x38800000u, 0x387FF000u, 0x33000000u, 0x32FFFFFFu,
		0x33800000u, 0x3F801000u, 0x3F802000u, 0x3F803000u};
	for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099)
		patterns.push_back(uint32_t(bits));
	for (uint32_t bits : patterns)
	{
		float f;
		std::memcpy(&f, &bits, sizeof(f));
		ASSERT_EQ(modelFloatToHalf(bits), gr::floatToHalf(f)) << std::hex << bits;
	}
}
