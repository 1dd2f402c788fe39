// Hash functors for the keys of lang::Hashtable.
#pragma once

#include "lang/String.h"

#include <cstdint>

namespace lang
{

/** Hash code of a key: a 32-bit signed value; the table masks off the top bit. */
template <class K>
struct Hash;

/**
 * h = 31 * h + byte over the bytes taken as signed values, starting at 0.
 * The arithmetic is unsigned so the wrap modulo 2^32 is defined. Four bytes
 * are folded in per step with the powers of 31, which gives the same value
 * with a shorter chain of dependent multiplications.
 */
template <>
struct Hash<String>
{
	static constexpr uint32_t P1 = 31u;
	static constexpr uint32_t P2 = P1 * P1;
	static constexpr uint32_t P3 = P2 * P1;
	static constexpr uint32_t P4 = P3 * P1;

	static uint32_t byteValue(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }

	int operator()(const String& key) const
	{
		const char* bytes = key.c_str();
		const int size = key.length();
		uint32_t h = 0;
		int i = 0;
		for (; i + 4 <= size; i += 4)
		{
			h = P4 * h + P3 * byteValue(bytes[i]) + P2 * byteValue(bytes[i + 1]) + P1 * byteValue(bytes[i + 2]) +
				byteValue(bytes[i + 3]);
		}
		for (; i < size; ++i)
			h = P1 * h + byteValue(bytes[i]);
		return static_cast<int>(h);
	}
};

/** An integer key is its own hash code. */
template <>
struct Hash<unsigned int>
{
	int operator()(unsigned int key) const { return static_cast<int>(key); }
};

template <>
struct Hash<unsigned short>
{
	int operator()(unsigned short key) const { return key; }
};

template <>
struct Hash<int>
{
	int operator()(int key) const { return key; }
};

} // lang
