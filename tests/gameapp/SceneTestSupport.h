// A game host drawing into a real GL context, with a sprite sheet of our own test art and a bitmap font.
#pragma once

#include "HostTestSupport.h"

#include "DescriptionParser.h"
#include "Layout.h"
#include "PngFile.h"
#include "game/Resources.h"
#include "gr/EGL_Context.h"
#include "gr/ImageFiles.h"
#include "support/GLTestWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scenetest
{

// Rasterisers may round an edge or a blend differently by a step or two, as in the graphics tests.
const int TOLERANCE = 3;
const int WIDTH = 96;
const int HEIGHT = 64;

struct Rgba
{
	uint8_t r, g, b, a;
};

/** One rectangle of the art sheet and the sprite it becomes. */
struct ArtSprite
{
	const char* name;
	int x, y, width, height, pivotX, pivotY;
};

/**
 * The test art, 64 x 64: two-tone tiles for the layers (the halves show where
 * a tile starts), solid blocks, a disc, trail dots and a particle. The pixel
 * colours are painted by paintArt().
 */
const ArtSprite ART_SPRITES[] = {
	{"sky", 0, 0, 16, 16, 0, 16},
	{"hill", 16, 0, 16, 8, 0, 8},
	{"grass", 16, 8, 16, 4, 0, 0},
	{"sun", 32, 0, 8, 8, 4, 4},
	{"block", 40, 0, 8, 8, 4, 4},
	{"crate", 48, 0, 12, 12, 6, 6},
	{"ball", 0, 16, 8, 8, 4, 4},
	{"TRAIL_WHITE_1", 8, 16, 2, 2, 1, 1},
	{"TRAIL_WHITE_2", 10, 16, 2, 2, 1, 1},
	{"TRAIL_WHITE_3", 12, 16, 2, 2, 1, 1},
	{"GLIDER_SPECIAL", 16, 16, 4, 4, 2, 2},
	{"spark", 20, 16, 2, 2, 1, 1},
	{"a", 24, 16, 6, 6, 3, 3},
	{"b", 30, 16, 6, 6, 3, 3},
	{"c", 36, 16, 6, 6, 3, 3},
};

inline Rgba artPixel(int x, int y)
{
	const auto in = [&](int left, int top, int w, int h) { return x >= left && x < left + w && y >= top && y < top + h; };
	if (in(0, 0, 16, 16)) // sky: light on the left half, deep on the right
		return x < 8 ? Rgba{90, 140, 230, 255} : Rgba{40, 70, 180, 255};
	if (in(16, 0, 16, 8)) // hill: a rising slope, green on the left, dark green on the right
		return y - 0 >= 7 - (x - 16) / 2 ? (x < 24 ? Rgba{40, 170, 60, 255} : Rgba{20, 100, 40, 255}) : Rgba{0, 0, 0, 0};
	if (in(16, 8, 16, 4))
		return x < 24 ? Rgba{120, 200, 40, 255} : Rgba{90, 160, 30, 255};
	if (in(32, 0, 8, 8))
		return Rgba{250, 220, 40, 255};
	if (in(40, 0, 8, 8))
		return Rgba{150, 90, 40, 255};
	if (in(48, 0, 12, 12)) // crate: a disc that masks the texture
	{
		const int dx = 2 * (x - 48) - 11, dy = 2 * (y - 0) - 11;
		return dx * dx + dy * dy <= 121 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
	}
	if (in(0, 16, 8, 8))
	{
		const int dx = 2 * x - 7, dy = 2 * (y - 16) - 7;
		return dx * dx + dy * dy <= 64 ? Rgba{230, 60, 60, 255} : Rgba{0, 0, 0, 0};
	}
	if (in(8, 16, 2, 2))
		return Rgba{255, 255, 255, 255};
	if (in(10, 16, 2, 2))
		return Rgba{180, 180, 180, 255};
	if (in(12, 16, 2, 2))
		return Rgba{110, 110, 110, 255};
	if (in(16, 16, 4, 4))
		return Rgba{255, 160, 0, 255};
	if (in(20, 16, 2, 2))
		return Rgba{255, 0, 255, 255};
	if (in(24, 16, 6, 6))
		return Rgba{255, 0, 0, 255};
	if (in(30, 16, 6, 6))
		return Rgba{0, 255, 0, 255};
	if (in(36, 16, 6, 6))
		return Rgba{0, 0, 255, 255};
	return Rgba{0, 0, 0, 0};
}

inline std::vector<uint8_t> paint(int width, int height, Rgba (*pixel)(int, int))
{
	std::vector<uint8_t> rgba;
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			const Rgba p = pixel(x, y);
			rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
		}
	}
	return rgba;
}

/** The texture of masked objects, 16 x 16: diagonal stripes of two colours. */
inline Rgba stripePixel(int x, int y)
{
	return ((x + y) / 4) % 2 ? Rgba{250, 200, 60, 255} : Rgba{60, 40, 200, 255};
}

/** Glyphs of the test font: 'a' to 'z', space and hyphen, each 4 pixels wide; a line feed has none. */
inline Rgba glyphPixel(int x, int)
{
	return x % 4 == 3 ? Rgba{0, 0, 0, 0} : Rgba{255, 255, 255, 255};
}

const int GLYPH_WIDTH = 4;

/**
 * A host on a real GL context of WIDTH x HEIGHT with the art sheet "art",
 * the stripe sheet "stripes" and the font "font" loaded and in use.
 */
class SceneFixture : public hosttest::HostFixture
{
protected:
	testsupport::ScratchDir art{"art"};
	std::unique_ptr<testsupport::GLTestWindow> window;
	lang::Ptr<gr::EGL_Context> gl;
	std::unique_ptr<game::Resources> resources;

	void SetUp() override
	{
		HostFixture::SetUp();
		window.reset(new testsupport::GLTestWindow(WIDTH, HEIGHT));
		ASSERT_TRUE(window->ok()) << "no GL: " << window->error();
		gl = gr::EGL_Context::create(WIDTH, HEIGHT, 0, testsupport::GLTestWindow::present);
		writeArt();
		resources.reset(new game::Resources(gl));
		resources->setPath(art.path().c_str());
		resources->createSpriteSheet("art.dat", false);
		resources->createSpriteSheet("stripes.dat", false);
		resources->createBitmapFont("font.dat", false);
		resources->useFont("font");
	}

	void TearDown() override
	{
		game = nullptr;
		resources.reset();
		gl = nullptr;
		window.reset();
		HostFixture::TearDown();
	}

	/** The host on the GL context and the art. */
	GameLua* scene()
	{
		if (!game)
			game = new GameLua(nullptr, resources.get(), lua.get(), gl.ptr());
		return game.ptr();
	}

	/** Clears to the host's background colour, as the application does before the scripts draw. */
	void beginFrame() { gl->clear(0xFF000000u | scene()->getBGColor(), true, true, false); }

	/** Presents and compares the frame with tests/gameapp/expected/<name>.png. */
	::testing::AssertionResult endFrame(const std::string& name)
	{
		gl->present();
		return grtest::matchesExpected(name, WIDTH, HEIGHT, testsupport::GLTestWindow::presentedFrame(), TOLERANCE);
	}

	/** The colour of one pixel of the last presented frame. */
	static Rgba pixelAt(int x, int y)
	{
		const std::vector<uint8_t>& f = testsupport::GLTestWindow::presentedFrame();
		const size_t at = (size_t(y) * WIDTH + x) * 4;
		return Rgba{f[at], f[at + 1], f[at + 2], f[at + 3]};
	}

	/** Writes a sheet, font or composite set description into the art folder. */
	void writeDescription(const std::string& name, const std::string& text)
	{
		testsupport::writeFile(art.file(name), vx3d::writeFile(vx3d::parseDescription(text, name)));
	}

private:
	void writeArt()
	{
		vx3d::writePng(art.file("art.png"), 64, 64, paint(64, 64, artPixel));
		std::string sheet = "sheet art.png\n";
		for (const ArtSprite& s : ART_SPRITES)
		{
			sheet += std::string("sprite ") + s.name + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
				std::to_string(s.width) + " " + std::to_string(s.height) + " " + std::to_string(s.pivotX) + " " +
				std::to_string(s.pivotY) + "\n";
		}
		writeDescription("art.dat", sheet);

		vx3d::writePng(art.file("stripes.png"), 16, 16, paint(16, 16, stripePixel));
		writeDescription("stripes.dat", "sheet stripes.png\nsprite stripes 0 0 16 16\n");

		// Glyphs 4 wide and 6 high, one cell each; the picture repeats one white cell with a gap on its right.
		vx3d::writePng(art.file("glyphs.png"), 4, 6, paint(4, 6, glyphPixel));
		std::string font = "font glyphs.png\n";
		for (char c = 'a'; c <= 'z'; ++c)
			font += std::string("glyph \"") + c + "\" 0 0 4 6 6\n";
		font += "glyph \" \" 0 0 4 6 6\nglyph \"-\" 0 0 4 6 6\n";
		writeDescription("font.dat", font);
	}
};

} // scenetest
