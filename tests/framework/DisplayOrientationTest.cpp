// The window's view of the portrait frame: window points map back to where the engine drew them.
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

} // namespace
