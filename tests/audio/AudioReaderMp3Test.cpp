// MP3 through the decoder's feed interface: format from the decoder, sequential and random-access reads, the library count.
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioReader.h"
#include "audio/Mpg123Library.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"

#include "AudioTestSupport.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <memory>

using audio::AudioReader;
using audio::Mpg123Library;
using namespace audiotest;

namespace
{

const int RATE = 44100;
const int FRAMES = RATE / 2;
const int PEAK = 12000;
const double PITCH = 440.0;
const int FRAME_BYTES = 4;  // 16-bit stereo

std::string::size_type firstDifference(const std::string& a, const std::string& b)
{
	std::string::size_type i = 0;
	while (i < a.size() && i < b.size() && a[i] == b[i])
		++i;
	return i;
}

class AudioReaderMp3Test : public ::testing::Test
{
protected:
	ScratchDir folder{"audio"};
	std::string mp3Path;

	void SetUp() override
	{
		REQUIRE_TOOL("lame");
		const std::string wavPath = folder.file("tone.wav");
		writeFile(wavPath, pcmWave(2, RATE, 16, pcm16(tone(PITCH, PEAK, FRAMES, RATE, 2))));
		mp3Path = folder.file("tone.mp3");
		ASSERT_TRUE(encodeMp3(wavPath, mp3Path, "-b 128"));
	}

	/** Decodes the whole sound in reads of the given size, from offset 0 on. */
	static std::string decodeAll(AudioReader& reader, int chunkBytes)
	{
		std::string out;
		std::vector<char> buf(chunkBytes);
		for (;;)
		{
			const int got = reader.read(buf.data(), static_cast<int>(out.size()), chunkBytes);
			if (got <= 0)
				return out;
			out.append(buf.data(), got);
		}
	}
};

TEST_F(AudioReaderMp3Test, FormatComesFromTheDecoder)
{
	io::FileInputStream in(mp3Path.c_str());
	AudioReader reader(&in, io::FILEFORMAT_MP3);
	EXPECT_EQ(reader.getDataSize(), -1);
	EXPECT_EQ(reader.getFormatTag(), 0);
	EXPECT_EQ(reader.getAvgBytesPerSecond(), 0);
	EXPECT_EQ(reader.getBlockAlign(), 0);
	EXPECT_EQ(reader.getChannels(), 2);
	EXPECT_EQ(reader.getSamplesPerSecond(), RATE);
	EXPECT_EQ(reader.getBitsPerSample(), 16);
}

TEST_F(AudioReaderMp3Test, DecodesTheWholeToneInAnyReadSize)
{
	io::FileInputStream in(mp3Path.c_str());
	AudioReader reader(&in, io::FILEFORMAT_MP3);
	const std::string whole = decodeAll(reader, 8192);

	// The encoder's delay and padding are removed, so the length is the tone's to within one MP3 frame.
	const int frames = static_cast<int>(whole.size()) / FRAME_BYTES;
	EXPECT_NEAR(frames, FRAMES, 1152);
	std::vector<int> left;
	const std::vector<int> samples = samples16(whole.data(), static_cast<int>(whole.size()));
	int peak = 0;
	for (size_t i = 0; i < samples.size(); i += 2)
	{
		left.push_back(samples[i]);
		peak = std::max(peak, std::abs(samples[i]));
	}
	EXPECT_NEAR(pitchOf(left, RATE), PITCH, 5.0);
	EXPECT_NEAR(peak, PEAK, PEAK / 20);

	// Small reads that continue where the last one ended decode the same bytes.
	io::FileInputStream again(mp3Path.c_str());
	AudioReader small(&again, io::FILEFORMAT_MP3);
	EXPECT_TRUE(decodeAll(small, 1000) == whole);
}

TEST_F(AudioReaderMp3Test, ReadsAtAnyOffsetSeekTheDecoder)
{
	io::FileInputStream in(mp3Path.c_str());
	AudioReader reader(&in, io::FILEFORMAT_MP3);
	const std::string whole = decodeAll(reader, 8192);
	ASSERT_GT(whole.size(), 40000u);

	// Back to the start (a looping sound), then jumps both ways, also to places inside the first frames.
	for (int offset : {0, 40000, 4000, 20000, 0, 4, 4608, 80000})
	{
		char buf[2048];
		ASSERT_EQ(reader.read(buf, offset, 2048), 2048) << offset;
		EXPECT_TRUE(std::string(buf, 2048) == whole.substr(offset, 2048))
			<< "offset " << offset << " first difference at " << firstDifference(std::string(buf, 2048), whole.substr(offset, 2048));
	}
	char buf[64];
	EXPECT_EQ(reader.read(buf, static_cast<int>(whole.size()), 64), 0);
	// A seek far beyond the end stops when the stream runs out, and the decoder still serves real offsets.
	EXPECT_EQ(reader.read(buf, static_cast<int>(whole.size()) * 8, 64), 0);
	ASSERT_EQ(reader.read(buf, 4000, 64), 64);
	EXPECT_TRUE(std::string(buf, 64) == whole.substr(4000, 64));
}

TEST_F(AudioReaderMp3Test, LibraryStartsWithTheFirstReaderAndStopsWithTheLast)
{
	ASSERT_EQ(Mpg123Library::getUserCount(), 0);
	{
		lang::Ptr<audio::AudioClip> first = new audio::AudioClip(nullptr, mp3Path.c_str());
		EXPECT_EQ(first->getDataSize(), -1);
		EXPECT_EQ(first->getFormatTag(), 0);
		EXPECT_EQ(Mpg123Library::getUserCount(), 1);
		{
			lang::Ptr<audio::AudioClip> second = new audio::AudioClip(nullptr, mp3Path.c_str());
			EXPECT_EQ(Mpg123Library::getUserCount(), 2);
			audio::AudioClipCursor cursor;
			char buf[256];
			EXPECT_EQ(second->read(buf, 256, cursor), 256);
			EXPECT_EQ(cursor.m_position, 256);
		}
		EXPECT_EQ(Mpg123Library::getUserCount(), 1);
	}
	EXPECT_EQ(Mpg123Library::getUserCount(), 0);
}

TEST_F(AudioReaderMp3Test, StreamWithoutAnMp3HeaderIsRefusedAtItsEnd)
{
	const std::string notMp3[] = {"", std::string(10000, '\0'), pcmWave(1, 8000, 8, std::string(5000, 'x'))};
	for (const std::string& bytes : notMp3)
	{
		io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
		try
		{
			AudioReader reader(&in, io::FILEFORMAT_MP3);
			ADD_FAILURE() << bytes.size();
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(messageOf(e), "Failed to read MP3 header while reading ByteArrayInputStream");
		}
		// The failed set-up gave back its share of the library.
		EXPECT_EQ(Mpg123Library::getUserCount(), 0);
	}
}

} // namespace
