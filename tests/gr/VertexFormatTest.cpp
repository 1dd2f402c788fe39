// Tests of vertex format layout, sizes and component conversions.
#include "gr/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using gr::VertexFormat;

namespace
{

// Position DF_V3_32 takes 12 bytes. Diffuse DF_V4_8 adds 4 and the DF_V2_32 coordinate set adds 8,
// so the vertex is 12 + 4 + 8 = 24 bytes. Alignment 4 leaves that at 24 because each of those
// sizes is already a multiple of 4.
TEST(VertexFormatTest, SizesOfComponentsAndVertices)
{
	VertexFormat f;
	EXPECT_EQ(0, f.getVertexSize());
	f.setPosition(VertexFormat::DF_V3_32);
	EXPECT_EQ(12, f.getVertexSize());
	f.setDiffuse(VertexFormat::DF_V4_8);
	f.addTextureCoordinates(VertexFormat::DF_V2_32);
	EXPECT_EQ(24, f.getVertexSize());
	f.setComponentAlignment(4);
	EXPECT_EQ(24, f.getVertexSize());

	VertexFormat odd;
	odd.setPosition(VertexFormat::DF_V3_8);
	EXPECT_EQ(3, odd.getVertexSize());
	// Alignment pads each component: the 3-byte DF_V3_8 position is rounded up to 4.
	odd.setComponentAlignment(4);
	EXPECT_EQ(4, odd.getVertexSize());

	// Both tables are indexed by type number from 0 to DF_COUNT - 1. Type 0 has no size and no
	// dimension. The last three types take 2 bytes per value.
	const int sizes[VertexFormat::DF_COUNT] = {0, 4, 2, 1, 8, 4, 2, 12, 6, 3, 16, 8, 4, 2, 4, 6, 8};
	const int dims[VertexFormat::DF_COUNT] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 2, 3, 4};
	for (int t = 0; t < VertexFormat::DF_COUNT; ++t)
	{
		EXPECT_EQ(sizes[t], VertexFormat::getDataSize(t)) << t;
		EXPECT_EQ(dims[t], VertexFormat::getDataDimension(t)) << t;
	}
	// Type numbers outside 0 to DF_COUNT - 1 report 0 for both size and dimension instead of
	// failing.
	EXPECT_EQ(0, VertexFormat::getDataSize(17));
	EXPECT_EQ(0, VertexFormat::getDataDimension(-1));
	// The aligned size rounds the type's byte size up to a multiple of the given alignment.
	EXPECT_EQ(8, VertexFormat::getAlignedDataSize(VertexFormat::DF_V3_16, 4));
}

TEST(VertexFormatTest, NibblesTextureSetsAndEquality)
{
	VertexFormat f;
	f.setPosition(VertexFormat::DF_V3_32);
	f.setTransformedPosition(VertexFormat::DF_V4_32);
	EXPECT_EQ(VertexFormat::DF_V3_32, f.getDataType(VertexFormat::COMPONENT_POSITION));
	EXPECT_EQ(VertexFormat::DF_V4_32, f.getDataType(VertexFormat::COMPONENT_TRANSFORMED_POSITION));

	// i % 2 alternates between DF_V2_32 and the type numbered just after it, so four sets are
	// added in all.
	for (int i = 0; i < 4; ++i)
		f.addTextureCoordinates(VertexFormat::DF_V2_32 + i % 2);
	const VertexFormat full = f;
	// The four sets fill every slot, so this fifth one is dropped and the format still equals the
	// copy. Component 10 reports the type added for odd i.
	f.addTextureCoordinates(VertexFormat::DF_V2_16F);
	EXPECT_TRUE(f == full);
	EXPECT_EQ(VertexFormat::DF_V2_16, f.getDataType(10));

	VertexFormat aligned = full;
	// The equality below shows that alignment does not take part in comparison, while a changed
	// component does.
	aligned.setComponentAlignment(4);
	EXPECT_TRUE(aligned == full);
	VertexFormat other = full;
	other.setDiffuse(VertexFormat::DF_V4_8);
	EXPECT_FALSE(other == full);
}

TEST(VertexFormatTest, IntegersAreUnscaledAndFloatsClampWhenWritten)
{
	uint8_t bytes[4] = {0, 0, 0, 0};
	const float in[4] = {300.0f, -5.0f, 1e20f, std::numeric_limits<float>::quiet_NaN()};
	// Values are stored as whole numbers, not scaled. 300 keeps its low byte, 300 - 256 = 44.
	// Negative values and NaN become 0, and values too large for a byte saturate at 255.
	VertexFormat::writeComponent(VertexFormat::DF_V4_8, bytes, in);
	EXPECT_EQ(44, bytes[0]);   // low byte of 300
	EXPECT_EQ(0, bytes[1]);    // negative gives 0
	EXPECT_EQ(0xFF, bytes[2]); // beyond the unsigned range saturates
	EXPECT_EQ(0, bytes[3]);    // NaN gives 0

	const uint8_t stored[1] = {0xFF};
	float out[4] = {9, 9, 9, 9};
	// DF_S_8 holds one signed byte, so 0xFF reads as -1. The outputs past the type's dimension are
	// set to 0 rather than left at 9.
	VertexFormat::readComponent(VertexFormat::DF_S_8, stored, out);
	EXPECT_EQ(-1.0f, out[0]);
	EXPECT_EQ(0.0f, out[1]);
	EXPECT_EQ(0.0f, out[3]);

	// The 16-bit values are little-endian and signed: bytes 00 80 form 0x8000 = -32768, and bytes
	// 34 12 form 0x1234 = 4660.
	const uint8_t shorts[4] = {0x00, 0x80, 0x34, 0x12};
	VertexFormat::readComponent(VertexFormat::DF_V2_16, shorts, out);
	EXPECT_EQ(-32768.0f, out[0]);
	EXPECT_EQ(4660.0f, out[1]);
}

TEST(VertexFormatTest, Packed5551AndHalves)
{
	uint8_t packed[2];
	const float in[4] = {33.0f, 2.9f, 31.0f, 0.5f}; // 33 & 31 = 1; alpha 0.5 truncates to 0
	VertexFormat::writeComponent(VertexFormat::DF_V4_5, packed, in);
	// Red sits in bits 0-4, green in bits 5-9, blue in bits 10-14 and alpha in bit 15. Here 1 | 2
	// << 5 | 31 << 10 = 0x7C41. Green 2.9 truncates to 2.
	EXPECT_EQ(0x7C41, packed[0] | packed[1] << 8);
	float out[4];
	const uint8_t withAlpha[2] = {0x41, 0xFC};
	// 0xFC41 has bit 15 set, so alpha reads as 1.
	VertexFormat::readComponent(VertexFormat::DF_V4_5, withAlpha, out);
	EXPECT_EQ(1.0f, out[0]);
	EXPECT_EQ(2.0f, out[1]);
	EXPECT_EQ(31.0f, out[2]);
	EXPECT_EQ(1.0f, out[3]);

	uint8_t halves[6];
	const float h[4] = {1.0f, -2.0f, 65520.0f, 7.0f};
	// Half-float encoding gives 1 as 0x3C00 and -2 as 0xC000. 65520 lies beyond the largest finite
	// half value, 65504, so it is stored as infinity, 0x7C00. Only three of the four inputs are
	// written.
	VertexFormat::writeComponent(VertexFormat::DF_V3_16F, halves, h);
	EXPECT_EQ(0x3C00, halves[0] | halves[1] << 8);
	EXPECT_EQ(0xC000, halves[2] | halves[3] << 8);
	EXPECT_EQ(0x7C00, halves[4] | halves[5] << 8);
	VertexFormat::readComponent(VertexFormat::DF_V3_16F, halves, out);
	EXPECT_EQ(-2.0f, out[1]);
	EXPECT_TRUE(std::isinf(out[2]));
	// A three-value type fills only three outputs and zeroes the fourth.
	EXPECT_EQ(0.0f, out[3]);
}

TEST(VertexFormatTest, CopyComponentsBetweenTypes)
{
	const float four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	float three[6] = {0};
	// Arguments are the destination pointer, stride and type, then the source pointer, stride and
	// type, then the count. Going from four floats to three drops each source's fourth value, so
	// {1,2,3,4} and {5,6,7,8} become {1,2,3} and {5,6,7}.
	VertexFormat::copyComponents(three, 12, VertexFormat::DF_V3_32, four, 16, VertexFormat::DF_V4_32, 2);
	const float expectedThree[6] = {1, 2, 3, 5, 6, 7};
	EXPECT_EQ(0, std::memcmp(expectedThree, three, sizeof(three)));

	float back[8];
	// 0xFF bytes fill the buffer, so the zeroes checked below must have been written by the copy.
	std::memset(back, 0xFF, sizeof(back));
	// Widening from three floats to four writes 0 into each fourth value.
	VertexFormat::copyComponents(back, 16, VertexFormat::DF_V4_32, three, 12, VertexFormat::DF_V3_32, 2);
	EXPECT_EQ(0.0f, back[3]);
	EXPECT_EQ(7.0f, back[6]);
	EXPECT_EQ(0.0f, back[7]);

	// Equal types with gaps copy value by value and leave the gaps alone.
	uint8_t dst[8];
	std::memset(dst, 0xEE, sizeof(dst));
	const uint8_t src[4] = {1, 2, 3, 4};
	// The destination stride is 4 and the source stride is 2. Each 2-byte vertex lands at the
	// start of a 4-byte slot.
	VertexFormat::copyComponents(dst, 4, VertexFormat::DF_V2_8, src, 2, VertexFormat::DF_V2_8, 2);
	const uint8_t expectedDst[8] = {1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE};
	EXPECT_EQ(0, std::memcmp(expectedDst, dst, sizeof(dst)));

	// Zero counts and unknown types do nothing.
	VertexFormat::copyComponents(dst, 4, VertexFormat::DF_V2_16, src, 2, VertexFormat::DF_V2_8, 0);
	float untouched[4] = {7, 7, 7, 7};
	// Type 20 is past DF_COUNT, so no output is written and the 7s stay.
	VertexFormat::readComponent(20, src, untouched);
	VertexFormat::writeComponent(VertexFormat::DF_NONE, dst, four);
	EXPECT_EQ(0, std::memcmp(expectedDst, dst, sizeof(dst)));
	EXPECT_EQ(7.0f, untouched[0]);
}

} // namespace
