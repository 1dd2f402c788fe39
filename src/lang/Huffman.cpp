// Canonical Huffman code: table reading, code assignment, tree building and bit-by-bit decoding.
#include "lang/Huffman.h"

#include "io/IOException.h"
#include "lang/throwError.h"

#include <algorithm>

namespace lang
{

namespace
{

const int ENTRY_BYTES = 3;      // code length (1) and symbol count (2)
const int SYMBOL_BYTES = 2;
const int BIT_COUNT_BYTES = 4;
const int MIN_NODE_POOL = 2;    // the root and one leaf
const uint32_t BIT_COUNT_UNUSED = 0x80000000u; // a bit count with this bit set decodes nothing
const int KEY_LENGTH_SHIFT = 16;

int readU16(const uint8_t* p)
{
	return p[0] | (p[1] << 8);
}

uint32_t readU32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

[[noreturn]] void throwCorrupt(const char* pattern)
{
	throwError(io::IOException(Format(pattern)));
}

[[noreturn]] void throwCorrupt(const char* pattern, int arg)
{
	throwError(io::IOException(Format(pattern, arg)));
}

// Twice the smallest power of two that holds total leaves: room for the leaves, the root and the
// inner nodes of any code whose lengths fit together.
int nodePoolSize(int64_t total)
{
	if (total <= 1)
		return MIN_NODE_POOL;
	int64_t power = 1;
	while (power < total)
		power <<= 1;
	return int(2 * power);
}

// The lowest length bits of code in reverse order.
uint32_t reverseBits(uint32_t code, int length)
{
	uint32_t reversed = 0;
	for (int i = 0; i < length; ++i)
		reversed |= ((code >> i) & 1u) << (length - 1 - i);
	return reversed;
}

bool byKey(const Huffman::Node* a, const Huffman::Node* b)
{
	return a->m_key < b->m_key;
}

} // namespace

Huffman::Huffman() : m_root(nullptr)
{
}

Huffman::~Huffman()
{
}

int Huffman::buildTree(const uint8_t* data, int size)
{
	// The pool's nodes point at each other; drop all of them before anything else can fail.
	m_root = nullptr;
	m_leaves.resize(0);
	m_lengthCounts.resize(0);
	m_nodes.resize(0);

	if (size < 1)
		throwCorrupt("Huffman table missing");
	const int entryCount = data[0];
	int pos = 1;
	if (size - pos < entryCount * ENTRY_BYTES)
		throwCorrupt("Huffman table of {0} entries runs past the end of the data", entryCount);

	int64_t total = 0;
	for (int i = 0; i < entryCount; ++i, pos += ENTRY_BYTES)
	{
		const int length = data[pos];
		const int count = readU16(data + pos + 1);
		if (m_lengthCounts.size() <= length)
			m_lengthCounts.resize(length + 1, 0);
		m_lengthCounts[length] = count;
		total += count;
	}

	// A later entry for a length overrides an earlier one, so the symbols follow the final counts.
	int symbolCount = 0;
	for (int length = 0; length < m_lengthCounts.size(); ++length)
	{
		if (m_lengthCounts[length] > 0 && length > MAX_CODE_LENGTH)
			throwCorrupt("Huffman code of {0} bits is too long", length);
		symbolCount += m_lengthCounts[length];
	}
	if ((size - pos) / SYMBOL_BYTES < symbolCount)
		throwCorrupt("Huffman table of {0} symbols runs past the end of the data", symbolCount);

	// A length named again replaces its count, so the running total can claim millions of symbols the
	// data never holds; the pool is sized by the symbols really read, checked against the input above.
	m_nodes.resize(nodePoolSize(std::min(total, int64_t(symbolCount))));
	m_leaves.resize(symbolCount, nullptr);
	int leaf = 0;
	for (int length = 0; length < m_lengthCounts.size(); ++length)
	{
		for (int i = 0; i < m_lengthCounts[length]; ++i, ++leaf, pos += SYMBOL_BYTES)
		{
			Node& node = m_nodes[leaf];
			node.m_symbol = readU16(data + pos);
			node.m_length = length;
			m_leaves[leaf] = &node;
		}
	}

	assignCodes();
	linkTree(symbolCount);
	return pos;
}

void Huffman::assignCodes()
{
	for (int i = 0; i < m_leaves.size(); ++i)
		m_leaves[i]->m_key = (m_leaves[i]->m_length << KEY_LENGTH_SHIFT) + m_leaves[i]->m_symbol;
	std::sort(m_leaves.m_a, m_leaves.m_a + m_leaves.size(), byKey);

	// Canonical codes: consecutive within a length; the first code of a longer length follows the
	// last shorter code shifted left by the difference in length.
	uint32_t code = ~0u;
	for (int i = 0; i < m_leaves.size(); ++i)
	{
		Node* node = m_leaves[i];
		++code;
		if (i > 0)
		{
			const int grow = node->m_length - m_leaves[i - 1]->m_length;
			if (grow >= MAX_CODE_LENGTH)
				code = 0;
			else if (grow > 0)
				code <<= grow;
		}
		node->m_code = static_cast<int>(reverseBits(code, node->m_length));
	}

	for (int length = 0; length < m_lengthCounts.size(); ++length)
		m_lengthCounts[length] = 0;
	for (int i = 0; i < m_leaves.size(); ++i)
		++m_lengthCounts[m_leaves[i]->m_length];
}

void Huffman::linkTree(int firstFreeNode)
{
	int next = firstFreeNode;
	const int poolSize = m_nodes.size();
	// The pool always has room for the root: it holds at least twice the leaves, and two nodes.
	m_root = &m_nodes[next++];
	m_root->m_symbol = -1;

	for (int i = 0; i < m_leaves.size(); ++i)
	{
		Node* leaf = m_leaves[i];
		if (leaf->m_length == 0)
		{
			// A code of no bits: the single symbol is coded as the bit 0 and nothing else is placed.
			m_root->m_left = leaf;
			leaf->m_length = 1;
			return;
		}

		const uint32_t code = static_cast<uint32_t>(leaf->m_code);
		const int last = leaf->m_length - 1;
		Node* node = m_root;
		for (int bit = 0; bit < last; ++bit)
		{
			Node*& child = ((code >> bit) & 1u) ? node->m_right : node->m_left;
			if (!child)
			{
				if (next >= poolSize)
					throwCorrupt("Huffman code needs more than {0} tree nodes", poolSize);
				child = &m_nodes[next++];
				child->m_symbol = -1;
			}
			node = child;
		}
		Node*& slot = ((code >> last) & 1u) ? node->m_right : node->m_left;
		// A code already taken (the table holds more codes than fit) leaves this leaf out.
		if (!slot)
			slot = leaf;
	}
}

void Huffman::decode(const uint8_t* data, int size, int16_t* out, int outCapacity)
{
	int pos = buildTree(data, size);
	if (size - pos < BIT_COUNT_BYTES)
		throwCorrupt("Huffman bit count missing after a table of {0} bytes", pos);
	const uint32_t bitCount = readU32(data + pos);
	pos += BIT_COUNT_BYTES;
	if (bitCount == 0 || (bitCount & BIT_COUNT_UNUSED))
		return;

	const uint32_t byteCount = (bitCount + 7) / 8;
	if (uint32_t(size - pos) < byteCount)
		throwCorrupt("Huffman code bits run past the end of the data");

	const uint8_t* bits = data + pos;
	const Node* const root = m_root;
	const Node* node = root;
	int written = 0;
	for (uint32_t k = 0; k < bitCount; ++k)
	{
		node = ((bits[k >> 3] >> (k & 7)) & 1) ? node->m_right : node->m_left;
		if (!node)
			throwCorrupt("Huffman code bits lead to no symbol at bit {0}", int(k));
		if (node->m_symbol != -1)
		{
			if (written >= outCapacity)
				throwCorrupt("Huffman data holds more than {0} symbols", outCapacity);
			out[written++] = static_cast<int16_t>(static_cast<uint16_t>(node->m_symbol));
			node = root;
		}
	}
}

} // lang
