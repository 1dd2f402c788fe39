// Small RIFF WAVE files for the audio tests of the resources.
#pragma once

#include "support/WaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gametest
{

/**
 * 16-bit mono PCM of the given frames of a quiet square wave; the data chunk
 * claims claimedBytes (0: exactly the bytes written).
 */
inline std::vector<uint8_t> monoWave(int rate, int frames, uint32_t claimedBytes = 0)
{
	std::vector<int> samples;
	for (int i = 0; i < frames; ++i)
		samples.push_back((i / 20) % 2 ? 0x0400 : -0x0400);
	const std::string data = testsupport::pcm16(samples);
	const std::string file = testsupport::riffWave(testsupport::chunk("fmt ", testsupport::fmtBody(1, 1, rate, 16)) +
		testsupport::chunk("data", data, claimedBytes ? int64_t(claimedBytes) : -1));
	return std::vector<uint8_t>(file.begin(), file.end());
}

} // gametest
