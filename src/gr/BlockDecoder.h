// Decoding of DXT1, DXT3, DXT5 and ETC1 4x4 blocks into A8R8G8B8 pixels, one block row at a time.
#pragma once

#include <cstdint>

namespace gr
{

const int BLOCK_SIDE = 4;
const int DXT1_BLOCK_BYTES = 8;
const int DXT35_BLOCK_BYTES = 16;
const int ETC1_BLOCK_BYTES = 8;

/** Each decoder writes the four A8R8G8B8 pixels of row 0..3 of the block. */
void decodeDXT1Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE]);
void decodeDXT3Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE]);
void decodeDXT5Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE]);
void decodeETC1Row(const uint8_t* block, int row, uint32_t out[BLOCK_SIDE]);

} // gr
