// The software mixer: starting channels under track limits, the channel lists, and the 16- and 8-bit mixing arithmetic.
#include "audio/AudioMixer.h"

#include "io/IOException.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using audio::AudioClip;
using audio::AudioClipCursor;
using audio::AudioFormat;
using audio::AudioMixer;
using namespace audiotest;

namespace
{

const AudioFormat MONO16 = {1, 16, 44100};
const AudioFormat STEREO16 = {2, 16, 44100};
const AudioFormat MONO8 = {1, 8, 8000};

// Encodes the samples with pcm16 into a 16-bit, 44100 Hz memory clip; with `channels` at 2,
// consecutive samples are taken as left and right pairs.
lang::Ptr<AudioClip> clip16(const std::vector<int>& samples, int channels = 1)
{
	const std::string data = pcm16(samples);
	return new AudioClip(nullptr, data.data(), static_cast<int>(data.size()), AudioFormat{channels, 16, 44100});
}

// Each int becomes one raw byte of an 8-bit mono clip; in mix8 output 128 is silence.
lang::Ptr<AudioClip> clip8(const std::vector<int>& bytes)
{
	std::string data;
	for (int b : bytes)
		data.push_back(static_cast<char>(b));
	return new AudioClip(nullptr, data.data(), static_cast<int>(data.size()), MONO8);
}

/** One 16-bit pass of samples output samples. */
std::vector<int> mix16(AudioMixer& mixer, int samples, const AudioFormat& format = MONO16)
{
	// Two bytes per sample; on a stereo format `samples` counts values over both sides, so 2048
	// values are 1024 frames.
	std::vector<char> out(samples * 2);
	mixer.mix16(format, out.data(), samples * 2);
	return samples16(out.data(), samples * 2);
}

std::vector<int> mix8(AudioMixer& mixer, int bytes)
{
	std::vector<unsigned char> out(bytes);
	mixer.mix8(MONO8, out.data(), bytes);
	return std::vector<int>(out.begin(), out.end());
}

class AudioMixerTest : public ::testing::Test
{
protected:
	AudioMixer mixer;
	// 100 samples of 1000, enough that a channel of this clip stays playing through short passes;
	// SetUp activates the mixer because an inactive one refuses every play.
	lang::Ptr<AudioClip> clip = clip16(std::vector<int>(100, 1000));

	void SetUp() override { mixer.activate(); }
};

TEST_F(AudioMixerTest, PlayGivesCountingIdsOnlyWhileActive)
{
	AudioMixer inactive;
	EXPECT_EQ(inactive.play(clip, 1.0f, false, 0), -1);
	EXPECT_EQ(inactive.countPlaying(0), 0);

	// Ids count up from 0 whatever the track; a refused play takes no id, so the play after
	// reactivation gets 3.
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 0), 0);
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 3), 1);
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 7), 2);
	mixer.deactivate();
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 0), -1);
	// Deactivation keeps what plays.
	EXPECT_TRUE(mixer.isPlaying(1));
	mixer.activate();
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 0), 3);
}

TEST_F(AudioMixerTest, ChannelLimitsCountChannelsNotYetMixed)
{
	lang::Ptr<AudioClip> other = clip16({1, 2, 3});
	// Track 1 may hold 3 channels; the count covers both the channel already mixed and the two
	// only just started.
	mixer.setTrackChannelLimit(1, 3);
	mixer.play(other, 1.0f, false, 1);
	mix16(mixer, 1);  // that channel is now in the playing list; the next two stay new
	mixer.play(clip, 1.0f, false, 1);
	mixer.play(clip, 1.0f, false, 1);
	EXPECT_EQ(mixer.countPlaying(1), 3);
	// A fourth play on track 1 is refused with -1 and leaves the count at 3.
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 1), -1);
	EXPECT_EQ(mixer.countPlaying(1), 3);
	EXPECT_GE(mixer.play(clip, 1.0f, false, 2), 0);  // other tracks are not limited

	// Stopping `other` frees one place, so one more play fits and the next is refused again.
	mixer.stop(other);
	EXPECT_EQ(mixer.countPlaying(1), 2);
	EXPECT_GE(mixer.play(clip, 1.0f, false, 1), 0);
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 1), -1);

	// Stopping a clip stops its channels in both lists.
	mixer.stop(clip);
	EXPECT_EQ(mixer.countPlaying(1), 0);
	EXPECT_EQ(mixer.countPlaying(2), 0);
	EXPECT_FALSE(mixer.isPlaying(clip));
}

TEST_F(AudioMixerTest, LimitZeroRefusesAndNoLimitNeverDoes)
{
	// A limit of 0 refuses every play; track 5 has no limit set and takes 100; -1 then lifts track
	// 4's limit.
	mixer.setTrackChannelLimit(4, 0);
	EXPECT_EQ(mixer.play(clip, 1.0f, false, 4), -1);
	for (int i = 0; i < 100; ++i)
		ASSERT_GE(mixer.play(clip, 1.0f, false, 5), 0);
	EXPECT_EQ(mixer.countPlaying(5), 100);
	mixer.setTrackChannelLimit(4, -1);
	EXPECT_GE(mixer.play(clip, 1.0f, false, 4), 0);
}

TEST_F(AudioMixerTest, TrackIndexOutOfBoundsThrowsFromEveryTrackOperation)
{
	// Valid tracks are 0 to 7; 8 and -1 must make each of the five operations throw with the index
	// and the range in the message.
	for (int track : {8, -1})
	{
		const std::string expected = "Track " + std::to_string(track) + " out of bounds! Range [0-7]";
		const std::function<void()> operations[] = {
			[&] { mixer.countPlaying(track); },
			[&] { mixer.play(clip, 1.0f, false, track); },
			[&] { mixer.getTrackVolume(track); },
			[&] { mixer.setTrackVolume(0.5f, track); },
			[&] { mixer.setTrackChannelLimit(track, 2); },
		};
		for (const auto& operation : operations)
		{
			try
			{
				operation();
				ADD_FAILURE() << track;
			}
			catch (const lang::Exception& e)
			{
				EXPECT_EQ(messageOf(e), expected);
			}
		}
	}
	EXPECT_EQ(mixer.countPlaying(0), 0);  // the refused play changed nothing
}

TEST_F(AudioMixerTest, TrackVolumeIsClampedToZeroToOne)
{
	// Values outside 0..1 are clamped, NaN is stored as 0 and infinity as 1.
	const struct
	{
		float set;
		float stored;
	} cases[] = {
		{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f},
		{std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
	};
	for (const auto& c : cases)
	{
		mixer.setTrackVolume(c.set, 2);
		EXPECT_EQ(mixer.getTrackVolume(2), c.stored) << c.set;
	}
	// A track whose volume is never set keeps 1.0.
	EXPECT_EQ(mixer.getTrackVolume(0), 1.0f);
}

TEST_F(AudioMixerTest, FullVolumeReproducesTheClipAndHalfVolumeRoundsDown)
{
	const std::vector<int> samples = {-3, 3, 32767, -32768, 0, 1, -1, 12345};
	lang::Ptr<AudioClip> source = clip16(samples);
	mixer.play(source, 1.0f, false, 0);
	// At full volume each sample, including both 16-bit extremes, comes out unchanged.
	EXPECT_EQ(mix16(mixer, 8), samples);

	AudioMixer half;
	half.activate();
	half.play(source, 0.5f, false, 0);
	// (s × 2048) >> 12 halves toward minus infinity: -3 gives -2, 3 gives 1.
	EXPECT_EQ(mix16(half, 8), (std::vector<int>{-2, 1, 16383, -16384, 0, 0, -1, 6172}));

	// The track volume multiplies in: 0.5 × 0.5 is a quarter.
	AudioMixer quarter;
	quarter.activate();
	// Channel and track volume together give a quarter: 12345 / 4 is 3086.25, floored to 3086, and
	// -3 / 4 is -0.75, floored to -1.
	quarter.setTrackVolume(0.5f, 6);
	quarter.play(source, 0.5f, false, 6);
	EXPECT_EQ(mix16(quarter, 8), (std::vector<int>{-1, 0, 8191, -8192, 0, 0, -1, 3086}));
}

TEST_F(AudioMixerTest, SumsSaturateInsteadOfWrapping)
{
	lang::Ptr<AudioClip> high = clip16({30000, -30000, 100});
	mixer.play(high, 1.0f, false, 0);
	mixer.play(high, 1.0f, false, 1);
	// 30000 + 30000 saturates to 32767 and the negative sum to -32768; the fourth sample lies past
	// both 3-sample clips and is silent.
	EXPECT_EQ(mix16(mixer, 4), (std::vector<int>{32767, -32768, 200, 0}));
}

TEST_F(AudioMixerTest, ExtremeAndNaNVolumesAreSafe)
{
	lang::Ptr<AudioClip> source = clip16({1, -1, 0, 20000});
	const int loud = mixer.play(source, 1e30f, false, 0);
	const int nan = mixer.play(source, std::numeric_limits<float>::quiet_NaN(), false, 1);
	// The huge gain is capped (no overflow), the NaN one reads as silence.
	const std::vector<int> out = mix16(mixer, 4);
	// A one-unit sample comes out as 15 and -16, a finite result rather than an overflowed one,
	// and the NaN channel adds nothing.
	EXPECT_EQ(out[0], 15);
	EXPECT_EQ(out[1], -16);
	EXPECT_EQ(out[2], 0);
	EXPECT_EQ(out[3], 32767);
	// Both channels still moved through their clip and end together.
	mix16(mixer, 4);
	EXPECT_FALSE(mixer.isPlaying(loud));
	EXPECT_FALSE(mixer.isPlaying(nan));
}

TEST_F(AudioMixerTest, MonoClipOnStereoOutputFeedsBothSides)
{
	std::vector<int> ramp;
	for (int i = 0; i < 3000; ++i)
		ramp.push_back(i);
	mixer.play(clip16(ramp), 1.0f, false, 0);
	// 4096 bytes of stereo output take 2048 bytes (1024 samples) of the mono clip.
	const std::vector<int> first = mix16(mixer, 2048, STEREO16);
	for (int i = 0; i < 1024; ++i)
	{
		ASSERT_EQ(first[2 * i], i);
		ASSERT_EQ(first[2 * i + 1], i);
	}
	const std::vector<int> second = mix16(mixer, 2048, STEREO16);
	// The second pass resumes at sample 1024 on both sides.
	EXPECT_EQ(second[0], 1024);
	EXPECT_EQ(second[1], 1024);

	// A stereo clip on the stereo output is taken as it is.
	AudioMixer stereo;
	stereo.activate();
	stereo.play(clip16({5, -5, 7, -7}, 2), 1.0f, false, 0);
	// The third frame lies past the two-frame clip and is zero.
	EXPECT_EQ(mix16(stereo, 6, STEREO16), (std::vector<int>{5, -5, 7, -7, 0, 0}));
}

TEST_F(AudioMixerTest, EightBitPass)
{
	// With nothing playing every byte is 128, the 8-bit midpoint.
	EXPECT_EQ(mix8(mixer, 5), std::vector<int>(5, 128));

	lang::Ptr<AudioClip> source = clip8({0, 255, 128, 100, 200});
	mixer.play(source, 1.0f, false, 0);
	// At full volume the bytes come out unchanged; the sixth lies past the clip and is 128.
	EXPECT_EQ(mix8(mixer, 6), (std::vector<int>{0, 255, 128, 100, 200, 128}));

	AudioMixer half;
	half.activate();
	half.play(source, 0.5f, false, 0);
	// Half volume halves each byte's distance from 128 and floors it: 255 is 127 above, halved to
	// 63, giving 191; 100 is 28 below, giving 114.
	EXPECT_EQ(mix8(half, 5), (std::vector<int>{64, 191, 128, 114, 164}));

	AudioMixer both;
	both.activate();
	both.play(source, 1.0f, false, 0);
	both.play(source, 1.0f, false, 0);
	// Two channels add their distances from 128 and clamp: 100 is 28 below twice, giving 72; 0
	// would go to -128 and stays 0; 200 and 255 clamp at 255.
	EXPECT_EQ(mix8(both, 5), (std::vector<int>{0, 255, 128, 72, 255}));
}

TEST_F(AudioMixerTest, SilentChannelStillReachesTheEndAndIsDropped)
{
	lang::Ptr<AudioClip> source = clip16({100, 200, 300});
	const int id = mixer.play(source, 0.0f, false, 0);
	EXPECT_EQ(mix16(mixer, 4), std::vector<int>(4, 0));
	// All 3 samples have been read yet the channel still counts as playing; it ends on the
	// following pass.
	EXPECT_TRUE(mixer.isPlaying(id));
	mix16(mixer, 4);  // the end: marked stopped
	EXPECT_FALSE(mixer.isPlaying(id));
	EXPECT_FALSE(mixer.isPlaying(source));
	// Dropped at the next update: the mixer holds no reference to the clip any more.
	const int before = source->references();
	mixer.update();
	EXPECT_EQ(source->references(), before - 1);
}

TEST_F(AudioMixerTest, LoopingChannelPlaysOnUntilStopped)
{
	lang::Ptr<AudioClip> source = clip16({1, 2, 3});
	const int id = mixer.play(source, 1.0f, true, 0);
	// A 3-sample loop wraps twice in 7 samples, and the next pass continues from sample 2.
	EXPECT_EQ(mix16(mixer, 7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
	EXPECT_EQ(mix16(mixer, 4), (std::vector<int>{2, 3, 1, 2}));
	EXPECT_TRUE(mixer.isPlaying(id));
	// stopAll ends even a looping channel, and the next pass is silent.
	mixer.stopAll();
	EXPECT_FALSE(mixer.isPlaying(id));
	EXPECT_EQ(mix16(mixer, 2), std::vector<int>(2, 0));
}

TEST_F(AudioMixerTest, StoppedBeforeItsFirstPassIsNeverHeard)
{
	lang::Ptr<AudioClip> source = clip16({500, 500});
	const int id = mixer.play(source, 1.0f, false, 0);
	EXPECT_TRUE(mixer.isPlaying(source));
	// Stopped before any pass: the id no longer plays and nothing of it is heard.
	mixer.stop(source);
	EXPECT_FALSE(mixer.isPlaying(id));
	EXPECT_EQ(mix16(mixer, 2), std::vector<int>(2, 0));
}

TEST_F(AudioMixerTest, ChannelVolumeReachesNewAndPlayingChannels)
{
	lang::Ptr<AudioClip> source = clip16(std::vector<int>(10, 1000), 1);
	// `playing` has been mixed once and `fresh` not yet; both volume changes take effect, giving
	// 1000 × 0.25 + 1000 × 0.5 = 750.
	const int playing = mixer.play(source, 1.0f, true, 0);
	mix16(mixer, 1);
	const int fresh = mixer.play(source, 1.0f, true, 1);
	mixer.setChannelVolume(playing, 0.25f);
	mixer.setChannelVolume(fresh, 0.5f);
	mixer.setChannelVolume(999, 0.0f);  // no such channel: nothing happens
	EXPECT_EQ(mix16(mixer, 2), std::vector<int>(2, 250 + 500));
}

/** A clip whose reads fail like a file that went away. */
class BrokenClip : public AudioClip
{
public:
	// Four valid bytes of one 16-bit sample pair; only read is overridden, and it always throws.
	BrokenClip() : AudioClip(nullptr, "\1\0\1\0", 4, AudioFormat{1, 16, 44100}) {}

	int read(void*, int, AudioClipCursor&) override
	{
		throw io::IOException(lang::Format("Failed to read {1} bytes from {0}", "broken.wav", 4));
	}
};

TEST_F(AudioMixerTest, ReadErrorStopsThatChannelOnly)
{
	lang::Ptr<AudioClip> broken = new BrokenClip;
	lang::Ptr<AudioClip> good = clip16({7, 7, 7, 7});
	const int bad = mixer.play(broken, 1.0f, true, 0);
	const int fine = mixer.play(good, 1.0f, false, 0);
	// The exception ends only the broken channel; the good 4-sample clip fills the pass and still
	// plays.
	EXPECT_EQ(mix16(mixer, 4), std::vector<int>(4, 7));
	EXPECT_FALSE(mixer.isPlaying(bad));
	EXPECT_TRUE(mixer.isPlaying(fine));

	AudioMixer eight;
	eight.activate();
	const int bad8 = eight.play(broken, 1.0f, false, 0);
	// The 8-bit pass handles the failure the same way and outputs silence.
	EXPECT_EQ(mix8(eight, 3), std::vector<int>(3, 128));
	EXPECT_FALSE(eight.isPlaying(bad8));
}

} // namespace
