// Decoding of DXT1, DXT3, DXT5 and ETC1 4x4 blocks into A8R8G8B8 pixels, one block row at a time.
#include "gr/BlockDecoder.h"

namespace gr
{

namespace
{
const uint32_t OPAQUE = 0xFF000000u;
const int DXT_ALPHA_VALUES = 8;
const int DXT3_ALPHA_SCALE = 17; // 4-bit alpha to 8 bits
const int ETC1_TABLE_COUNT = 8;
const int ETC1_MODIFIERS = 4;

// Intensity modifier tables of the ETC1 standard, columns in pixel-index order 0..3.
const int ETC1_MODIFIER[ETC1_TABLE_COUNT][ETC1_MODIFIERS] = {
	{2, 8, -2, -8},
	{5, 17, -5, -17},
	{9, 29, -9, -29},
	{13, 42, -13, -42},
	{18, 60, -18, -60},
	{24, 80, -24, -80},
	{33, 106, -33, -106},
	{47, 183, -47, -183},
};

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t channel(uint32_t c, int shift)
{
	return (c >> shift) & 0xFF;
}

inline int clampByte(int v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The colour half of a DXT block: two 5-6-5 endpoints and 2-bit indices per pixel.
void decodeColourRow(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE])
{
	// Each endpoint is a little-endian 16-bit 5-6-5 colour, so bytes 0x1F, 0x00 give c0 = 31,
	// which is pure blue.
	const uint32_t c0 = uint32_t(block[0]) | (uint32_t(block[1]) << 8);
	const uint32_t c1 = uint32_t(block[2]) | (uint32_t(block[3]) << 8);

	uint32_t colours[4];
	const uint32_t ends[2] = {c0, c1};
	for (int i = 0; i < 2; ++i)
	{
		// Each field is widened to 8 bits by scaling to its maximum, so 31 becomes 255 and 16
		// becomes 16 * 255 / 31 = 131 after truncation.
		const uint32_t r = ((ends[i] >> 11) & 31) * 255 / 31;
		const uint32_t g = ((ends[i] >> 5) & 63) * 255 / 63;
		const uint32_t b = (ends[i] & 31) * 255 / 31;
		colours[i] = argb(255, r, g, b);
	}
	// The raw 16-bit endpoints choose the mode: c1 < c0 gives four opaque colours, otherwise three
	// colours plus transparent black at index 3.
	if (c1 < c0)
	{
		uint32_t third[3], twoThirds[3];
		for (int k = 0; k < 3; ++k)
		{
			// k = 0, 1, 2 picks red, green and blue by shifts 16, 8 and 0; adding 1 rounds the
			// thirds, so a = 255, b = 0 gives 170 and 85.
			const uint32_t a = channel(colours[0], 16 - 8 * k);
			const uint32_t b = channel(colours[1], 16 - 8 * k);
			third[k] = (2 * a + b + 1) / 3;
			twoThirds[k] = (a + 2 * b + 1) / 3;
		}
		colours[2] = argb(255, third[0], third[1], third[2]);
		colours[3] = argb(255, twoThirds[0], twoThirds[1], twoThirds[2]);
	}
	else
	{
		uint32_t half[3];
		for (int k = 0; k < 3; ++k)
			half[k] = (channel(colours[0], 16 - 8 * k) + channel(colours[1], 16 - 8 * k)) / 2;
		colours[2] = argb(255, half[0], half[1], half[2]);
		colours[3] = 0; // transparent black
	}

	// Each row's four 2-bit indices share one byte, with pixel 0 in the lowest bits, so 0xE4 picks
	// colours 0, 1, 2, 3 from left to right.
	const uint8_t indices = block[4 + row];
	for (int x = 0; x < BLOCK_SIDE; ++x)
		out[x] = colours[(indices >> (2 * x)) & 3];
}

inline uint32_t withAlpha(uint32_t colour, uint32_t alpha)
{
	return (colour & 0x00FFFFFFu) | (alpha << 24);
}
} // namespace

void decodeDXT1Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE])
{
	decodeColourRow(block, row, out);
}

void decodeDXT3Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE])
{
	// A DXT3 block stores its 8 alpha bytes first and its colour half at offset 8; each row's four
	// 4-bit alphas form a little-endian 16-bit word, with pixel x at bits 4x.
	decodeColourRow(block + 8, row, out);
	const uint32_t word = uint32_t(block[2 * row]) | (uint32_t(block[2 * row + 1]) << 8);
	for (int x = 0; x < BLOCK_SIDE; ++x)
		out[x] = withAlpha(out[x], ((word >> (4 * x)) & 15) * DXT3_ALPHA_SCALE);
}

void decodeDXT5Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE])
{
	decodeColourRow(block + 8, row, out);

	// DXT5 alpha begins with two 8-bit endpoints, followed by six bytes that hold sixteen 3-bit
	// indices.
	const uint32_t a0 = block[0];
	const uint32_t a1 = block[1];
	uint32_t alphas[DXT_ALPHA_VALUES] = {a0, a1};
	// a1 < a0 gives six interpolated steps, e.g. a0 = 255, a1 = 0 gives (6 * 255 + 3) / 7 = 219
	// for index 2; otherwise four steps follow, then fixed 0 and 255.
	if (a1 < a0)
	{
		for (uint32_t i = 1; i <= 6; ++i)
			alphas[1 + i] = ((7 - i) * a0 + i * a1 + 3) / 7;
	}
	else
	{
		for (uint32_t i = 1; i <= 4; ++i)
			alphas[1 + i] = ((5 - i) * a0 + i * a1 + 2) / 5;
		alphas[6] = 0;
		alphas[7] = 255;
	}

	// The six index bytes are packed little-endian into 48 bits; pixel x of a row sits at bit 3 *
	// (4 * row + x), so row 1, x = 2 starts at bit 18.
	uint64_t bits = 0;
	for (int i = 0; i < 6; ++i)
		bits |= uint64_t(block[2 + i]) << (8 * i);
	for (int x = 0; x < BLOCK_SIDE; ++x)
	{
		const int index = int((bits >> (3 * (4 * row + x))) & 7);
		out[x] = withAlpha(out[x], alphas[index]);
	}
}

void decodeETC1Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE])
{
	// ETC1 is read big-endian: the high word holds the colours, the table codewords and the diff
	// and flip bits, and the low word holds the pixel indices.
	uint64_t bits = 0;
	for (int i = 0; i < ETC1_BLOCK_BYTES; ++i)
		bits = (bits << 8) | block[i];
	const uint32_t high = uint32_t(bits >> 32);
	const uint32_t low = uint32_t(bits);

	const bool differential = (high >> 1) & 1;
	const bool flipped = high & 1;
	const int tables[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};

	int base[2][3];
	for (int k = 0; k < 3; ++k)
	{
		const int shift = 24 - 8 * k; // red at 63..56, green at 55..48, blue at 47..40
		if (differential)
		{
			// In differential mode a 5-bit base is paired with a signed 3-bit delta: c = 10 with
			// delta bits 6 gives c2 = 8, and (c << 3) | (c >> 2) widens 10 to 82.
			const int c = (high >> (shift + 3)) & 31;
			int delta = (high >> shift) & 7;
			if (delta >= 4)
				delta -= 8;
			const int c2 = c + delta;
			base[0][k] = (c << 3) | (c >> 2);
			base[1][k] = ((c2 & 31) << 3) | ((c2 & 31) >> 2);
		}
		else
		{
			// In individual mode each sub-block has its own 4-bit colour, which times 17 spans 0
			// to 255.
			const int c1 = (high >> (shift + 4)) & 15;
			const int c2 = (high >> shift) & 15;
			base[0][k] = c1 * 17;
			base[1][k] = c2 * 17;
		}
	}

	for (int x = 0; x < BLOCK_SIDE; ++x)
	{
		// When flipped, the sub-blocks are the top and bottom pairs of rows; otherwise they are
		// the left and right pairs of columns.
		const int sub = flipped ? (row >= 2) : (x >= 2);
		const int pixel = x * 4 + row; // pixel indices run down the columns
		// The index's high bit comes from the upper 16 bits of the low word and its low bit from
		// the lower 16, so both are addressed by the column-major pixel number.
		const int index = int(((low >> (16 + pixel)) & 1) << 1 | ((low >> pixel) & 1));
		const int modifier = ETC1_MODIFIER[tables[sub]][index];
		// The modifier can push a channel out of range, e.g. 250 + 42, so each channel is clamped
		// to 0..255.
		out[x] = argb(255, uint32_t(clampByte(base[sub][0] + modifier)), uint32_t(clampByte(base[sub][1] + modifier)),
			uint32_t(clampByte(base[sub][2] + modifier)));
	}
}

} // gr
