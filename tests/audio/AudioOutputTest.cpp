// The audio output over OpenAL: buffer sizes, start and stop, volumes, the audio session, and several outputs at once.
#include "audio/AudioOutput.h"
#include "audio/AudioOutputImpl.h"
#include "audio/AudioSessionStandIn.h"

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using audio::AudioClip;
using audio::AudioFormat;
using audio::AudioOutput;
using audio::AudioOutputImpl;
using audio::AudioSession;
using namespace audiotest;

namespace
{

const AudioFormat STEREO16 = {2, 16, 44100};
const int WAIT_LIMIT_MILLIS = 10000;

/** The bytes of the given length of 16-bit stereo frames whose samples tell their frame: frame / 8. */
std::string positionData(int frames)
{
	std::vector<int> samples;
	for (int i = 0; i < frames; ++i)
	{
		samples.push_back(i / 8);
		samples.push_back(i / 8);
	}
	return pcm16(samples);
}

/** A clip of positionData that tells, on any thread, how far the mixer has read it: the channel seen to move. */
class WatchedClip : public AudioClip
{
public:
	explicit WatchedClip(const std::string& data) :
		AudioClip(nullptr, data.data(), static_cast<int>(data.size()), STEREO16)
	{
	}

	int read(void* dst, int bytes, audio::AudioClipCursor& cursor) override
	{
		const int count = AudioClip::read(dst, bytes, cursor);
		m_readTo = cursor.m_position;
		return count;
	}

	int readTo() const { return m_readTo; }

private:
	std::atomic<int> m_readTo{0};
};

lang::Ptr<WatchedClip> positionClip(int frames)
{
	return new WatchedClip(positionData(frames));
}

class AudioOutputTest : public ::testing::Test
{
protected:
	void SetUp() override { useWaveBackend(); }
};

TEST(AudioOutputFormatTest, BufferSizesAndOpenALFormats)
{
	const struct
	{
		AudioFormat format;
		int bufferBytes;
		ALenum alFormat;
	} cases[] = {
		{{2, 16, 44100}, 8192, AL_FORMAT_STEREO16},  // 4410 bytes, 4412 in whole frames, 8192
		{{1, 16, 22050}, 2048, AL_FORMAT_MONO16},    // 1102, 2048
		{{1, 8, 8000}, 256, AL_FORMAT_MONO8},        // 200, 256
		{{2, 8, 11025}, 1024, AL_FORMAT_STEREO8},    // 551, 552, 1024
		{{2, 16, 96000}, 16384, AL_FORMAT_STEREO16}, // 9600, 16384
		{{1, 16, 12000}, 1024, AL_FORMAT_MONO16},    // 600, 1024
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(AudioOutputImpl::bufferBytesFor(c.format), c.bufferBytes) << c.format.samplesPerSecond;
		EXPECT_EQ(AudioOutputImpl::alFormatFor(c.format), c.alFormat) << c.format.samplesPerSecond;
	}
}

TEST_F(AudioOutputTest, PlaysOnlyWhileRunningAndKeepsItsMasterVolume)
{
	AudioOutput output(STEREO16);
	ASSERT_TRUE(output.getImpl()->hasDevice());
	EXPECT_EQ(output.getImpl()->getBufferBytes(), 8192);
	EXPECT_EQ(output.getMasterVolume(), -1.0f);
	lang::Ptr<AudioClip> clip = positionClip(44100);
	EXPECT_EQ(output.play(clip, 1.0f, true, 0), -1);
	EXPECT_FALSE(output.isRunning());

	EXPECT_TRUE(output.start());
	EXPECT_TRUE(output.isRunning());
	// Nothing set: the source's maximum gain.
	EXPECT_EQ(output.getMasterVolume(), 1.0f);
	EXPECT_EQ(output.play(clip, 1.0f, true, 0), 0);
	EXPECT_EQ(output.play(clip, 1.0f, true, 1), 1);
	EXPECT_EQ(output.play(clip, 1.0f, true, 1), 2);
	EXPECT_TRUE(output.isPlaying(clip));
	output.setTrackChannelLimit(1, 2);
	EXPECT_EQ(output.play(clip, 1.0f, true, 1), -1);
	output.setMasterVolume(0.25f);

	output.stop();
	EXPECT_FALSE(output.isRunning());
	EXPECT_EQ(output.play(clip, 1.0f, true, 0), -1);
	EXPECT_EQ(output.getMasterVolume(), 0.25f);
	output.stopAll();
	EXPECT_FALSE(output.isPlaying(clip));
}

TEST_F(AudioOutputTest, MasterVolumeSetBeforeTheFirstStartIsUsed)
{
	AudioOutput output(AudioFormat{1, 8, 8000});
	output.setMasterVolume(0.5f);
	output.start();
	EXPECT_EQ(output.getMasterVolume(), 0.5f);
	output.setTrackVolume(2.0f, 3);
	EXPECT_EQ(output.getTrackVolume(3), 1.0f);
	EXPECT_THROW(output.getTrackVolume(8), lang::Exception);
	// The game host sets channel limits through the output; a track beyond the eight is refused by name.
	try
	{
		output.setTrackChannelLimit(8, 3);
		ADD_FAILURE();
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ(messageOf(e), "Track 8 out of bounds! Range [0-7]");
	}
}

TEST_F(AudioOutputTest, StartingTwiceRunsOnceAndStoppingTwiceStopsOnce)
{
	const int before = AudioOutputImpl::getRunningCount();
	AudioOutput output(STEREO16);
	output.start();
	output.start();
	EXPECT_EQ(AudioOutputImpl::getRunningCount(), before + 1);
	output.stop();
	output.stop();
	EXPECT_EQ(AudioOutputImpl::getRunningCount(), before);
	// Releasing a running output stops it.
	{
		AudioOutput running(STEREO16);
		running.start();
		EXPECT_EQ(AudioOutputImpl::getRunningCount(), before + 1);
	}
	EXPECT_EQ(AudioOutputImpl::getRunningCount(), before);
}

TEST_F(AudioOutputTest, SessionStaysActiveWhileAnyOutputRuns)
{
	AudioOutput first(STEREO16);
	AudioOutput second(AudioFormat{1, 16, 22050});
	first.start();
	second.start();
	EXPECT_TRUE(AudioSession::isInitialized());
	EXPECT_EQ(AudioSession::getCategory(), AudioSession::CATEGORY_AMBIENT_SOUND);
	EXPECT_EQ(AudioSession::getCategory(), 0x616d6269u);  // 'ambi'
	EXPECT_TRUE(AudioSession::isActive());
	first.stop();
	EXPECT_TRUE(AudioSession::isActive());
	second.stop();
	EXPECT_FALSE(AudioSession::isActive());
	first.start();
	EXPECT_TRUE(AudioSession::isActive());
}

TEST_F(AudioOutputTest, SoundsAdvanceAtRealTimeAndEndEvenWhenSilent)
{
	AudioOutput output(STEREO16);
	output.start();
	lang::Ptr<AudioClip> clip = positionClip(44100 / 5);
	const int silent = output.play(clip, 0.0f, false, 0);
	const int heard = output.play(clip, 1.0f, false, 2);
	EXPECT_TRUE(waitFor([&] { return !output.isPlaying(silent) && !output.isPlaying(heard); }, WAIT_LIMIT_MILLIS));
	// The mixer dropped the channels at its next pass: the clip is ours alone again.
	EXPECT_TRUE(waitFor([&] { return clip->references() == 1; }, WAIT_LIMIT_MILLIS));
}

TEST_F(AudioOutputTest, StoppingOneOutputLeavesAnotherStreaming)
{
	lang::Ptr<AudioClip> clip = positionClip(44100 / 2);
	AudioOutput lasting(STEREO16);
	lasting.start();
	{
		AudioOutput brief(STEREO16);
		brief.start();
		const int id = lasting.play(clip, 1.0f, false, 0);
		brief.stop();
		// Its context is destroyed with it; the other output's thread keeps its own.
		brief.start();
		ASSERT_GE(id, 0);
	}
	const int id = lasting.play(clip, 1.0f, false, 1);
	// Half a second of sound ends only if the streaming thread still refills the source.
	EXPECT_TRUE(waitFor([&] { return !lasting.isPlaying(id); }, WAIT_LIMIT_MILLIS));
	EXPECT_FALSE(lasting.isPlaying(clip));
}

TEST_F(AudioOutputTest, StoppedSoundCarriesOnFromTheSamePoint)
{
	AudioOutput output(STEREO16);
	output.start();
	lang::Ptr<WatchedClip> clip = positionClip(44100 * 5);
	const int id = output.play(clip, 1.0f, false, 0);
	// The streaming thread mixes the new channel at its next refill, however long a busy machine makes it wait.
	ASSERT_TRUE(waitFor([&] { return clip->readTo() > 0; }, WAIT_LIMIT_MILLIS));
	output.stop();
	EXPECT_TRUE(output.isPlaying(id));

	// With the streaming thread gone, one more pass here shows where the channel stands.
	std::vector<char> block(8);
	output.getImpl()->getMixer().mix16(STEREO16, block.data(), 8);
	const int stoppedAt = samples16(block.data(), 8)[0];
	EXPECT_GT(stoppedAt, 0);

	output.start();
	// The start mixed its buffers itself; the streaming thread carries on from there.
	const int startedTo = clip->readTo();
	ASSERT_TRUE(waitFor([&] { return clip->readTo() > startedTo; }, WAIT_LIMIT_MILLIS));
	output.stop();
	output.getImpl()->getMixer().mix16(STEREO16, block.data(), 8);
	const int laterAt = samples16(block.data(), 8)[0];
	// Six buffers are mixed at each start alone: 6 × 2048 frames, 1536 samples of the clip.
	EXPECT_GE(laterAt, stoppedAt + 1536);
	EXPECT_TRUE(output.isPlaying(id));
}

/**
 * Plays a one-second sound through an output that has no device; exits 0 when it ended at the pace
 * it would play at. The silent queue takes the place of the device's, so the sound ends only after
 * what the queue holds ahead of it has played, and no later than a generous bound.
 */
void playWithoutDevice()
{
	ScratchDir folder{"audio"};
	const std::string config = folder.file("nodevice.conf");
	// The wave backend cannot create its file, so no device opens.
	writeFile(config, "drivers=wave\n[wave]\nfile=" + folder.path() + "/missing/folder/out.wav\n");
	setenv("ALSOFT_CONF", config.c_str(), 1);
	setenv("ALSOFT_DRIVERS", "wave", 1);

	int failure = 0;
	{
		AudioOutput output(STEREO16);
		const int frames = 44100;
		lang::Ptr<AudioClip> clip = positionClip(frames);
		// The queue's buffers (of 4-byte frames) are mixed ahead; the frames beyond them take their play time.
		const int queuedFrames = AudioOutputImpl::BUFFER_COUNT * output.getImpl()->getBufferBytes() / 4;
		const double fastest = double(frames - queuedFrames) / STEREO16.samplesPerSecond;
		const double slowest = 4.0;
		if (output.getImpl()->hasDevice())
			failure = 2;
		else if (!output.start() || output.getMasterVolume() != 1.0f)
			failure = 3;
		else
		{
			const auto started = std::chrono::steady_clock::now();
			const int id = output.play(clip, 1.0f, false, 0);
			if (id != 0)
				failure = 4;
			else if (!waitFor([&] { return !output.isPlaying(id); }, WAIT_LIMIT_MILLIS))
				failure = 5;
			const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
			fprintf(stderr, "played for %.3f s, at least %.3f\n", seconds, fastest);
			if (failure == 0 && seconds < fastest)
				failure = 6;
			else if (failure == 0 && seconds > slowest)
				failure = 7;
		}
		output.stop();
	}
	removeTree(folder.path());
	fflush(nullptr);
	_exit(failure);
}

TEST(AudioOutputFallbackTest, WithoutADeviceSoundsAdvanceAtThePaceTheyWouldPlayAndEnd)
{
	// A fresh process: OpenAL reads its configuration once per process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(playWithoutDevice(), ::testing::ExitedWithCode(0), "");
}

/**
 * Makes two outputs where no device opens, with the standard error going to a file; exits 0 when the
 * file holds the one line that says the process plays without sound, and prints what it holds else.
 */
void sayWithoutDevice()
{
	ScratchDir folder{"audio"};
	// A driver list that names no backend: no device opens.
	setenv("ALSOFT_DRIVERS", "none-such", 1);
	const std::string said = folder.file("said.txt");
	fflush(stderr);
	const int standardError = dup(STDERR_FILENO);
	FILE* file = fopen(said.c_str(), "w");
	if (standardError < 0 || !file || dup2(fileno(file), STDERR_FILENO) < 0)
		_exit(2);
	bool silent = true;
	for (int i = 0; i < 2; ++i)
	{
		AudioOutput output(STEREO16);
		silent = silent && !output.getImpl()->hasDevice() && output.start();
		output.stop();
	}
	fflush(stderr);
	dup2(standardError, STDERR_FILENO);
	fclose(file);
	const std::string text = readFile(said);
	fprintf(stderr, "said: \"%s\"\n", text.c_str());
	removeTree(folder.path());
	_exit(!silent ? 3 : text == "No sound device: playing without sound\n" ? 0 : 4);
}

TEST(AudioOutputFallbackTest, WithoutADeviceTheProcessSaysOnceThatItPlaysWithoutSound)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(sayWithoutDevice(), ::testing::ExitedWithCode(0), "");
}

} // namespace
