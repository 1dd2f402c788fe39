// MP3 reads at any offset, after reads elsewhere in the same file, against a straight decode from the start.
#include "audio/AudioReader.h"

#include "io/FileFormat.h"
#include "io/FileInputStream.h"

#include "AudioTestSupport.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using audio::AudioReader;
using namespace audiotest;

namespace
{

/** Two tones and a slow sweep, different on each channel: a decode from a wrong place cannot match it. */
std::vector<int> music(int frames, int rate, int channels)
{
	std::vector<int> out;
	for (int i = 0; i < frames; ++i)
	{
		const double t = double(i) / rate;
		for (int c = 0; c < channels; ++c)
		{
			const double sweep = std::sin(2 * M_PI * (200 + 300 * t) * t * (c + 1));
			const double v = 6000 * std::sin(2 * M_PI * (330 + 110 * c) * t) + 5000 * sweep +
				3000 * std::sin(2 * M_PI * 1234 * t);
			out.push_back(int(std::lround(v)));
		}
	}
	return out;
}

std::string decodeAll(AudioReader& reader)
{
	std::string out;
	char buf[4096];
	for (;;)
	{
		const int got = reader.read(buf, int(out.size()), int(sizeof(buf)));
		if (got <= 0)
			return out;
		out.append(buf, size_t(got));
	}
}

/** The largest difference between the 16-bit samples of two equally long byte strings. */
int largestStep(const std::string& a, const std::string& b)
{
	const std::vector<int> x = samples16(a.data(), int(a.size()));
	const std::vector<int> y = samples16(b.data(), int(b.size()));
	int largest = 0;
	for (size_t i = 0; i < x.size() && i < y.size(); ++i)
		largest = std::max(largest, std::abs(x[i] - y[i]));
	return largest;
}

// Two channels playing one clip, or a clip restarted while it plays, read one decoder at offsets
// far apart. Tagged (with the encoder's delay and padding) and untagged files, constant and
// variable bit rates, mono and stereo, 11.025 to 44.1 kHz: every read matches the straight decode.
TEST(AudioReaderMp3SeekTest, ReadsAtAnyOffsetMatchAStraightDecode)
{
	REQUIRE_TOOL("lame");
	const struct
	{
		const char* name;
		int channels;
		int rate;
		const char* options;
	} encodings[] = {
		{"tagged CBR stereo 44.1 kHz", 2, 44100, "-b 128 --resample 44.1"},
		{"untagged CBR stereo 44.1 kHz", 2, 44100, "-b 128 -t --resample 44.1"},
		{"tagged VBR stereo 32 kHz", 2, 32000, "-V 4 --resample 32"},
		{"untagged VBR stereo 22.05 kHz", 2, 22050, "-V 6 -t --resample 22.05"},
		{"tagged VBR mono 22.05 kHz", 1, 22050, "-V 5 -m m --resample 22.05"},
		{"untagged VBR mono 11.025 kHz", 1, 11025, "-V 9 -m m -t --resample 11.025"},
		{"untagged CBR mono 11.025 kHz", 1, 11025, "-b 16 -m m -t --resample 11.025"},
	};
	ScratchDir folder{"mp3seek"};
	const std::string wavPath = folder.file("in.wav");
	const std::string mp3Path = folder.file("out.mp3");
	for (const auto& e : encodings)
	{
		SCOPED_TRACE(e.name);
		writeFile(wavPath, pcmWave(e.channels, e.rate, 16, pcm16(music(e.rate * 3 / 2, e.rate, e.channels))));
		ASSERT_TRUE(encodeMp3(wavPath, mp3Path, e.options));

		io::FileInputStream straightIn(mp3Path.c_str());
		AudioReader straight(&straightIn, io::FILEFORMAT_MP3);
		ASSERT_EQ(straight.getChannels(), e.channels);
		ASSERT_EQ(straight.getSamplesPerSecond(), e.rate);
		const std::string whole = decodeAll(straight);
		const int frameBytes = 2 * e.channels;
		const int mp3Frame = (e.rate >= 32000 ? 1152 : 576) * frameBytes;
		const int size = int(whole.size());
		ASSERT_GT(size, 20 * mp3Frame);

		io::FileInputStream seekingIn(mp3Path.c_str());
		AudioReader seeking(&seekingIn, io::FILEFORMAT_MP3);
		const int middle = size / 2 / frameBytes * frameBytes;
		std::vector<int> offsets = {middle, 0, frameBytes, mp3Frame - frameBytes, mp3Frame + 2 * frameBytes, middle,
			3 * mp3Frame + 40 * frameBytes, size - 300 * frameBytes, 0, 10 * mp3Frame, 5 * frameBytes, middle};
		// Low bit rates lean on data many frames back: only reads spread over the whole file meet the
		// frames where a seek that rebuilds too little of the decoder's state goes wrong.
		uint32_t seed = 12345;
		for (int i = 0; i < 60; ++i)
		{
			seed = seed * 1664525u + 1013904223u;
			offsets.push_back(int((seed >> 8) % uint32_t(size / frameBytes)) * frameBytes);
		}
		for (int offset : offsets)
		{
			char buf[2048];
			const int want = std::min(int(sizeof(buf)), size - offset);
			ASSERT_EQ(seeking.read(buf, offset, int(sizeof(buf))), want) << offset;
			EXPECT_LE(largestStep(std::string(buf, size_t(want)), whole.substr(size_t(offset), size_t(want))), 1)
				<< "read at " << offset;
		}
	}
}

} // namespace
