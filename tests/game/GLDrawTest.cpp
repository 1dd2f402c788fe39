// Sprites and strings drawn through the resources on the real OpenGL ES context, read back from the frame.
#include "GameTestSupport.h"

#include "PngFile.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "gr/EGL_Context.h"
#include "support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <memory>

using game::Anchor;
using testsupport::GLTestWindow;
using gametest::ScratchFolder;

namespace
{

// The frame is 64 x 32 pixels; pixelIs indexes it with WIDTH as the row length in pixels, at 4
// bytes per pixel.
const int WIDTH = 64;
const int HEIGHT = 32;
// The test clears to this colour, so every pixel that no draw touches reads as NONE.
const uint32_t BLACK = 0xFF000000;

struct Colour
{
	int r, g, b;
};

const Colour RED = {255, 0, 0};
const Colour GREEN = {0, 255, 0};
const Colour BLUE = {0, 0, 255};
// NONE equals the cleared background, so a NONE check means nothing was drawn at that pixel.
const Colour NONE = {0, 0, 0};

/** A 16 x 8 picture: a red 8 x 8 square on the left and a green one on the right, opaque. */
std::vector<uint8_t> twoSquares()
{
	std::vector<uint8_t> rgba;
	for (int y = 0; y < 8; ++y)
	{
		for (int x = 0; x < 16; ++x)
		{
			// Rows are stored top first with 4 bytes per pixel. Columns 0..7 are red and 8..15
			// green, which gives 16 * 8 * 4 = 512 bytes.
			const Colour c = x < 8 ? RED : GREEN;
			rgba.insert(rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
		}
	}
	return rgba;
}

/** A 4 x 6 blue glyph cell. */
std::vector<uint8_t> blueCell()
{
	std::vector<uint8_t> rgba;
	// 4 * 6 = 24 pixels, each opaque blue.
	for (int i = 0; i < 4 * 6; ++i)
		rgba.insert(rgba.end(), {0, 0, 255, 255});
	return rgba;
}

::testing::AssertionResult pixelIs(const std::vector<uint8_t>& frame, int x, int y, Colour c)
{
	// Byte offset of the pixel in a top-row-first RGBA frame; for (17, 9) that is (9 * 64 + 17) *
	// 4 = 2372. The size assertion in the test runs first, so this index stays inside the frame.
	const size_t at = (size_t(y) * WIDTH + x) * 4;
	// Each colour channel may differ by up to 8 to absorb rounding on the GPU; alpha is not
	// compared.
	const int tolerance = 8;
	const int r = frame[at], g = frame[at + 1], b = frame[at + 2];
	if (std::abs(r - c.r) <= tolerance && std::abs(g - c.g) <= tolerance && std::abs(b - c.b) <= tolerance)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << r << "/" << g << "/" << b;
}

TEST(GLDrawTest, SpriteAndStringLandWhereTheirAnchorsPutThem)
{
	ScratchFolder folder;
	vx3d::writePng(folder.file("squares.png"), 16, 8, twoSquares());
	vx3d::writePng(folder.file("glyphs.png"), 4, 6, blueCell());
	// The trailing "4 4" on green puts its pivot at the square's centre, which the pivot-anchored
	// draw below relies on.
	folder.writeDescription("sheet.dat", "sheet squares.png\nsprite red 0 0 8 8\nsprite green 8 0 8 8 4 4\n");
	// Tracking 2 after each 4-wide glyph starts the second "I" at 40 + 4 + 2 = 46.
	folder.writeDescription("font.dat", "font glyphs.png tracking 2\nglyph \"I\" 0 0 4 6 6\n");

	std::unique_ptr<GLTestWindow> gl(new GLTestWindow(WIDTH, HEIGHT));
	// Like the graphics pixel tests, a missing GL fails rather than passing unseen.
	ASSERT_TRUE(gl->ok()) << "no GL: " << gl->error();
	// The context is created only after the window check passes, and presenting goes through
	// GLTestWindow::present.
	lang::Ptr<gr::Context> context = gr::EGL_Context::create(WIDTH, HEIGHT, 0, GLTestWindow::present);
	{
		game::Resources resources(context);
		resources.setPath(folder.path().c_str());
		resources.createSpriteSheet("sheet.dat", false);
		resources.createBitmapFont("font.dat", false);
		resources.useFont("font");

		context->clear(BLACK, true, true, false);
		resources.drawSprite("green", 20, 12, Anchor::VPIVOT, Anchor::HPIVOT); // covers 16..23 x 8..15
		// The 8 x 8 source is drawn at 4 x 4 from the top-left corner (2, 2), so it covers 2..5 on
		// both axes.
		resources.drawSprite("red", 2, 2, 4, 4, Anchor::TOP, Anchor::LEFT);    // scaled down to 2..5 x 2..5
		resources.drawString("no set", "II", 40, 20, Anchor::TOP, Anchor::LEFT); // 40..43 and 46..49 x 20..25
		context->present();
	}
	const std::vector<uint8_t>& frame = GLTestWindow::presentedFrame();
	// This guards every pixelIs index below against a short or missing frame.
	ASSERT_EQ(size_t(WIDTH * HEIGHT * 4), frame.size());
	EXPECT_TRUE(pixelIs(frame, 17, 9, GREEN));
	EXPECT_TRUE(pixelIs(frame, 22, 14, GREEN));
	// These two points lie one pixel outside the green square, on either side.
	EXPECT_TRUE(pixelIs(frame, 15, 9, NONE));
	EXPECT_TRUE(pixelIs(frame, 24, 14, NONE));
	EXPECT_TRUE(pixelIs(frame, 3, 3, RED));
	// An unscaled draw would cover 2..9 and make (7, 7) red, so this pixel shows that the scaling
	// took effect.
	EXPECT_TRUE(pixelIs(frame, 7, 7, NONE)) << "the scaled sprite ends at 6";
	EXPECT_TRUE(pixelIs(frame, 41, 21, BLUE));
	EXPECT_TRUE(pixelIs(frame, 47, 24, BLUE));
	// Columns 44 and 45 fall between the glyphs at 40..43 and 46..49.
	EXPECT_TRUE(pixelIs(frame, 45, 22, NONE)) << "the tracking gap";
	// Row 27 lies below the glyph rows 20..25.
	EXPECT_TRUE(pixelIs(frame, 41, 27, NONE));
	// The context is released here, while the window held by gl is still open.
	context = nullptr;
}

} // namespace
