// Inputs found by fuzzing the Huffman decoder, kept so that each fault stays fixed.
#include "lang/Huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

void putEntry(std::vector<uint8_t>& out, int length, int count)
{
	out.push_back(uint8_t(length));
	out.push_back(uint8_t(count));
	out.push_back(uint8_t(count >> 8));
}

} // namespace

// 254 entries of 65535 one-bit codes, each replaced by the next and at last by a count of two, once
// sized the node pool for 16 million symbols (1 GB) while the data held two.
TEST(HuffmanRegressionTest, ReplacedCountsDoNotSizeTheNodePool)
{
	const int inflatingEntries = 254;
	std::vector<uint8_t> data;
	data.push_back(uint8_t(inflatingEntries + 1));
	for (int i = 0; i < inflatingEntries; ++i)
		putEntry(data, 1, 0xFFFF);
	putEntry(data, 1, 2);
	data.insert(data.end(), {7, 0, 3, 0}); // symbols 7 and 3: codes 1 and 0
	data.insert(data.end(), {2, 0, 0, 0}); // two bits
	data.push_back(0x2);                   // 0 then 1

	lang::Huffman decoder;
	int16_t out[2] = {0, 0};
	decoder.decode(data.data(), int(data.size()), out, 2);
	EXPECT_EQ(4, decoder.getNodePoolSize());
	EXPECT_EQ(3, out[0]);
	EXPECT_EQ(7, out[1]);
}
