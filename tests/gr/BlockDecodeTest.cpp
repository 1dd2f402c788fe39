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
