// Seeds of the sound targets: WAVE files of several layouts, and MP3s encoded from them by lame.
#include "seeds/SeedMaker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{

using fuzz::Bytes;
using fuzz::putU16LE;
using fuzz::putU32LE;

// Appends exactly four bytes of the id and no terminator, so every id given must have at least
// four characters.
void putId(Bytes& out, const char* id)
{
	out.insert(out.end(), id, id + 4);
}

/** A sine tone as PCM samples of 8 or 16 bits. */
Bytes tone(int channels, int rate, int bits, int frames)
{
	Bytes pcm;
	for (int i = 0; i < frames; ++i)
	{
		// A 440 Hz sine: at a rate of 22050 one cycle spans about 50 frames.
		const double v = std::sin(i * 2.0 * 3.14159265 * 440.0 / rate);
		for (int c = 0; c < channels; ++c)
		{
			// 8-bit samples are unsigned around 128 and so range from 28 to 228; 16-bit ones are
			// signed, stored as their low 16 bits, from -20000 to 20000.
			if (bits == 8)
				pcm.push_back(uint8_t(128 + int(v * 100)));
			else
				putU16LE(pcm, int(v * 20000) & 0xFFFF);
		}
	}
	return pcm;
}

Bytes wave(int channels, int rate, int bits, int frames, bool extraChunk, int fmtBytes)
{
	const Bytes pcm = tone(channels, rate, bits, frames);
	Bytes fmt;
	putU16LE(fmt, 1);
	putU16LE(fmt, channels);
	putU32LE(fmt, uint32_t(rate));
	// Byte rate and then block align: stereo 8-bit at 11025 gives 22050 bytes a second and 2 bytes
	// a frame.
	putU32LE(fmt, uint32_t(rate * channels * bits / 8));
	putU16LE(fmt, channels * bits / 8);
	putU16LE(fmt, bits);
	// 16 bytes is the plain PCM layout; 17 or 18 append zero bytes, and 17 leaves the chunk odd,
	// so the pad byte below is written.
	fmt.resize(size_t(fmtBytes), 0);

	Bytes body;
	putId(body, "WAVE");
	// A LIST chunk holding only its INFO type comes before fmt, so a reader must skip a chunk it
	// does not use.
	if (extraChunk)
	{
		putId(body, "LIST");
		putU32LE(body, 4);
		putId(body, "INFO");
	}
	putId(body, "fmt ");
	putU32LE(body, uint32_t(fmt.size()));
	body.insert(body.end(), fmt.begin(), fmt.end());
	if (fmt.size() % 2 == 1)
		body.push_back(0); // the pad byte of an odd chunk
	putId(body, "data");
	putU32LE(body, uint32_t(pcm.size()));
	body.insert(body.end(), pcm.begin(), pcm.end());

	Bytes out;
	putId(out, "RIFF");
	// The RIFF size counts every byte after this field, the "WAVE" id included.
	putU32LE(out, uint32_t(body.size()));
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

/** Encodes a WAVE with lame; an empty result when the tool is missing or fails. */
Bytes mp3(const Bytes& wav, const std::string& options)
{
	char dir[] = "/tmp/engine-fuzz-seeds-XXXXXX";
	if (!mkdtemp(dir))
		return Bytes();
	const std::string folder = dir;
	std::ofstream(folder + "/in.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
		std::streamsize(wav.size()));
	const std::string command = "cd '" + folder + "' && lame --quiet " + options + " in.wav out.mp3 >/dev/null 2>&1";
	Bytes out;
	// Only a zero exit of lame keeps the output; otherwise the result stays empty.
	if (system(command.c_str()) == 0)
	{
		std::ifstream in(folder + "/out.mp3", std::ios::binary);
		out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	else
		fprintf(stderr, "fuzz_seeds: lame %s failed\n", options.c_str());
	system(("rm -rf '" + folder + "'").c_str());
	return out;
}

} // namespace

FUZZ_SEEDS(wave_fuzz)
{
	sink.add("mono16", wave(1, 22050, 16, 300, false, 16));
	sink.add("stereo8", wave(2, 11025, 8, 200, true, 16));
	sink.add("extended", wave(2, 44100, 16, 100, false, 18));
	sink.add("odd-fmt", wave(1, 8000, 16, 100, true, 17));
}

FUZZ_SEEDS(mp3_fuzz)
{
	const Bytes mono = wave(1, 22050, 16, 4000, false, 16);
	const Bytes stereo = wave(2, 44100, 16, 3000, false, 16);
	const std::pair<const char*, Bytes> seeds[] = {
		{"cbr", mp3(mono, "-b 32")},
		{"vbr", mp3(stereo, "-V 9")},
		{"untagged", mp3(stereo, "-b 64 -t")},
		{"tagged", mp3(mono, "-b 8 --resample 8 --tt Tune --ta Us --add-id3v2")},
	};
	// Encodings that failed are left out, so the corpus may hold fewer than four MP3 seeds.
	for (const auto& seed : seeds)
		if (!seed.second.empty())
			sink.add(seed.first, seed.second);
}
