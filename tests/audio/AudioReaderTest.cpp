// Reading RIFF WAVE and raw PCM: the parser's fields, skipped chunks, refusals, clamped sizes and reads at offsets.
#include "audio/AudioReader.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/IOException.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using audio::AudioReader;
using io::ByteArrayInputStream;
using namespace audiotest;

namespace
{

// Builds count bytes whose values run 0, 1, ... 255 and then wrap to 0, so a read from the wrong
// offset comes back with different bytes; in bytesOf(300), byte 260 holds 4.
std::string bytesOf(int count)
{
	std::string out;
	for (int i = 0; i < count; ++i)
		out.push_back(static_cast<char>(i & 0xff));
	return out;
}

/** The message of the exception opening bytes as a WAVE file throws, or "" when it opens. */
std::string waveRefusal(const std::string& bytes)
{
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	try
	{
		// The reader is made only for the parse its constructor runs; any lang::Exception it
		// throws is turned into the returned message.
		AudioReader reader(&in, io::FILEFORMAT_WAV);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	// An empty result means the constructor returned, so a refusal case that wrongly opens fails
	// showing "".
	return "";
}

TEST(AudioReaderTest, WaveFieldsAndDataAfterSkippedChunk)
{
	// 300 bytes is more than 256, so the pattern wraps inside the data.
	const std::string data = bytesOf(300);
	// A LIST chunk between "fmt " and "data" is passed over by its stored length.
	const std::string file = riffWave(chunk("fmt ", fmtBody(1, 2, 22050, 16)) + chunk("LIST", "INFOabcdefgh") +
		chunk("data", data));
	ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
	AudioReader reader(&in, io::FILEFORMAT_WAV);

	EXPECT_EQ(reader.getFormatTag(), 1);
	EXPECT_EQ(reader.getChannels(), 2);
	EXPECT_EQ(reader.getSamplesPerSecond(), 22050);
	// 88200 is 22050 samples a second times 2 channels times 2 bytes a sample.
	EXPECT_EQ(reader.getAvgBytesPerSecond(), 88200);
	// 4 bytes a frame: 2 channels of 16 bits each.
	EXPECT_EQ(reader.getBlockAlign(), 4);
	EXPECT_EQ(reader.getBitsPerSample(), 16);
	EXPECT_EQ(reader.getDataSize(), 300);

	char buf[100];
	// read takes an offset into the data chunk and a count, and fills buf from its start.
	ASSERT_EQ(reader.read(buf, 10, 5), 5);
	EXPECT_EQ(std::string(buf, 5), data.substr(10, 5));
	// Going back to offset 0 after offset 10 shows each read is placed by its offset, not by where
	// the last read stopped.
	ASSERT_EQ(reader.read(buf, 0, 3), 3);
	EXPECT_EQ(std::string(buf, 3), data.substr(0, 3));
}

// RIFF pads every chunk of odd length with a byte its length does not count; a walk that misses it
// reads the chunk ids one byte off and opens the sound with no data and no error.
TEST(AudioReaderTest, OddLengthChunksBeforeTheDataAreFollowedByTheirPadByte)
{
	const std::string data = bytesOf(40);
	// The pad byte goes after each chunk whose length is odd and is not counted in the length
	// chunk() stores.
	const std::string pad(1, '\0');
	const std::string fmt = chunk("fmt ", fmtBody(1, 1, 8000, 16));
	// The extra "x" gives the fmt chunk an odd length, so it takes a pad, and the reader must also
	// accept a fmt body longer than its fields.
	const std::string oddFmt = chunk("fmt ", fmtBody(1, 1, 8000, 16) + "x") + pad;
	// "INFOa" is 5 bytes and takes a pad; "INFOab" is 6 and takes none.
	const std::string oddList = chunk("LIST", "INFOa") + pad;
	const std::string evenList = chunk("LIST", "INFOab");
	const struct
	{
		const char* name;
		std::string chunks;
	} cases[] = {
		{"odd chunk after fmt", fmt + oddList},
		{"odd fmt chunk", oddFmt},
		{"odd chunks around an even one", oddFmt + oddList + evenList + oddList},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string file = riffWave(c.chunks + chunk("data", data));
		ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
		AudioReader reader(&in, io::FILEFORMAT_WAV);
		EXPECT_EQ(reader.getSamplesPerSecond(), 8000);
		// ASSERT stops a case whose walk missed the data before its read is checked.
		ASSERT_EQ(reader.getDataSize(), 40);
		char buf[40];
		ASSERT_EQ(reader.read(buf, 0, 40), 40);
		EXPECT_EQ(std::string(buf, 40), data);
	}
}

TEST(AudioReaderTest, ReadsStopAtTheEndOfTheData)
{
	const std::string data = bytesOf(200);
	// Bytes after the data chunk belong to no sound and are never delivered.
	const std::string file = pcmWave(1, 8000, 8, data) + chunk("junk", "trailing");
	ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
	AudioReader reader(&in, io::FILEFORMAT_WAV);

	char buf[100];
	// Asking for 100 bytes at offset 160 yields 40, which is 200 - 160; the junk chunk's bytes are
	// not handed out.
	ASSERT_EQ(reader.read(buf, 160, 100), 40);
	EXPECT_EQ(std::string(buf, 40), data.substr(160));
	// A read starting exactly at the data size returns 0 rather than throwing.
	EXPECT_EQ(reader.read(buf, 200, 100), 0);
}

TEST(AudioReaderTest, WaveWithoutDataChunkHasNoData)
{
	const std::string file = riffWave(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("LIST", "abcd"));
	ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
	AudioReader reader(&in, io::FILEFORMAT_WAV);
	EXPECT_EQ(reader.getChannels(), 1);
	// The fields from fmt are still set when no data chunk follows; only the data is empty.
	EXPECT_EQ(reader.getDataSize(), 0);
	char buf[16];
	EXPECT_EQ(reader.read(buf, 0, 16), 0);
}

TEST(AudioReaderTest, RefusalMessages)
{
	const std::string fmt = chunk("fmt ", fmtBody(1, 1, 8000, 8));
	struct Case
	{
		std::string bytes;
		std::string message;
	};
	// Refused in turn: format tags 3 and 0xfffe, printed in hex; a "RIFX" header; a form type
	// other than WAVE; data before fmt; a stream of 4 bytes where the 12-byte header is needed; 3
	// bytes where an 8-byte chunk header is needed; a fmt body cut to 14 bytes; and a fmt chunk
	// whose stored length of 40 runs past the stream.
	const Case cases[] = {
		{riffWave(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", "abcd")),
			"WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
		{riffWave(chunk("fmt ", fmtBody(0xfffe, 2, 44100, 16)) + chunk("data", "abcd")),
			"WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe"},
		{"RIFX" + riffWave(fmt).substr(4), "Only RIFF/WAVE sounds are currently supported"},
		{riffWave(fmt).substr(0, 8) + "AVI " + fmt, "Only RIFF/WAVE sounds are currently supported"},
		{riffWave(chunk("data", "abcd") + fmt), "Missing fmt chunk before data chunk in wav file"},
		{"RIFF", "Failed to read 12 bytes from ByteArrayInputStream"},
		{riffWave(fmt) + "dat", "Failed to read 8 bytes from ByteArrayInputStream"},
		// a "fmt " chunk too short to hold its fields is refused rather than read from bytes that are not there
		{riffWave(chunk("fmt ", fmtBody(1, 1, 8000, 8).substr(0, 14)) + chunk("data", "abcd")),
			"Too short fmt chunk in wav file"},
		// a chunk that claims more bytes than the stream holds
		{riffWave(chunk("fmt ", fmtBody(1, 1, 8000, 8), 40)), "Failed to read 40 bytes from ByteArrayInputStream"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(waveRefusal(c.bytes), c.message);
}

TEST(AudioReaderTest, LongFmtChunkKeepsItsFieldsAndSkipsTheRest)
{
	// The fields are taken from the start of the body, and the rest is skipped by the chunk's
	// length so the walk still reaches data.
	const int extra = 200;  // more than the reader's fmt buffer holds
	std::string body = fmtBody(1, 2, 44100, 16) + std::string(extra, 'x');
	const std::string data = bytesOf(64);
	const std::string file = riffWave(chunk("fmt ", body) + chunk("data", data));
	ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
	AudioReader reader(&in, io::FILEFORMAT_WAV);
	EXPECT_EQ(reader.getChannels(), 2);
	EXPECT_EQ(reader.getSamplesPerSecond(), 44100);
	EXPECT_EQ(reader.getBitsPerSample(), 16);
	EXPECT_EQ(reader.getDataSize(), 64);
	char buf[64];
	// Reading the whole data back intact shows the skip over the long fmt body landed on the data
	// chunk.
	ASSERT_EQ(reader.read(buf, 0, 64), 64);
	EXPECT_EQ(std::string(buf, 64), data);
}

TEST(AudioReaderTest, DataLengthBeyondTheStreamIsClampedToTheBytesLeft)
{
	const std::string data = bytesOf(100);
	// 1000 runs past the stream, 0x7fffffff is the largest signed 32-bit value, and 0xffffffff
	// would be -1 if read as signed; each must clamp to the 100 bytes actually present.
	const int64_t lengths[] = {1000, 0x7fffffff, 0xffffffffLL};
	for (int64_t length : lengths)
	{
		const std::string file = riffWave(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", data, length));
		ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
		AudioReader reader(&in, io::FILEFORMAT_WAV);
		EXPECT_EQ(reader.getDataSize(), 100) << length;
		char buf[200];
		// Offset 60 with 200 asked gives 40, which is 100 - 60, the clamped size less the offset.
		EXPECT_EQ(reader.read(buf, 60, 200), 40) << length;
		EXPECT_EQ(reader.read(buf, 100, 200), 0) << length;
	}
}

TEST(AudioReaderTest, RawPcmFromAFormat)
{
	const std::string data = bytesOf(1000);
	ByteArrayInputStream in(data.data(), 1000);
	// The braces give channels, bits and rate in that order, as the getters below show.
	AudioReader reader(&in, audio::AudioFormat{1, 16, 22050});
	EXPECT_EQ(reader.getFormatTag(), 1);
	EXPECT_EQ(reader.getChannels(), 1);
	EXPECT_EQ(reader.getBitsPerSample(), 16);
	EXPECT_EQ(reader.getSamplesPerSecond(), 22050);
	// Block align 2 is 1 channel times 16 / 8, and 44100 bytes a second is 22050 times 2.
	EXPECT_EQ(reader.getBlockAlign(), 2);
	EXPECT_EQ(reader.getAvgBytesPerSecond(), 44100);
	// With no header, every byte of the stream counts as data.
	EXPECT_EQ(reader.getDataSize(), 1000);
	char buf[16];
	// At offset 990, only 10 of the 16 bytes asked for remain.
	ASSERT_EQ(reader.read(buf, 990, 16), 10);
	EXPECT_EQ(std::string(buf, 10), data.substr(990));
}

TEST(AudioReaderTest, UnknownFileKindIsRawPcmWithNoFormat)
{
	const std::string data = bytesOf(77);
	ByteArrayInputStream in(data.data(), 77);
	AudioReader reader(&in, io::FILEFORMAT_UNKNOWN);
	// The format tag reads as PCM even though channels, bits, rate and block align are all left at
	// 0.
	EXPECT_EQ(reader.getFormatTag(), 1);
	EXPECT_EQ(reader.getChannels(), 0);
	EXPECT_EQ(reader.getBitsPerSample(), 0);
	EXPECT_EQ(reader.getSamplesPerSecond(), 0);
	EXPECT_EQ(reader.getBlockAlign(), 0);
	EXPECT_EQ(reader.getDataSize(), 77);
	char buf[8];
	ASSERT_EQ(reader.read(buf, 0, 8), 8);
	EXPECT_EQ(std::string(buf, 8), data.substr(0, 8));
}

TEST(AudioReaderTest, OtherFileKindsAreRefused)
{
	// The bytes form a valid WAVE file, so each refusal comes from the kind argument alone.
	const std::string data = pcmWave(1, 8000, 8, "abcd");
	// 99 matches none of the kinds the reader handles, the same as PNG and HGR.
	for (int kind : {int(io::FILEFORMAT_PNG), int(io::FILEFORMAT_HGR), 99})
	{
		ByteArrayInputStream in(data.data(), static_cast<int>(data.size()));
		try
		{
			AudioReader reader(&in, kind);
			// Reached only if the constructor returned instead of throwing.
			ADD_FAILURE() << kind;
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(messageOf(e), "Unsupported audio file format while reading ByteArrayInputStream");
		}
	}
}

} // namespace
