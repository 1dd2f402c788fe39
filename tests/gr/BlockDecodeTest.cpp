// Tests of the rectangle copy: DXT and ETC1 blocks decoded to known pixels, plain rows converted.
#include "gr/SurfaceFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using gr::SurfaceFormat;

namespace
{

const int SIDE = 4;

std::vector<uint32_t> decode(SurfaceFormat::SurfaceFormatType format, const uint8_t* blocks, int srcPitch, int width,
	int height)
{
	std::vector<uint32_t> out(size_t(width * height), 0xDEADBEEF);
	SurfaceFormat(SurfaceFormat::A8R8G8B8).decompressDXT(out.data(), width * 4, SurfaceFormat(), nullptr, format,
		blocks, srcPitch, SurfaceFormat(), nullptr, width, height);
	return out;
}

TEST(BlockDecodeTest, DXT1FourColourBlock)
{
	// c0 = pure red, c1 = pure blue (c1 < c0: four colours); row indices 0,1,2,3 / all 0 / all 1 / all 3.
	const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x55, 0xFF};
	const std::vector<uint32_t> px = decode(SurfaceFormat::DXT1, block, 8, SIDE, SIDE);
	const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
	const uint32_t twoThirdsRed = 0xFFAA0055; // (2*255 + 0 + 1) / 3 = 170, (0 + 255 + 1) / 3 = 85
	const uint32_t twoThirdsBlue = 0xFF5500AA;
	const uint32_t expected[16] = {red, blue, twoThirdsRed, twoThirdsBlue, red, red, red, red, blue, blue, blue, blue,
		twoThirdsBlue, twoThirdsBlue, twoThirdsBlue, twoThirdsBlue};
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(expected[i], px[size_t(i)]) << i;
}

TEST(BlockDecodeTest, DXT1ThreeColourBlockHasTransparentBlack)
{
	const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
	const std::vector<uint32_t> px = decode(SurfaceFormat::DXT1, block, 8, SIDE, 1);
	EXPECT_EQ(0xFF0000FFu, px[0]);
	EXPECT_EQ(0xFFFF0000u, px[1]);
	EXPECT_EQ(0xFF7F007Fu, px[2]);
	EXPECT_EQ(0x00000000u, px[3]);
}

TEST(BlockDecodeTest, DXT3AndDXT5Alphas)
{
	// White colour half (c0 = 0xFFFF, c1 = 0, indices 0) under explicit 4-bit alphas for row 1.
	const uint8_t dxt3[16] = {0, 0, 0xA1, 0xF0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
	const std::vector<uint32_t> a = decode(SurfaceFormat::DXT3, dxt3, 16, SIDE, 2);
	EXPECT_EQ(0x11FFFFFFu, a[4]);
	EXPECT_EQ(0xAAFFFFFFu, a[5]);
	EXPECT_EQ(0x00FFFFFFu, a[6]);
	EXPECT_EQ(0xFFFFFFFFu, a[7]);

	// a0 = 255, a1 = 0: eight values; row 0 indices 0, 1, 2, 7.
	const uint8_t dxt5[16] = {255, 0, 0x88, 0x0E, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
	const std::vector<uint32_t> b = decode(SurfaceFormat::DXT5, dxt5, 16, SIDE, 1);
	EXPECT_EQ(0xFFFFFFFFu, b[0]);
	EXPECT_EQ(0x00FFFFFFu, b[1]);
	EXPECT_EQ(0xDBFFFFFFu, b[2]); // (6 * 255 + 3) / 7 = 219
	EXPECT_EQ(0x24FFFFFFu, b[3]); // (255 + 3) / 7 = 36
}

TEST(BlockDecodeTest, ETC1IndividualModeBlock)
{
	// Left half base (255, 136, 0) with table 0, right half (0, 0, 255) with table 7; flip off.
	// Pixel (0,0) takes index 1 (+8), (3,0) index 3 (-183), (2,1) index 2 (-47); the rest index 0.
	const uint8_t block[8] = {0xF0, 0x80, 0x0F, 0x1C, 0x12, 0x00, 0x10, 0x01};
	const std::vector<uint32_t> px = decode(SurfaceFormat::ETC1_RGB_4BPP, block, 0, SIDE, 2);
	EXPECT_EQ(0xFFFF9008u, px[0]);
	EXPECT_EQ(0xFFFF8A02u, px[1]);
	EXPECT_EQ(0xFF2F2FFFu, px[2]);
	EXPECT_EQ(0xFF000048u, px[3]);
	EXPECT_EQ(0xFFFF8A02u, px[4]);
	EXPECT_EQ(0xFFFF8A02u, px[5]);
	EXPECT_EQ(0xFF0000D0u, px[6]);
	EXPECT_EQ(0xFF2F2FFFu, px[7]);
}

TEST(BlockDecodeTest, ETC1DifferentialFlippedBlock)
{
	// Base red 16 (+3), green 0, blue 31 (-1); tables 1 and 2; top and bottom halves.
	const uint8_t block[8] = {0x83, 0x00, 0xFF, 0x2B, 0, 0, 0, 0};
	const std::vector<uint32_t> px = decode(SurfaceFormat::ETC1_RGB_4BPP, block, 0, SIDE, SIDE);
	for (int x = 0; x < SIDE; ++x)
	{
		EXPECT_EQ(0xFF8905FFu, px[size_t(x)]);
		EXPECT_EQ(0xFF8905FFu, px[size_t(SIDE + x)]);
		EXPECT_EQ(0xFFA509FFu, px[size_t(2 * SIDE + x)]);
		EXPECT_EQ(0xFFA509FFu, px[size_t(3 * SIDE + x)]);
	}
}

TEST(BlockDecodeTest, ETC1PartialBlocksAreAddressedByRoundedUpRows)
{
	// A 6x6 image is 2x2 blocks; each block a solid colour (differential mode, all indices +2).
	const uint8_t blocks[32] = {
		0xF8, 0x00, 0x00, 0x02, 0, 0, 0, 0, // red
		0x00, 0xF8, 0x00, 0x02, 0, 0, 0, 0, // green
		0x00, 0x00, 0xF8, 0x02, 0, 0, 0, 0, // blue
		0xF8, 0xF8, 0x00, 0x02, 0, 0, 0, 0, // yellow
	};
	ASSERT_EQ(32, SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).getByteSize(6, 6));
	const std::vector<uint32_t> px = decode(SurfaceFormat::ETC1_RGB_4BPP, blocks, 0, 6, 6);
	EXPECT_EQ(0xFFFF0202u, px[0]);
	EXPECT_EQ(0xFF02FF02u, px[4]);
	EXPECT_EQ(0xFF0202FFu, px[5 * 6 + 0]);
	EXPECT_EQ(0xFFFFFF02u, px[5 * 6 + 5]);
}

TEST(BlockDecodeTest, DecodesIntoOtherFormatsAndPVRTCWritesNothing)
{
	const uint8_t red[8] = {0xF8, 0x00, 0x00, 0x02, 0, 0, 0, 0};
	uint16_t rgb565[4 * 4];
	std::memset(rgb565, 0, sizeof(rgb565));
	SurfaceFormat(SurfaceFormat::R5G6B5).decompressDXT(rgb565, 8, SurfaceFormat(), nullptr,
		SurfaceFormat::ETC1_RGB_4BPP, red, 0, SurfaceFormat(), nullptr, 4, 4);
	EXPECT_EQ(0xF800, rgb565[0]);
	EXPECT_EQ(0xF800, rgb565[15]);

	uint8_t pvrtc[32];
	std::memset(pvrtc, 0x77, sizeof(pvrtc));
	uint32_t dst[16];
	std::memset(dst, 0x33, sizeof(dst));
	SurfaceFormat(SurfaceFormat::A8R8G8B8).decompressDXT(dst, 16, SurfaceFormat(), nullptr,
		SurfaceFormat::RGBA_PVRTC_GL_4BPP, pvrtc, 16, SurfaceFormat(), nullptr, 4, 4);
	for (uint32_t v : dst)
		EXPECT_EQ(0x33333333u, v);
}

TEST(BlockDecodeTest, PlainRowsFollowBothPitches)
{
	// Two rows of two R5G6B5 pixels with 2 bytes of row padding in the source.
	const uint16_t src[6] = {0xFFFF, 0x0000, 0xAAAA, 0xF800, 0x001F, 0xBBBB};
	uint32_t dst[6];
	std::memset(dst, 0, sizeof(dst));
	SurfaceFormat(SurfaceFormat::A8R8G8B8).decompressDXT(dst, 12, SurfaceFormat(), nullptr, SurfaceFormat::R5G6B5,
		src, 6, SurfaceFormat(), nullptr, 2, 2);
	EXPECT_EQ(0xFFF8FCF8u, dst[0]);
	EXPECT_EQ(0xFF000000u, dst[1]);
	EXPECT_EQ(0u, dst[2]);
	EXPECT_EQ(0xFFF80000u, dst[3]);
	EXPECT_EQ(0xFF0000F8u, dst[4]);
}

} // namespace

namespace
{

// The block rules word for word, one pixel at a time, as an A8R8G8B8 value.
uint32_t modelColour(const uint8_t* half, int x, int y)
{
	const uint32_t c[2] = {uint32_t(half[0] | half[1] << 8), uint32_t(half[2] | half[3] << 8)};
	uint32_t ch[4][3];
	for (int i = 0; i < 2; ++i)
	{
		ch[i][0] = ((c[i] >> 11) & 31) * 255 / 31;
		ch[i][1] = ((c[i] >> 5) & 63) * 255 / 63;
		ch[i][2] = (c[i] & 31) * 255 / 31;
	}
	const bool fourColours = c[1] < c[0];
	for (int k = 0; k < 3; ++k)
	{
		ch[2][k] = fourColours ? (2 * ch[0][k] + ch[1][k] + 1) / 3 : (ch[0][k] + ch[1][k]) / 2;
		ch[3][k] = fourColours ? (ch[0][k] + 2 * ch[1][k] + 1) / 3 : 0;
	}
	const int index = (half[4 + y] >> (2 * x)) & 3;
	if (index == 3 && !fourColours)
		return 0x00000000;
	return 0xFF000000u | ch[index][0] << 16 | ch[index][1] << 8 | ch[index][2];
}

uint32_t modelDXT5Alpha(const uint8_t* block, int x, int y)
{
	const uint32_t a0 = block[0], a1 = block[1];
	uint32_t a[8] = {a0, a1};
	if (a1 < a0)
		for (int i = 1; i <= 6; ++i)
			a[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
	else
	{
		for (int i = 1; i <= 4; ++i)
			a[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
		a[6] = 0;
		a[7] = 255;
	}
	uint64_t bits = 0;
	for (int i = 0; i < 6; ++i)
		bits |= uint64_t(block[2 + i]) << (8 * i);
	return a[(bits >> (3 * (4 * y + x))) & 7];
}

uint32_t modelPixel(SurfaceFormat::SurfaceFormatType format, const uint8_t* block, int x, int y)
{
	if (format == SurfaceFormat::DXT1)
		return modelColour(block, x, y);
	const uint32_t rgb = modelColour(block + 8, x, y) & 0x00FFFFFFu;
	const uint32_t alpha = format == SurfaceFormat::DXT3
		? ((uint32_t(block[2 * y] | block[2 * y + 1] << 8) >> (4 * x)) & 15) * 17
		: modelDXT5Alpha(block, x, y);
	return alpha << 24 | rgb;
}

} // namespace

TEST(BlockDecodeTest, RandomDXTBlocksDecodeByTheBlockRules)
{
	// A 10 x 7 picture: three by two blocks, the right and bottom ones partly used, rows of blocks padded.
	const int width = 10, height = 7, blocksWide = 3, blocksHigh = 2;
	uint32_t seed = 99;
	for (SurfaceFormat::SurfaceFormatType format : {SurfaceFormat::DXT1, SurfaceFormat::DXT3, SurfaceFormat::DXT5})
	{
		const int blockBytes = format == SurfaceFormat::DXT1 ? 8 : 16;
		const int pitch = blocksWide * blockBytes + 5;
		for (int round = 0; round < 20; ++round)
		{
			std::vector<uint8_t> data(size_t(pitch * blocksHigh));
			for (uint8_t& b : data)
			{
				seed = seed * 1664525u + 1013904223u;
				b = uint8_t(seed >> 24);
			}
			const std::vector<uint32_t> px = decode(format, data.data(), pitch, width, height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
				{
					const uint8_t* block = &data[size_t(pitch * (y / 4) + blockBytes * (x / 4))];
					ASSERT_EQ(modelPixel(format, block, x % 4, y % 4), px[size_t(y * width + x)])
						<< SurfaceFormat(format).toString() << " pixel " << x << ", " << y;
				}
		}
	}
}

namespace
{

// The published ETC1 decoding, one pixel at a time: base colours, sub-block by the flip bit, intensity tables.
uint32_t modelETC1(const uint8_t* b, int x, int y)
{
	static const int TABLES[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
	uint64_t bits = 0;
	for (int i = 0; i < 8; ++i)
		bits = bits << 8 | b[i];
	const bool diff = (bits >> 33) & 1;
	const bool flip = (bits >> 32) & 1;
	const int sub = flip ? (y >= 2) : (x >= 2);
	int base[3];
	for (int k = 0; k < 3; ++k)
	{
		const int shift = 59 - 8 * k; // red at 63, green at 55, blue at 47
		if (diff)
		{
			const int v = int((bits >> shift) & 31);
			int d = int((bits >> (shift - 3)) & 7);
			d = d >= 4 ? d - 8 : d;
			const int c = sub ? v + d : v;
			base[k] = (c << 3) | (c >> 2);
		}
		else
		{
			const int c = int((bits >> (shift + 1 - (sub ? 4 : 0))) & 15); // first colour at 63..60, second 59..56
			base[k] = (c << 4) | c;
		}
	}
	const int table = int((bits >> (sub ? 34 : 37)) & 7);
	const int i = x * 4 + y;
	const int index = int(((bits >> (i + 16)) & 1) << 1 | ((bits >> i) & 1));
	const int modifier = (index & 1 ? TABLES[table][1] : TABLES[table][0]) * (index & 2 ? -1 : 1);
	uint32_t out = 0xFF000000u;
	for (int k = 0; k < 3; ++k)
	{
		int c = base[k] + modifier;
		c = c < 0 ? 0 : c > 255 ? 255 : c;
		out |= uint32_t(c) << (16 - 8 * k);
	}
	return out;
}

} // namespace

TEST(BlockDecodeTest, RandomETC1BlocksDecodeByTheStandardRules)
{
	// 10 x 7: three blocks to a row, the last of each row and the second row of blocks partly used.
	const int width = 10, height = 7, blocksWide = 3, blocksHigh = 2;
	uint32_t seed = 7;
	for (int round = 0; round < 40; ++round)
	{
		std::vector<uint8_t> data(size_t(8 * blocksWide * blocksHigh));
		for (uint8_t& b : data)
		{
			seed = seed * 1664525u + 1013904223u;
			b = uint8_t(seed >> 24);
		}
		// A differential block whose second colour leaves 0..31 is not a valid block: make it an individual one.
		for (size_t at = 0; at < data.size(); at += 8)
			for (int k = 0; k < 3; ++k)
			{
				const int v = data[at + size_t(k)] >> 3;
				const int d = (data[at + size_t(k)] & 7) >= 4 ? (data[at + size_t(k)] & 7) - 8 : data[at + size_t(k)] & 7;
				if (v + d < 0 || v + d > 31)
					data[at + 3] &= uint8_t(~2u);
			}
		const std::vector<uint32_t> px = decode(SurfaceFormat::ETC1_RGB_4BPP, data.data(), 0, width, height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
			{
				const uint8_t* block = &data[size_t(8 * (blocksWide * (y / 4) + x / 4))];
				ASSERT_EQ(modelETC1(block, x % 4, y % 4), px[size_t(y * width + x)]) << "pixel " << x << ", " << y;
			}
	}
}
