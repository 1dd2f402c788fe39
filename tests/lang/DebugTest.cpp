// The debug channel shows nothing.
#include "lang/Debug.h"

#include <gtest/gtest.h>

// Both standard streams are captured, so any byte printDebug wrote, formatted or plain, would make
// one of the two strings non-empty.
TEST(DebugTest, PrintDebugWritesToNoOutput)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	lang::printDebug("loading %s (%d bytes)\n", "sprites.dat", 1024);
	lang::printDebug("%%d %f\n", 0.5);
	lang::printDebug("plain text\n");
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
}
