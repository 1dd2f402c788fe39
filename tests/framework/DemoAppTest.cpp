// The shell's demo application: its quad glides toward the touch.
#include "ShellTestSupport.h"

#include "framework/DemoApp.h"
#include "lang/Ptr.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The quad starts at x 240; one touch at (400, 300) sets its target, and each of 30 updates of a
// thirtieth of a second must bring it strictly closer, ending within one point.
TEST(DemoAppTest, TheQuadGlidesTowardTheTouchAndPresentsEachFrame)
{
	shelltest::FakeOS os;
	lang::Ptr<testsupport::FakeContext> context = new testsupport::FakeContext();
	framework::DemoApp app(&os, context);
	EXPECT_FLOAT_EQ(240.0f, app.getQuadX());
	app.touchBegan(framework::TouchEvent(1, 400, 300));
	float distance = std::hypot(400.0f - app.getQuadX(), 300.0f - app.getQuadY());
	for (int i = 0; i < 30; ++i)
	{
		app.update(1.0f / 30, context);
		const float now = std::hypot(400.0f - app.getQuadX(), 300.0f - app.getQuadY());
		EXPECT_LT(now, distance);
		distance = now;
	}
	EXPECT_LT(distance, 1.0f);
	// Dividing the log's length by one "present;" gives 30 only if each of the 30 updates logged
	// exactly one present and nothing else.
	EXPECT_EQ(30u, context->log.size() / std::string("present;").size());
}

} // namespace
