// Decoder of 16-bit symbols coded with a canonical Huffman code whose length table leads the data.
#pragma once

#include "lang/Array.h"

#include <cstdint>

namespace lang
{

/**
 * Decodes data laid out as: an entry count N (1 byte); N entries of a code
 * length (1 byte) and a symbol count (16-bit); the symbols of every length in
 * increasing order of length (16-bit each); the number of code bits B (32-bit);
 * the code bits, least significant bit of each byte first. Integers are
 * little-endian. The code is the canonical code of the lengths (shorter codes
 * first, smaller symbols first within a length).
 *
 * Malformed data (a table or bits past the end of the input, a code longer
 * than MAX_CODE_LENGTH, a tree that outgrows its node pool, bits that lead
 * nowhere, more symbols than the output holds) raises io::IOException; nothing
 * is ever read or written outside the given buffers. One decoder serves any
 * number of streams in turn; it is not copyable because its tree points into
 * its own node pool.
 */
class Huffman
{
public:
	/** The longest code the decoder walks; longer ones do not fit its 32-bit codes. */
	static const int MAX_CODE_LENGTH = 32;

	/** One tree node; every node lives in the decoder's pool. */
	struct Node
	{
		Node* m_left;  // child for bit 0
		Node* m_right; // child for bit 1
		int m_symbol;  // decoded value of a leaf, -1 for an inner node
		int m_code;    // a leaf's code with its bits reversed: bit 0 is read first
		int m_length;  // code length in bits
		int m_key;     // sort key: length * 65536 + symbol

		Node() : m_left(nullptr), m_right(nullptr), m_symbol(-1), m_code(-1), m_length(0), m_key(0) {}
	};

	Huffman();
	~Huffman();

	Huffman(const Huffman&) = delete;
	Huffman& operator=(const Huffman&) = delete;

	/**
	 * Reads the length table and the symbols from the first size bytes at data
	 * and builds the code tree, discarding any previous one. Returns the number
	 * of bytes read (1 + 3N + 2S).
	 */
	int buildTree(const uint8_t* data, int size);

	/**
	 * Builds the tree from the front of the size bytes at data and decodes the
	 * code bits that follow into out, one 16-bit value per symbol, writing at
	 * most outCapacity values. A bit count of 0 or with its top bit set decodes
	 * nothing; bits at the end that complete no code produce nothing.
	 */
	void decode(const uint8_t* data, int size, int16_t* out, int outCapacity);

	/** Nodes in the pool of the last build. */
	int getNodePoolSize() const { return m_nodes.size(); }

private:
	Array<Node*> m_leaves;       // one per symbol, sorted by code length, then symbol
	Node* m_root;                // null before the first build
	Array<int> m_lengthCounts;   // indexed by code length
	Array<Node> m_nodes;         // leaves in reading order, then the root, then inner nodes

	void assignCodes();
	void linkTree(int firstFreeNode);
};

} // lang
