// The window's view of the portrait frame, turned and fitted: window points map back to where the engine drew them.
#include "framework/DisplayOrientation.h"
#include "lang/Ptr.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(DisplayOrientationTest, WindowPointsRoundTripThroughTheContextsMapping)
{
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		// The context's logical size is the window's: 480x320 when turned, else 320x480.
		lang::Ptr<testsupport::FakeContext> context = new testsupport::FakeContext();
		context->orientation = orientation;
		context->width = framework::isTurned(orientation) ? 480 : 320;
		context->height = framework::isTurned(orientation) ? 320 : 480;
		const int points[][2] = {{0, 0}, {100, 50}, {context->width, context->height}, {7, context->height - 3}};
		for (const auto& p : points)
		{
			float px, py;
			framework::portraitFromWindow(orientation, float(context->width), float(context->height), float(p[0]),
				float(p[1]), px, py);
			EXPECT_TRUE(px >= 0 && px <= 320 && py >= 0 && py <= 480) << orientation;
			int x = static_cast<int>(std::lround(px));
			int y = static_cast<int>(std::lround(py));
			context->toLogicalCoordinates(x, y);
			EXPECT_EQ(p[0], x) << "orientation " << orientation;
			EXPECT_EQ(p[1], y) << "orientation " << orientation;
		}
	}
}

TEST(DisplayOrientationTest, TurnedPicturesPutEachPixelWhereTheWindowShowsIt)
{
	// A 2x3 portrait picture whose pixels carry their index.
	std::vector<uint8_t> portrait(2 * 3 * 4, 0);
	for (int i = 0; i < 6; ++i)
		portrait[size_t(i) * 4] = uint8_t(i);
	const struct
	{
		int orientation;
		int width;
		int height;
		std::vector<uint8_t> indices; // window pixels, top row first
	} cases[] = {
		{0, 2, 3, {0, 1, 2, 3, 4, 5}},
		{2, 2, 3, {5, 4, 3, 2, 1, 0}},
		{3, 3, 2, {4, 2, 0, 5, 3, 1}},
		{1, 3, 2, {1, 3, 5, 0, 2, 4}},
	};
	for (const auto& c : cases)
	{
		int width, height;
		const std::vector<uint8_t> shown = framework::turnToWindow(portrait, 2, 3, c.orientation, width, height);
		EXPECT_EQ(c.width, width);
		EXPECT_EQ(c.height, height);
		std::vector<uint8_t> indices;
		for (size_t i = 0; i < shown.size(); i += 4)
			indices.push_back(shown[i]);
		EXPECT_EQ(c.indices, indices) << "orientation " << c.orientation;
	}
}

TEST(DisplayOrientationTest, AnyWindowShowsTheFrameFittedAndCentredAndTouchesGoBackThroughTheSameFit)
{
	// The portrait frame is 320x480; the logical screen is 480x320 when turned. A button at a logical
	// point shows where the fit puts it, and a touch there reaches the game at that point; a touch in
	// the bars reaches nothing.
	const struct
	{
		int orientation;
		int windowWidth, windowHeight;
		int x, y, width, height; // the frame's place in the window
		int buttonX, buttonY;    // logical
		float barX, barY;        // a window point beside the frame, when there are bars
	} cases[] = {
		{3, 480, 320, 0, 0, 480, 320, 400, 80, -1, -1},
		{3, 960, 640, 0, 0, 960, 640, 400, 80, -1, -1},
		{3, 1200, 400, 300, 0, 600, 400, 400, 80, 1000, 100},
		{3, 600, 700, 0, 150, 600, 400, 400, 80, 300, 100},
		{1, 1200, 400, 300, 0, 600, 400, 400, 80, 100, 200},
		{0, 600, 700, 66, 0, 467, 700, 100, 400, 20, 600},
		{2, 320, 300, 60, 0, 200, 300, 100, 400, 300, 10},
		{0, 320, 481, 0, 0, 320, 480, 100, 400, 100, 480.5f},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", window " << c.windowWidth << "x"
										<< c.windowHeight);
		const framework::FrameFit fit(c.windowWidth, c.windowHeight, 320, 480, c.orientation);
		EXPECT_EQ(c.x, fit.x());
		EXPECT_EQ(c.y, fit.y());
		EXPECT_EQ(c.width, fit.width());
		EXPECT_EQ(c.height, fit.height());
		EXPECT_EQ(c.barX < 0, fit.fillsWindow());

		lang::Ptr<testsupport::FakeContext> context = new testsupport::FakeContext();
		context->orientation = c.orientation;
		context->width = framework::isTurned(c.orientation) ? 480 : 320;
		context->height = framework::isTurned(c.orientation) ? 320 : 480;
		const float scale = float(fit.width()) / float(context->width);
		float u, v;
		ASSERT_TRUE(fit.portraitFromWindow(fit.x() + c.buttonX * scale, fit.y() + c.buttonY * scale, u, v));
		int x = static_cast<int>(std::lround(u * 320));
		int y = static_cast<int>(std::lround(v * 480));
		context->toLogicalCoordinates(x, y);
		EXPECT_NEAR(c.buttonX, x, 1);
		EXPECT_NEAR(c.buttonY, y, 1);
		if (c.barX >= 0)
			EXPECT_FALSE(fit.portraitFromWindow(c.barX, c.barY, u, v));
	}
	// A window that shows nothing (minimised to nothing) takes no touch.
	float u, v;
	EXPECT_FALSE(framework::FrameFit(0, 0, 320, 480, 3).portraitFromWindow(0, 0, u, v));
}

} // namespace
