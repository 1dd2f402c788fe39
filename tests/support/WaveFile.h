// RIFF WAVE files built byte by byte, and MP3 files encoded from them, for the tests that feed the audio readers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport
{

inline void putLE(std::string& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

/** A chunk: four-character id, 32-bit little-endian length (given, or the body's), body. */
inline std::string chunk(const std::string& id, const std::string& body, int64_t length = -1)
{
	std::string out = id;
	putLE(out, static_cast<uint32_t>(length < 0 ? body.size() : length), 4);
	return out + body;
}

/** The 16-byte body of a "fmt " chunk. */
inline std::string fmtBody(int tag, int channels, int rate, int bits)
{
	std::string out;
	const int blockAlign = channels * bits / 8;
	putLE(out, tag, 2);
	putLE(out, channels, 2);
	putLE(out, rate, 4);
	putLE(out, rate * blockAlign, 4);
	putLE(out, blockAlign, 2);
	putLE(out, bits, 2);
	return out;
}

/** "RIFF", a length, "WAVE" and the chunks. */
inline std::string riffWave(const std::string& chunks)
{
	std::string out = "RIFF";
	putLE(out, static_cast<uint32_t>(4 + chunks.size()), 4);
	return out + "WAVE" + chunks;
}

/** A plain PCM WAVE file of the given data bytes. */
inline std::string pcmWave(int channels, int rate, int bits, const std::string& data)
{
	return riffWave(chunk("fmt ", fmtBody(1, channels, rate, bits)) + chunk("data", data));
}

/** Signed 16-bit little-endian samples as bytes. */
inline std::string pcm16(const std::vector<int>& samples)
{
	std::string out;
	for (int s : samples)
		putLE(out, static_cast<uint16_t>(static_cast<int16_t>(s)), 2);
	return out;
}

/** Encodes a WAVE file to MP3 with Debian's lame encoder; extra holds its options. */
inline bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, const std::string& extra = "")
{
	const std::string command = "lame --quiet " + extra + " '" + wavPath + "' '" + mp3Path + "'";
	return system(command.c_str()) == 0;
}

} // testsupport
