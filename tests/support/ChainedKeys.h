// Table keys chosen against the interpreter's hashes, so that they share one chain: as hostile data would.
#pragma once

#include "lua/LuaSourceText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace testsupport
{

/** The number mix of the engine's Lua (third_party/patches/lua-key-hashes.patch), applied to a float's bits. */
inline uint32_t mixNumberBits(uint32_t h)
{
	h ^= h >> 16;
	h *= 0x85ebca6bu;
	h ^= h >> 13;
	h *= 0xc2b2ae35u;
	h ^= h >> 16;
	return h;
}

/** The odd a's inverse modulo 2^32, by Newton's iteration (each step doubles the bits that are right). */
inline uint32_t inverseModulo32(uint32_t a)
{
	uint32_t x = a;
	for (int i = 0; i < 5; ++i)
		x *= 2u - a * x;
	return x;
}

/** The bits that mixNumberBits turns into h: each of its steps undone, last first. */
inline uint32_t unmixNumberBits(uint32_t h)
{
	h ^= h >> 16;
	h *= inverseModulo32(0xc2b2ae35u);
	h ^= (h >> 13) ^ (h >> 26);
	h *= inverseModulo32(0x85ebca6bu);
	h ^= h >> 16;
	return h;
}

/** The node count of a table's hash part that holds count keys: the least power of two not below it. */
inline uint32_t nodesFor(int count)
{
	uint32_t nodes = 1;
	while (nodes < static_cast<uint32_t>(count))
		nodes *= 2;
	return nodes;
}

/**
 * count distinct floats that share one chain of a table of count number
 * keys: Lua takes a number's mixed bits modulo the node count less one
 * (made odd), so each key's mix is one remainder plus a multiple of that.
 * None is an integer (which could move to the array part), zero, infinite
 * or NaN.
 */
inline std::vector<float> chainedNumberKeys(int count)
{
	const uint32_t modulus = (nodesFor(count) - 1) | 1;
	std::vector<float> keys;
	for (uint32_t multiple = 1; static_cast<int>(keys.size()) < count; ++multiple)
	{
		const uint32_t bits = unmixNumberBits(multiple * modulus + 1);
		float key = 0;
		std::memcpy(&key, &bits, sizeof key);
		if (std::isfinite(key) && key != std::floor(key))
			keys.push_back(key);
	}
	return keys;
}

/** One step of Lua's string hash, which takes a string's bytes from its last to its first. */
inline uint32_t stringHashStep(uint32_t h, unsigned char c)
{
	return h ^ ((h << 5) + (h >> 2) + c);
}

/**
 * 2^stages distinct strings with one whole hash, so that they share a chain
 * of the string table and of every table. Each string is stages blocks of
 * BLOCK bytes; at each stage two blocks take the hash from one state to the
 * same next state (found among a few hundred thousand candidates, as
 * collisions of 32 bits are), and every choice of one block per stage is a
 * string of the set.
 */
inline std::vector<std::string> chainedStringKeys(int stages)
{
	const int BLOCK = 4;
	const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	const int letters = static_cast<int>(sizeof ALPHABET - 1);
	const size_t length = static_cast<size_t>(stages * BLOCK);
	// The hash starts at the length and takes the last block first.
	uint32_t state = static_cast<uint32_t>(length);
	std::vector<std::string> pairs; // two blocks a stage, the last block's stage first
	for (int stage = 0; stage < stages; ++stage)
	{
		std::unordered_map<uint32_t, std::string> seen;
		for (int n = 0;; ++n)
		{
			std::string block;
			for (int i = 0, rest = n; i < BLOCK; ++i, rest /= letters)
				block += ALPHABET[rest % letters];
			uint32_t h = state;
			for (int i = BLOCK - 1; i >= 0; --i)
				h = stringHashStep(h, static_cast<unsigned char>(block[i]));
			const auto found = seen.emplace(h, block);
			if (!found.second)
			{
				pairs.push_back(found.first->second);
				pairs.push_back(block);
				state = h;
				break;
			}
		}
	}
	std::vector<std::string> keys;
	for (uint32_t choice = 0; choice < (1u << stages); ++choice)
	{
		std::string key;
		for (int stage = stages - 1; stage >= 0; --stage)
			key += pairs[2 * stage + ((choice >> stage) & 1)];
		keys.push_back(key);
	}
	return keys;
}

/** key as Lua text: the shortest that reads back as the same float. */
inline std::string numberKeyText(float key)
{
	char text[lua::NUMBER_TEXT_SIZE];
	lua::formatNumber(key, text);
	return text;
}

/**
 * The text of a save that sets n to a table of the keys, each true, as
 * hostile data would. Before them, as many other number keys set to nil:
 * they leave nothing to copy, but give the loader's table room for the keys
 * to spread, so that only the copy, which builds its table up from nothing,
 * meets their chain.
 */
inline std::string spacedChainedNumbersSave(const std::vector<float>& keys)
{
	std::string text = "n = {";
	for (size_t i = 0; i < keys.size(); ++i)
		text += "[" + std::to_string(i) + ".5] = nil,";
	for (const float key : keys)
		text += "[" + numberKeyText(key) + "] = true,";
	return text + "}\n";
}

/** The text of a save that sets n to a table of the keys (letters and digits), each true. */
inline std::string chainedStringsSave(const std::vector<std::string>& keys)
{
	std::string text = "n = {";
	for (const std::string& key : keys)
		text += "[\"" + key + "\"] = true,";
	return text + "}\n";
}

} // namespace testsupport
