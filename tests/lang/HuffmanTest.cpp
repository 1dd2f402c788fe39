// Canonical Huffman decoding: worked examples, pool sizes, and malformed data stopping cleanly.
#include "lang/Huffman.h"

#include "io/IOException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using lang::Huffman;

namespace
{

const int16_t UNTOUCHED = 0x5A5A;

// Builds coded data: length entries, the symbols in stream order, then the bit count and bits.
class Stream
{
public:
	// One length entry with its symbols in the order they are stored.
	Stream& entry(int length, std::initializer_list<int> symbols)
	{
		m_entries.push_back({length, int(symbols.size())});
		m_symbols.insert(m_symbols.end(), symbols.begin(), symbols.end());
		return *this;
	}

	// A length entry whose count does not match the symbols stored (overrides, malformed tables).
	Stream& rawEntry(int length, int count)
	{
		m_entries.push_back({length, count});
		return *this;
	}

	Stream& symbols(std::initializer_list<int> symbols)
	{
		m_symbols.insert(m_symbols.end(), symbols.begin(), symbols.end());
		return *this;
	}

	// Bits in reading order, written as a text of '0' and '1'.
	Stream& bits(const char* text)
	{
		for (const char* c = text; *c; ++c)
			if (*c == '0' || *c == '1')
				m_bits.push_back(*c == '1');
		return *this;
	}

	std::vector<uint8_t> table() const
	{
		std::vector<uint8_t> out;
		out.push_back(uint8_t(m_entries.size()));
		for (const auto& e : m_entries)
		{
			out.push_back(uint8_t(e.first));
			putU16(out, e.second);
		}
		for (int s : m_symbols)
			putU16(out, s);
		return out;
	}

	std::vector<uint8_t> build() const { return build(uint32_t(m_bits.size())); }

	// The same data with a bit count of one's own choosing.
	std::vector<uint8_t> build(uint32_t bitCount) const
	{
		std::vector<uint8_t> out = table();
		for (int i = 0; i < 4; ++i)
			out.push_back(uint8_t(bitCount >> (8 * i)));
		std::vector<uint8_t> packed((m_bits.size() + 7) / 8, 0);
		for (size_t k = 0; k < m_bits.size(); ++k)
			if (m_bits[k])
				packed[k / 8] |= uint8_t(1 << (k % 8));
		out.insert(out.end(), packed.begin(), packed.end());
		return out;
	}

private:
	std::vector<std::pair<int, int>> m_entries;
	std::vector<int> m_symbols;
	std::vector<bool> m_bits;

	static void putU16(std::vector<uint8_t>& out, int v)
	{
		out.push_back(uint8_t(v));
		out.push_back(uint8_t(v >> 8));
	}
};

// Decodes into an output of exactly capacity slots (so a stray write is caught) and returns it.
std::vector<int16_t> decode(Huffman& h, const std::vector<uint8_t>& data, int capacity)
{
	std::vector<int16_t> out(size_t(capacity), UNTOUCHED);
	h.decode(data.data(), int(data.size()), out.data(), capacity);
	return out;
}

std::vector<int16_t> values(std::initializer_list<int> v, int capacity)
{
	std::vector<int16_t> out(size_t(capacity), UNTOUCHED);
	int i = 0;
	for (int x : v)
		out[size_t(i++)] = int16_t(x);
	return out;
}

} // namespace

TEST(HuffmanTest, WorkedExamples)
{
	struct Case
	{
		const char* name;
		Stream stream;
		std::vector<int16_t> expected;
	};
	const Case cases[] = {
		// Leaves sort to 3 (code 0) and 7 (code 1).
		{"two symbols of length 1", Stream().entry(1, {7, 3}).bits("0110"), values({3, 7, 7, 3}, 4)},
		// Codes 5 = 0, 2 = 10, 9 = 11.
		{"lengths 1 and 2", Stream().entry(1, {5}).entry(2, {9, 2}).bits("0 10 11"), values({5, 2, 9}, 3)},
		{"symbol order within a length", Stream().entry(1, {5}).entry(2, {2, 9}).bits("0 10 11"),
		 values({5, 2, 9}, 3)},
		// Lengths 1 and 3 only: codes 0, 100, 101.
		{"skipped length", Stream().entry(1, {4}).entry(3, {8, 6}).bits("101 0 100 0"),
		 values({8, 4, 6, 4}, 4)},
		// The smallest symbol of length 0 is the only code, the bit 0.
		{"length 0", Stream().entry(0, {9, 4}).bits("000"), values({4, 4, 4}, 3)},
		{"trailing partial code", Stream().entry(1, {5}).entry(2, {9, 2}).bits("0 1"), values({5}, 2)},
		{"full 16-bit symbols", Stream().entry(1, {0xFFFF, 0x8000}).bits("01"),
		 values({int16_t(0x8000), int16_t(0xFFFF)}, 2)},
		// Entries need not come in order of length; the symbols do.
		{"entries out of order", Stream().rawEntry(2, 2).rawEntry(1, 1).symbols({5, 9, 2}).bits("11 0"),
		 values({9, 5}, 2)},
		// The later count of a length named twice decides.
		{"length named twice", Stream().rawEntry(1, 5).rawEntry(1, 2).symbols({7, 3}).bits("10"),
		 values({7, 3}, 2)},
	};
	for (const Case& c : cases)
	{
		Huffman h;
		EXPECT_EQ(c.expected, decode(h, c.stream.build(), int(c.expected.size()))) << c.name;
	}
}

TEST(HuffmanTest, BuildTreeReturnsBytesRead)
{
	Huffman h;
	const std::vector<uint8_t> one = Stream().entry(1, {7, 3}).table();
	EXPECT_EQ(8, h.buildTree(one.data(), int(one.size())));
	const std::vector<uint8_t> two = Stream().entry(1, {5}).entry(2, {9, 2}).table();
	EXPECT_EQ(1 + 6 + 6, h.buildTree(two.data(), int(two.size())));
}

TEST(HuffmanTest, NodePoolIsTwiceThePowerOfTwoAtLeastTheSymbolTotal)
{
	const int expected[] = {2, 2, 4, 8, 8, 16, 16, 16, 16, 32};
	for (int total = 0; total <= 9; ++total)
	{
		// Symbols of length 0 need no inner nodes, so any total builds.
		Stream s;
		s.rawEntry(0, total);
		for (int i = 0; i < total; ++i)
			s.symbols({i});
		Huffman h;
		const std::vector<uint8_t> data = s.table();
		h.buildTree(data.data(), int(data.size()));
		EXPECT_EQ(expected[total], h.getNodePoolSize()) << total;
	}
}

TEST(HuffmanTest, NothingDecodedForZeroOrTopBitCount)
{
	const Stream s = Stream().entry(1, {5, 6}).bits("0101");
	for (uint32_t bitCount : {0u, 0x80000000u, 0xFFFFFFFFu})
	{
		Huffman h;
		EXPECT_EQ(values({}, 2), decode(h, s.build(bitCount), 2)) << bitCount;
	}
}

TEST(HuffmanTest, LongestCodeOf32Bits)
{
	// Lengths 1 to 31 once and 32 twice fill the code space exactly; the last code is 32 ones.
	Stream s;
	for (int length = 1; length <= 31; ++length)
		s.entry(length, {length});
	s.entry(32, {100, 200});
	std::string bits;
	bits.append(31, '1').append("0");   // the first code of length 32: symbol 100
	bits.append(32, '1');               // the last: symbol 200
	bits.append("0").append("10");      // symbols 1 and 2
	Huffman h;
	EXPECT_EQ(values({100, 200, 1, 2}, 4), decode(h, s.bits(bits.c_str()).build(), 4));
}

TEST(HuffmanTest, MalformedDataRaisesIOException)
{
	struct Case
	{
		const char* name;
		std::vector<uint8_t> data;
		int capacity;
	};
	const std::vector<uint8_t> valid = Stream().entry(1, {5}).entry(2, {9, 2}).bits("0 10 11").build();
	std::vector<uint8_t> bitsCut = valid;
	bitsCut.pop_back();
	const std::vector<uint8_t> table = Stream().entry(1, {5}).entry(2, {9, 2}).table();
	const std::vector<uint8_t> entriesCut(table.begin(), table.begin() + 4);
	const std::vector<uint8_t> symbolsCut(table.begin(), table.end() - 1);

	const Case cases[] = {
		{"empty input", {}, 4},
		{"entries past the end", entriesCut, 4},
		{"symbols past the end", symbolsCut, 4},
		{"bit count missing", table, 4},
		{"bits past the end", bitsCut, 4},
		{"more symbols than the output holds", valid, 2},
		{"no output at all", valid, 0},
		// Only the code 0 exists; the bit 1 leads nowhere.
		{"missing child", Stream().entry(1, {5}).bits("0 1").build(), 4},
		{"empty table with bits", Stream().bits("0").build(), 4},
		{"length 0 then bit 1", Stream().entry(0, {9}).bits("01").build(), 4},
		{"code longer than 32 bits", Stream().entry(1, {1}).entry(33, {2}).bits("0").build(), 4},
		// Codes 0 and 100 need two inner nodes; a pool of four holds only one beside the leaves and root.
		{"tree outgrows its pool", Stream().entry(1, {1}).entry(3, {2}).bits("0").build(), 4},
	};
	for (const Case& c : cases)
	{
		Huffman h;
		std::vector<int16_t> out(size_t(c.capacity) + 1, UNTOUCHED);
		EXPECT_THROW(h.decode(c.data.data(), int(c.data.size()), out.data(), c.capacity), io::IOException)
			<< c.name;
		EXPECT_EQ(UNTOUCHED, out[size_t(c.capacity)]) << c.name;
	}
}

TEST(HuffmanTest, LongLengthWithoutSymbolsIsAccepted)
{
	Huffman h;
	EXPECT_EQ(values({5, 5}, 2), decode(h, Stream().rawEntry(200, 0).entry(1, {5}).bits("00").build(), 2));
}

TEST(HuffmanTest, DecoderStaysUsableAfterMalformedData)
{
	Huffman h;
	const std::vector<uint8_t> bad = Stream().entry(1, {5}).bits("1").build();
	int16_t out[4];
	EXPECT_THROW(h.decode(bad.data(), int(bad.size()), out, 4), io::IOException);
	EXPECT_EQ(values({3, 7}, 2), decode(h, Stream().entry(1, {7, 3}).bits("01").build(), 2));
	// A smaller table after a larger one: nothing of the old tree survives.
	EXPECT_EQ(values({5, 2, 9}, 3), decode(h, Stream().entry(1, {5}).entry(2, {9, 2}).bits("01011").build(), 3));
	EXPECT_THROW(h.decode(bad.data(), int(bad.size()), out, 4), io::IOException);
}
