// The handset's floating-point mode: denormal results and inputs become zero while it is set.
#include "framework/FloatingPointMode.h"

#include <gtest/gtest.h>

namespace
{

TEST(FloatingPointModeTest, DenormalsFlushToZeroUntilTheModeIsRestored)
{
	volatile float tiny = 1e-30f;
	volatile float denormal = 1e-40f;
	EXPECT_NE(0.0f, tiny * 1e-10f);
	const unsigned previous = framework::setHandsetFloatingPointMode();
	const float flushedResult = tiny * 1e-10f;
	const float flushedInput = denormal * 2.0f;
	framework::restoreFloatingPointMode(previous);
	EXPECT_EQ(0.0f, flushedResult);
	EXPECT_EQ(0.0f, flushedInput);
	EXPECT_NE(0.0f, tiny * 1e-10f);
}

} // namespace
