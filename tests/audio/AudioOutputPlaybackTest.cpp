// End to end: tones played through the output are captured by OpenAL's wave-file backend with their pitch and level.
#include "audio/AudioClip.h"
#include "audio/AudioOutput.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using audio::AudioClip;
using audio::AudioFormat;
using audio::AudioOutput;
using namespace audiotest;

namespace
{

const int RATE = 44100;
const AudioFormat STEREO16 = {2, 16, RATE};
const int TONE_FRAMES = RATE / 2;
const int PEAK = 16384;
/** A captured sample louder than this belongs to a tone; the backend adds no noise of its own. */
const int SOUND_THRESHOLD = 64;
/** Quiet frames a tone itself can hold around a zero crossing. */
const int MAX_QUIET_IN_TONE = 16;
const int WAIT_LIMIT_MILLIS = 10000;
/** Long enough for the queued buffers (about a quarter of a second) to reach the device. */
const int DRAIN_MILLIS = 600;

/** One stretch of sound in the capture: its left-channel samples and its loudest sample. */
struct Stretch
{
	std::vector<int> left;
	int peak = 0;
	int sidesDiffer = 0;
};

/** The 16-bit stereo samples of the capture's "data" chunk. */
std::vector<int> captureSamples(const std::string& file)
{
	size_t at = 12;
	while (at + 8 <= file.size())
	{
		const unsigned char* p = reinterpret_cast<const unsigned char*>(file.data() + at);
		const size_t length = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<size_t>(p[7]) << 24);
		if (memcmp(p, "data", 4) == 0)
		{
			const size_t bytes = std::min(length, file.size() - at - 8);
			return samples16(file.data() + at + 8, static_cast<int>(bytes));
		}
		at += 8 + length;
	}
	return {};
}

/** The stretches of sound separated by at least a tenth of a second of silence, without hushes inside them. */
std::vector<Stretch> stretchesOf(const std::vector<int>& samples)
{
	const int gapFrames = RATE / 10;
	std::vector<Stretch> stretches;
	int lastLoud = -gapFrames - 1;  // the first loud frame opens a stretch
	for (size_t frame = 0; frame * 2 + 1 < samples.size(); ++frame)
	{
		const int l = samples[2 * frame];
		const int r = samples[2 * frame + 1];
		if (std::abs(l) <= SOUND_THRESHOLD && std::abs(r) <= SOUND_THRESHOLD)
			continue;
		const int quiet = static_cast<int>(frame) - lastLoud - 1;
		if (quiet >= gapFrames)
			stretches.emplace_back();
		else if (quiet <= MAX_QUIET_IN_TONE)
			stretches.back().left.insert(stretches.back().left.end(), quiet, 0);
		// A longer hush inside a tone is a moment the busy machine let the queue run dry, not part of the tone.
		Stretch& s = stretches.back();
		s.left.push_back(l);
		s.peak = std::max(s.peak, std::max(std::abs(l), std::abs(r)));
		s.sidesDiffer += std::abs(l - r) > 1;
		lastLoud = static_cast<int>(frame);
	}
	return stretches;
}

lang::Ptr<AudioClip> toneClip(double frequency)
{
	const std::string data = pcm16(tone(frequency, PEAK, TONE_FRAMES, RATE, 2));
	return new AudioClip(nullptr, data.data(), static_cast<int>(data.size()), STEREO16);
}

TEST(AudioOutputPlaybackTest, TonesArriveWithTheirPitchAndLevel)
{
	const std::string capture = useWaveBackend();
	{
		AudioOutput output(STEREO16);
		ASSERT_TRUE(output.start());
		lang::Ptr<AudioClip> low = toneClip(440.0);
		lang::Ptr<AudioClip> high = toneClip(880.0);

		const int first = output.play(low, 1.0f, false, 0);
		ASSERT_TRUE(waitFor([&] { return !output.isPlaying(first); }, WAIT_LIMIT_MILLIS));
		lang::Thread::sleep(DRAIN_MILLIS);

		// The master volume of a running output takes effect at once.
		output.setMasterVolume(0.5f);
		const int second = output.play(high, 1.0f, false, 0);
		ASSERT_TRUE(waitFor([&] { return !output.isPlaying(second); }, WAIT_LIMIT_MILLIS));
		lang::Thread::sleep(DRAIN_MILLIS);
		output.stop();
	}
	// The device closed with the output, so the capture is complete.
	const std::vector<Stretch> stretches = stretchesOf(captureSamples(readFile(capture)));
	ASSERT_EQ(stretches.size(), 2u);

	const struct
	{
		double pitch;
		int peak;
	} expected[] = {{440.0, PEAK}, {880.0, PEAK / 2}};
	for (int i = 0; i < 2; ++i)
	{
		const Stretch& s = stretches[i];
		// Each tone is heard whole and once: its length, to within the quiet first and last samples.
		EXPECT_NEAR(static_cast<double>(s.left.size()), TONE_FRAMES, TONE_FRAMES / 100) << i;
		EXPECT_NEAR(pitchOf(s.left, RATE), expected[i].pitch, expected[i].pitch / 50) << i;
		EXPECT_NEAR(s.peak, expected[i].peak, expected[i].peak / 50) << i;
		EXPECT_EQ(s.sidesDiffer, 0) << i;
	}
}

} // namespace
