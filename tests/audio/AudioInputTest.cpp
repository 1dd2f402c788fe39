// The audio input: created for an accepted format, started and stopped in any order without effect.
#include "audio/AudioInput.h"
#include "audio/AudioInputImpl.h"

#include <gtest/gtest.h>

namespace
{

TEST(AudioInputTest, StartAndStopInAnyOrder)
{
	audio::AudioInput input(audio::AudioFormat{1, 16, 44100});
	EXPECT_EQ(input.getImpl()->getFormat().channels, 1);
	EXPECT_EQ(input.getImpl()->getFormat().bitsPerSample, 16);
	EXPECT_EQ(input.getImpl()->getFormat().samplesPerSecond, 44100);
	input.stop();
	EXPECT_TRUE(input.start());
	EXPECT_TRUE(input.start());
	input.stop();
	input.stop();
}

} // namespace
