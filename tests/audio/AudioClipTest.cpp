// Clips over files and memory, their cursors, and the channel read that wraps or ends a sound.
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/readChannel.h"

#include "io/IOException.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

using audio::AudioClip;
using audio::AudioClipCursor;
using audio::AudioFormat;
using audio::RelaxedAtomic;
using namespace audiotest;

namespace
{

// One channel of 8-bit samples, so each byte of a clip built with this format is one sample and
// byte offsets equal sample positions.
const AudioFormat MONO8 = {1, 8, 8000};

/** count bytes that tell their own position: byte i is i modulo 251. */
std::string positionBytes(int count)
{
	// Taking each value modulo 251 keeps it within a char and makes a slice's bytes depend on
	// where the slice starts, so a read from the wrong offset shows up as a mismatch.
	std::string out;
	for (int i = 0; i < count; ++i)
		out.push_back(static_cast<char>(i % 251));
	return out;
}

TEST(AudioClipTest, MemoryClipKeepsItsOwnCopy)
{
	std::string data = positionBytes(64);
	// The clip is given a pointer into the string, and the next line overwrites the string, so the
	// later comparison with positionBytes(64) passes only if the clip copied the bytes when it was
	// built.
	lang::Ptr<AudioClip> clip = new AudioClip(nullptr, data.data(), 64, AudioFormat{2, 16, 44100});
	data.assign(64, 'x');

	// The format tag is 1 although none is passed; block align 4 is 2 channels × 16 bits / 8, and
	// 176400 is 44100 × 4.
	EXPECT_EQ(clip->getFormatTag(), 1);
	EXPECT_EQ(clip->getChannels(), 2);
	EXPECT_EQ(clip->getBitsPerSample(), 16);
	EXPECT_EQ(clip->getSamplesPerSecond(), 44100);
	EXPECT_EQ(clip->getBlockAlign(), 4);
	EXPECT_EQ(clip->getAvgBytesPerSecond(), 176400);
	EXPECT_EQ(clip->getDataSize(), 64);

	AudioClipCursor cursor;
	char buf[64];
	ASSERT_EQ(clip->read(buf, 64, cursor), 64);
	EXPECT_EQ(std::string(buf, 64), positionBytes(64));
	EXPECT_EQ(cursor.m_position, 64);
	// A read at the end returns 0 and leaves the cursor where it was.
	EXPECT_EQ(clip->read(buf, 64, cursor), 0);
	EXPECT_EQ(cursor.m_position, 64);
}

TEST(AudioClipTest, CursorsOfOneClipKeepTheirOwnPlaces)
{
	// One clip is shared by two cursors: `first` reads 0..29 and later 30..49, while `later` still
	// begins at 0 even though it reads after `first`.
	const std::string data = positionBytes(100);
	lang::Ptr<AudioClip> clip = new AudioClip(nullptr, data.data(), 100, MONO8);
	AudioClipCursor first;
	AudioClipCursor later;
	char buf[30];
	ASSERT_EQ(clip->read(buf, 30, first), 30);
	ASSERT_EQ(clip->read(buf, 10, later), 10);
	EXPECT_EQ(std::string(buf, 10), data.substr(0, 10));
	ASSERT_EQ(clip->read(buf, 20, first), 20);
	EXPECT_EQ(std::string(buf, 20), data.substr(30, 20));
	ASSERT_EQ(clip->read(buf, 5, later), 5);
	EXPECT_EQ(std::string(buf, 5), data.substr(10, 5));
}

TEST(AudioClipTest, FileClipsByNameEnding)
{
	ScratchDir folder{"audio"};
	const std::string data = positionBytes(120);
	// The three files hold the same bytes and differ only in their ending; the wav one is wrapped
	// by pcmWave as 1 channel, 11025 samples per second, 8 bits.
	writeFile(folder.file("tone.wav"), pcmWave(1, 11025, 8, data));
	writeFile(folder.file("tone.raw"), data);
	writeFile(folder.file("tone.png"), data);

	lang::Ptr<AudioClip> wav = new AudioClip(nullptr, folder.file("tone.wav").c_str());
	EXPECT_EQ(wav->getSamplesPerSecond(), 11025);
	EXPECT_EQ(wav->getDataSize(), 120);
	AudioClipCursor cursor;
	// Starting at 100 of 120 bytes, a request for 50 returns only the 20 that are left.
	cursor.m_position = 100;
	char buf[50];
	ASSERT_EQ(wav->read(buf, 50, cursor), 20);
	EXPECT_EQ(std::string(buf, 20), data.substr(100));
	// Reads that continue and reads that jump, interleaved on the one file.
	AudioClipCursor a;
	AudioClipCursor b;
	b.m_position = 50;
	// In each round `a` reads 10, reads 10 more, then is moved back by 10, so round r starts at 10
	// × r; `b` moves 5 per round from 50, so each check passes only if the read follows its own
	// cursor.
	for (int round = 0; round < 4; ++round)
	{
		ASSERT_EQ(wav->read(buf, 10, a), 10);
		EXPECT_EQ(std::string(buf, 10), data.substr(10 * round, 10));
		ASSERT_EQ(wav->read(buf, 10, a), 10);
		ASSERT_EQ(wav->read(buf, 5, b), 5);
		EXPECT_EQ(std::string(buf, 5), data.substr(50 + 5 * round, 5));
		a.m_position -= 10;
	}

	// An ending that is no known file kind opens as raw PCM with an all-zero format over the whole file.
	lang::Ptr<AudioClip> raw = new AudioClip(nullptr, folder.file("tone.raw").c_str());
	EXPECT_EQ(raw->getChannels(), 0);
	EXPECT_EQ(raw->getSamplesPerSecond(), 0);
	EXPECT_EQ(raw->getDataSize(), 120);

	try
	{
		// Construction must throw; ADD_FAILURE marks the test failed if it returns, and the
		// message carries the full path of the refused file.
		AudioClip png(nullptr, folder.file("tone.png").c_str());
		ADD_FAILURE();
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Unsupported audio file format while reading " + folder.file("tone.png"));
	}
	// A file that does not exist throws the same exception type.
	EXPECT_THROW(AudioClip(nullptr, folder.file("missing.wav").c_str()), io::IOException);
}

/** One channel's state for the channel read. */
struct ChannelState
{
	lang::Ptr<AudioClip> clip;
	AudioClipCursor cursor;
	// Set by readChannel when the channel has ended; tests read it after each call.
	RelaxedAtomic<bool> stopped{false};

	// Copies `data` into a MONO8 memory clip and places the cursor at `begin`.
	ChannelState(const std::string& data, int begin) :
		clip(new AudioClip(nullptr, data.data(), static_cast<int>(data.size()), MONO8))
	{
		cursor.m_position = begin;
	}

	std::string read(bool loop, int bytes)
	{
		std::string buf(bytes, '\0');
		const int got = audio::readChannel(*clip, cursor, loop, stopped, &buf[0], bytes);
		// The result is cut to the count returned, and a count below zero gives an empty string.
		buf.resize(got > 0 ? got : 0);
		return buf;
	}
};

TEST(AudioClipTest, LoopingChannelWrapsAsOftenAsTheRequestNeeds)
{
	const std::string data = positionBytes(1000);
	ChannelState channel(data, 0);
	// 1500 bytes from a 1000-byte clip are the whole clip and then its first 500 bytes, leaving
	// the cursor at 500.
	EXPECT_EQ(channel.read(true, 1500), data + data.substr(0, 500));
	EXPECT_EQ(channel.cursor.m_position, 500);
	EXPECT_FALSE(channel.stopped);

	// A clip shorter than the request comes round several times in one read.
	ChannelState shortClip(positionBytes(7), 3);
	// From position 3 of 7 bytes, 20 bytes are 4 + 7 + 7 + 2.
	EXPECT_EQ(shortClip.read(true, 20), positionBytes(7).substr(3) + positionBytes(7) + positionBytes(7) +
		positionBytes(7).substr(0, 2));
	EXPECT_FALSE(shortClip.stopped);
}

TEST(AudioClipTest, ChannelThatDoesNotLoopEndsAtTheFirstEmptyRead)
{
	const std::string data = positionBytes(1000);
	ChannelState channel(data, 800);
	// From 800, the first read returns the remaining 200 without stopping; only the next read,
	// which gets nothing, sets stopped.
	EXPECT_EQ(channel.read(false, 1500), data.substr(800));
	EXPECT_FALSE(channel.stopped);
	EXPECT_EQ(channel.read(false, 1500), "");
	EXPECT_TRUE(channel.stopped);
}

TEST(AudioClipTest, LoopingEmptyClipEndsInsteadOfSpinning)
{
	ChannelState empty("", 0);
	// Wrapping an empty clip would give nothing on every pass, so the read returns empty and sets
	// stopped.
	EXPECT_EQ(empty.read(true, 4096), "");
	EXPECT_TRUE(empty.stopped);
}

} // namespace
