// Seeds of the Huffman target: canonical codes of a few shapes with messages coded in them.
#include "seeds/SeedMaker.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{

using fuzz::Bytes;

/** Codes symbols by the canonical code of their lengths and lays out table, bit count and bits. */
Bytes encode(const std::vector<std::pair<int, int>>& lengthSymbol, const std::vector<int>& message, int capacity)
{
	std::vector<std::pair<int, int>> sorted = lengthSymbol;
	std::sort(sorted.begin(), sorted.end());
	std::map<int, std::pair<uint32_t, int>> codes; // symbol -> code, length
	uint32_t code = 0;
	for (size_t i = 0; i < sorted.size(); ++i)
	{
		if (i > 0)
		{
			++code;
			code <<= (sorted[i].first - sorted[i - 1].first);
		}
		codes[sorted[i].second] = {code, sorted[i].first};
	}

	Bytes out;
	fuzz::putU16LE(out, capacity);
	std::map<int, std::vector<int>> byLength;
	for (const auto& ls : sorted)
		byLength[ls.first].push_back(ls.second);
	out.push_back(uint8_t(byLength.size()));
	for (const auto& entry : byLength)
	{
		out.push_back(uint8_t(entry.first));
		fuzz::putU16LE(out, int(entry.second.size()));
	}
	for (const auto& entry : byLength)
		for (int symbol : entry.second)
			fuzz::putU16LE(out, symbol);

	std::vector<bool> bits;
	for (int symbol : message)
	{
		const auto& c = codes[symbol];
		for (int i = c.second - 1; i >= 0; --i)
			bits.push_back((c.first >> i) & 1u);
	}
	fuzz::putU32LE(out, uint32_t(bits.size()));
	Bytes packed((bits.size() + 7) / 8, 0);
	for (size_t k = 0; k < bits.size(); ++k)
		if (bits[k])
			packed[k / 8] |= uint8_t(1 << (k % 8));
	out.insert(out.end(), packed.begin(), packed.end());
	return out;
}

} // namespace

FUZZ_SEEDS(huffman_fuzz)
{
	sink.add("three", encode({{1, 5}, {2, 9}, {2, 2}}, {5, 2, 9, 5, 5}, 8));
	sink.add("single", encode({{0, 77}}, {77}, 4));

	// Lengths 1..8 and two of 9: a deep, complete code over pixel-like values.
	std::vector<std::pair<int, int>> deep;
	for (int length = 1; length <= 8; ++length)
		deep.push_back({length, 0x1000 * length + 3});
	deep.push_back({9, 0xF800});
	deep.push_back({9, 0x07E0});
	sink.add("deep", encode(deep, {0xF800, 0x1003, 0x07E0, 0x8003, 0x2003}, 16));

	// A flat code of 16 symbols of 4 bits, as a 16-colour texture would give.
	std::vector<std::pair<int, int>> flat;
	std::vector<int> message;
	for (int i = 0; i < 16; ++i)
	{
		flat.push_back({4, i * 0x111});
		message.push_back(((i * 7) % 16) * 0x111);
	}
	sink.add("flat", encode(flat, message, 64));
}
