// Small RIFF WAVE files for the audio tests of the resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gametest
{

inline void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

/**
 * 16-bit mono PCM of the given frames of a quiet square wave; the data chunk
 * claims claimedBytes (0: exactly the bytes written).
 */
inline std::vector<uint8_t> monoWave(int rate, int frames, uint32_t claimedBytes = 0)
{
	const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
	std::vector<uint8_t> out;
	const char* riff = "RIFF";
	out.insert(out.end(), riff, riff + 4);
	putLE(out, 36 + dataBytes, 4);
	const char* wave = "WAVEfmt ";
	out.insert(out.end(), wave, wave + 8);
	putLE(out, 16, 4);
	putLE(out, 1, 2);        // PCM
	putLE(out, 1, 2);        // mono
	putLE(out, rate, 4);
	putLE(out, rate * 2, 4); // bytes per second
	putLE(out, 2, 2);        // block align
	putLE(out, 16, 2);
	const char* data = "data";
	out.insert(out.end(), data, data + 4);
	putLE(out, claimedBytes ? claimedBytes : dataBytes, 4);
	for (int i = 0; i < frames; ++i)
		putLE(out, (i / 20) % 2 ? 0x0400 : 0xfc00, 2);
	return out;
}

} // gametest
