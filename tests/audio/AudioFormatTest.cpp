// Accepting and refusing PCM formats: the order of the tests and the messages for outputs and inputs.
#include "audio/AudioFormat.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

using audio::AudioFormat;
using audiotest::messageOf;

namespace
{

// One format and the message prefix expected for it.
struct FormatCase
{
	AudioFormat format;
	const char* refusal;  // null when accepted
};

// Accepted rows are stereo 16-bit at 12000 and 64000 and mono 8-bit at 8000; each refused row is
// wrong in the field its message names.
const FormatCase FORMAT_CASES[] = {
	{{2, 16, 12000}, nullptr},
	{{1, 8, 8000}, nullptr},
	{{2, 16, 64000}, nullptr},
	{{3, 16, 44100}, "Unsupported count of channels"},
	// the channel test comes first even when bits and rate are wrong too
	{{3, 24, 44000}, "Unsupported count of channels"},
	{{0, 16, 44100}, "Unsupported count of channels"},
	{{2, 24, 44100}, "Unsupported bits per sample"},
	{{1, 12, 44000}, "Unsupported bits per sample"},
	{{2, 16, 44000}, "Unsupported samples per second"},
	{{1, 8, 0}, "Unsupported samples per second"},
};

// Returns the message of the exception checkAudioFormat throws, or an empty string when it
// accepts; the expected messages end in " while creating " and `creator`.
std::string refusalOf(const AudioFormat& format, const char* creator)
{
	try
	{
		audio::checkAudioFormat(format, creator);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "";
}

TEST(AudioFormatTest, ChecksChannelsThenBitsThenRate)
{
	for (const FormatCase& c : FORMAT_CASES)
	{
		// An accepted row expects the empty string; the three streamed fields identify a failing
		// row.
		const std::string expected = c.refusal ? std::string(c.refusal) + " while creating AudioOutput" : "";
		EXPECT_EQ(refusalOf(c.format, "AudioOutput"), expected)
			<< c.format.channels << " " << c.format.bitsPerSample << " " << c.format.samplesPerSecond;
	}
}

TEST(AudioFormatTest, AcceptsEveryListedRateInEveryLayout)
{
	// Twelve rates are accepted for 1 and 2 channels at 8 and 16 bits each, yet 44099, between two
	// accepted rates, is refused.
	const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 12000, 24000, 64000};
	for (int rate : rates)
	{
		for (int channels = 1; channels <= 2; ++channels)
		{
			EXPECT_EQ(refusalOf({channels, 8, rate}, "AudioOutput"), "") << rate;
			EXPECT_EQ(refusalOf({channels, 16, rate}, "AudioOutput"), "") << rate;
		}
	}
	EXPECT_EQ(refusalOf({2, 16, 44099}, "AudioOutput"), "Unsupported samples per second while creating AudioOutput");
}

TEST(AudioFormatTest, OutputRefusesBeforeOpeningAnything)
{
	for (const FormatCase& c : FORMAT_CASES)
	{
		// Only refused rows: constructing an AudioOutput with each must throw with the
		// "AudioOutput" suffix.
		if (!c.refusal)
			continue;
		try
		{
			audio::AudioOutput output(c.format);
			ADD_FAILURE() << "accepted " << c.refusal;
		}
		catch (const lang::Exception& e)
		{
			EXPECT_EQ(messageOf(e), std::string(c.refusal) + " while creating AudioOutput");
		}
	}
}

TEST(AudioFormatTest, InputRefusesWithItsOwnName)
{
	for (const FormatCase& c : FORMAT_CASES)
	{
		try
		{
			audio::AudioInput input(c.format);
			EXPECT_EQ(c.refusal, nullptr) << "accepted";
		}
		catch (const lang::Exception& e)
		{
			// ASSERT_NE ends the test if an accepted format threw, and reports that message.
			ASSERT_NE(c.refusal, nullptr) << messageOf(e);
			EXPECT_EQ(messageOf(e), std::string(c.refusal) + " while creating AudioInput");
		}
	}
}

} // namespace
