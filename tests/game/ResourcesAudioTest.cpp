// The resources' audio: the output's lifetime, clips by name, decoding into memory and replacing a clip.
#include "GameTestSupport.h"
#include "RecordingContext.h"
#include "WaveFile.h"
#include "support/Tools.h"

#include "audio/AudioClipCursor.h"
#include "game/Resources.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using gametest::ScratchFolder;

namespace
{

// Drives the audio side of game::Resources against a scratch folder holding a four-second mono
// WAVE. It covers creating and replacing the output, loading clips under a name either decoded
// into memory or streamed, and playing, stopping and replacing those clips. Every test that loads
// or plays a clip creates an output first. readWhole drains a clip through one cursor, so a
// streamed decode and an in-memory decode of the same file can be compared byte for byte.
const audio::AudioFormat STEREO16 = {2, 16, 44100};

class ResourcesAudioTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
	game::Resources resources{&context};

	void SetUp() override
	{
		// The overwrite flag of 0 keeps any driver already chosen in the environment. Otherwise
		// OpenAL Soft uses its null backend, so no sound device is needed. This must happen before
		// createAudioOutput opens a device.
		setenv("ALSOFT_DRIVERS", "null", 0);
		// Later file names such as "long.wav" resolve inside the scratch folder.
		resources.setPath(folder.path().c_str());
		// 22050 frames per second for 4 seconds. The data-size test expects 2 bytes per frame, so
		// the clip holds 22050 * 4 * 2 = 176400 bytes.
		folder.writeBytes("long.wav", gametest::monoWave(22050, 22050 * 4));
	}
};

// The WAVE reader cuts a data chunk that claims more than the file holds, so the clip has what is there.
TEST_F(ResourcesAudioTest, ClipDecodedIntoMemoryHasTheReadersDataSizeAndFormat)
{
	resources.createAudioOutput(STEREO16);
	// The third argument makes the data chunk claim more than the 100 frames written. The clip
	// gets only the 100 frames, which at 2 bytes each is the 200 expected below.
	folder.writeBytes("short.wav", gametest::monoWave(22050, 100, 1000));
	audio::AudioClip* clip = resources.createAudio("short.wav", "short", false);
	EXPECT_EQ(200, clip->getDataSize());
	EXPECT_EQ(1, clip->getChannels());
	EXPECT_EQ(22050, clip->getSamplesPerSecond());

	// A streamed clip still reports the full decoded size, although it is never read here.
	audio::AudioClip* streamed = resources.createAudio("long.wav", "long", true);
	EXPECT_EQ(22050 * 4 * 2, streamed->getDataSize());
}

/** All PCM bytes of a clip, read through one cursor in reads much larger than the decoder's blocks. */
std::vector<char> readWhole(audio::AudioClip* clip)
{
	// 64 KiB per read is far above the 4096-byte decoder blocks, so a single read spans many
	// blocks.
	const int chunkBytes = 1 << 16;
	std::vector<char> pcm;
	// One cursor for the whole loop, so each read continues where the previous one stopped.
	audio::AudioClipCursor cursor;
	for (;;)
	{
		const size_t had = pcm.size();
		// Grow the buffer by a full chunk, then shrink it to what read returned. A zero or
		// negative return adds nothing and ends the loop.
		pcm.resize(had + chunkBytes);
		const int got = clip->read(pcm.data() + had, chunkBytes, cursor);
		pcm.resize(had + (got > 0 ? got : 0));
		if (got <= 0)
			return pcm;
	}
}

// An MP3 does not tell its decoded size, so the whole sound is decoded block by block into one buffer.
TEST_F(ResourcesAudioTest, Mp3DecodedIntoMemoryHoldsTheWholeSound)
{
	// The test needs the lame encoder to produce the MP3 from the WAVE written below.
	REQUIRE_TOOL("lame");
	const int frames = 44100;
	const std::string wav = folder.writeBytes("tone.wav", gametest::monoWave(44100, frames));
	const std::string mp3 = folder.file("tone.mp3");
	// "-b 128" asks lame for a constant 128 kbit/s.
	ASSERT_TRUE(testsupport::encodeMp3(wav, mp3, "-b 128"));

	resources.createAudioOutput(STEREO16);
	audio::AudioClip* decoded = resources.createAudio("tone.mp3", "tone", false);
	EXPECT_EQ(1, decoded->getChannels());
	EXPECT_EQ(16, decoded->getBitsPerSample());
	EXPECT_EQ(44100, decoded->getSamplesPerSecond());
	// At least, not exactly: MP3 encoding may add padding frames. The floor is 44100 frames * 2
	// bytes = 88200 bytes.
	EXPECT_LE(frames * 2, decoded->getDataSize()) << "every frame of the tone, past many 4096-byte blocks";
	// An even size means whole 16-bit mono samples.
	EXPECT_EQ(0, decoded->getDataSize() % 2);

	// The same file streamed decodes to the very same bytes.
	audio::AudioClip* streamed = resources.createAudio("tone.mp3", "streamed", true);
	// Drain the streamed clip and the in-memory clip the same way before comparing them.
	const std::vector<char> whole = readWhole(streamed);
	const std::vector<char> inMemory = readWhole(decoded);
	EXPECT_EQ(static_cast<size_t>(decoded->getDataSize()), inMemory.size());
	EXPECT_EQ(whole.size(), inMemory.size());
	EXPECT_TRUE(whole == inMemory);
	// Compare against a buffer of zeros of the same length.
	EXPECT_NE(std::vector<char>(inMemory.size(), 0), inMemory) << "the tone is not silence";
}

TEST_F(ResourcesAudioTest, ReplacingAClipStopsItsChannelsButAFailedReplacementChangesNothing)
{
	resources.createAudioOutput(STEREO16);
	resources.startAudioOutput();
	resources.createAudio("long.wav", "music", true);
	// The returned channel is checked to be non-negative before it is used.
	const int first = resources.playAudio("music", 1.f, true, 0);
	ASSERT_LE(0, first);

	// The failed load under an existing name throws, and the first channel keeps playing. The old
	// clip is therefore still in place.
	EXPECT_THROW(resources.createAudio("missing.wav", "music", true), io::IOException);
	EXPECT_TRUE(resources.isChannelPlaying(first));

	// A successful replacement stops every channel that played the old clip.
	resources.createAudio("long.wav", "music", false);
	EXPECT_FALSE(resources.isChannelPlaying(first));
	const int second = resources.playAudio("music", 1.f, true, 0);
	EXPECT_NE(first, second);
	EXPECT_TRUE(resources.isAudioPlaying("music"));
	// Stopping a name that has no clip changes nothing.
	resources.stopAudio("unknown");
	EXPECT_TRUE(resources.isAudioPlaying("music"));
}

TEST_F(ResourcesAudioTest, NewOutputReplacesTheOldOneAndVolumesAreTheOutputsOwn)
{
	// This volume is set while no output exists yet.
	resources.setMasterVolume(0.5f);
	audio::AudioOutput* first = resources.createAudioOutput(STEREO16);
	EXPECT_NE(0.5f, resources.getMasterVolume()) << "a volume set before the output is lost";
	resources.setMasterVolume(0.25f);
	EXPECT_FLOAT_EQ(0.25f, resources.getMasterVolume());
	// The new output becomes the current one and comes with its own volume, so the 0.25 is gone.
	audio::AudioOutput* second = resources.createAudioOutput(STEREO16);
	EXPECT_EQ(second, resources.getAudioOutput());
	EXPECT_NE(0.25f, resources.getMasterVolume());
	(void)first;

	// A three-channel format is rejected.
	EXPECT_THROW(resources.createAudioOutput({3, 16, 44100}), lang::Exception);
	// Even after the rejection no output remains: the old one was torn down before the new one was
	// tried.
	EXPECT_EQ(nullptr, resources.getAudioOutput()) << "the old output went first";
	// With no output at all, asking about a channel gives false rather than throwing.
	EXPECT_FALSE(resources.isChannelPlaying(0));
}

TEST_F(ResourcesAudioTest, InputIsCreatedStartedAndStopped)
{
	// No input exists until createAudioInput is called.
	EXPECT_EQ(nullptr, resources.getAudioInput());
	resources.createAudioInput({1, 16, 22050});
	ASSERT_NE(nullptr, resources.getAudioInput());
	// Under the null driver, starting the input reports success.
	EXPECT_TRUE(resources.startAudioInput());
	resources.stopAudioInput();
}

} // namespace
