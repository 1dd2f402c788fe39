// Themes: reading the layers and colours, parallax tiling with the camera, theme sprites and their drift.
#include "SceneTestSupport.h"

#include "gameapp/MaskedImage.h"
#include "gr/EGL_SpriteBatch.h"

#include <cmath>

using scenetest::HEIGHT;
using scenetest::WIDTH;

namespace
{

const char* const THEME = R"(
blockTable = { themes = { hills = {
	color = { r = 20, g = 30, b = 60 },
	groundColor = { r = 110, g = 70, b = 30 },
	staticColor = { r = 1, g = 2, b = 3 },
	bgLayers = { { "sky", "sky", 0.5, 4 }, { "hills", "hill", 1, 2 } },
	fgLayers = { { "grass", "grass", 1, 1 } },
} } }
)";

class ThemesTest : public scenetest::SceneFixture
{
protected:
	// Builds the scene, runs the theme table, then picks the theme by name; with no arguments this
	// is THEME's "hills".
	void setTheme(const char* lua = THEME, const char* name = "hills")
	{
		scene();
		run(lua);
		game->setTheme(name);
	}

	/** Left edges, in pixels, of the quads queued in the 2D batch, in drawing order. */
	std::vector<float> queuedLeftEdges()
	{
		// Each quad takes QUAD_CORNERS * POSITION_FLOATS floats, and the first float is read as
		// its left x in -1..1, mapped to pixels as (x + 1) / 2 * WIDTH; for example, -1 gives 0
		// and 0 gives WIDTH / 2.
		const lang::Array<float>& p = gl->getSpriteBatch()->getPositions();
		std::vector<float> edges;
		const int stride = gr::EGL_SpriteBatch::QUAD_CORNERS * gr::EGL_SpriteBatch::POSITION_FLOATS;
		// A trailing part shorter than a whole quad is ignored.
		for (int at = 0; at + stride <= p.size(); at += stride)
			edges.push_back(std::round((p[at] + 1.f) * 0.5f * float(WIDTH)));
		return edges;
	}
};

TEST_F(ThemesTest, LayersTakeTheirItemsOrTheDefaults)
{
	setTheme(R"(
		blockTable = { themes = { t = {
			color = {}, groundColor = {}, staticColor = {},
			bgLayers = { { "far", "sky" }, { "near", "hill", 0.25, 3, false, 12, v = 7 }, nil, { "lost", "sky" } },
			fgLayers = { { "front", "grass", 2 } },
		} } }
	)",
		"t");
	const lang::Array<GameLua::ThemeLayer>& bg = game->getBackgroundLayers();
	// The nil third entry ends the walk, so "lost" is never read even though a table follows it.
	ASSERT_EQ(bg.size(), 2) << "the walk stops at the first entry that is not a table";
	const GameLua::ThemeLayer& far = bg[0];
	EXPECT_EQ(far.m_spriteName, lang::String("sky"));
	EXPECT_TRUE(far.m_tiled);
	// A two-item entry gets parallax 1, scale 1, no drift and tiling on.
	EXPECT_EQ(far.m_parallax, 1.f);
	EXPECT_EQ(far.m_scale, 1.f);
	EXPECT_EQ(far.m_speed, 0.f);
	EXPECT_EQ(far.m_x, 4.f);
	// 16 is the sky sprite's width at scale 1; the 64-pixel sky tiles at scale 4 elsewhere follow
	// from it.
	EXPECT_EQ(far.m_width, 16.f);
	EXPECT_EQ(far.m_pivotX, 0.f);

	const GameLua::ThemeLayer& near = bg[1];
	EXPECT_FALSE(near.m_tiled);
	// Items three to six and the v key give parallax, scale, tiling, x and drift speed in that
	// order.
	EXPECT_EQ(near.m_parallax, 0.25f);
	EXPECT_EQ(near.m_scale, 3.f);
	EXPECT_EQ(near.m_speed, 7.f);
	EXPECT_EQ(near.m_x, 12.f);

	const lang::Array<GameLua::ThemeLayer>& fg = game->getForegroundLayers();
	ASSERT_EQ(fg.size(), 1);
	EXPECT_EQ(fg[0].m_parallax, 2.f);
	EXPECT_EQ(fg[0].m_height, 4.f);
	EXPECT_EQ(fg[0].m_pivotY, 0.f);
}

TEST_F(ThemesTest, ThemeColoursArePackedWithEveryChannelAtLeastOne)
{
	setTheme(R"(
		blockTable = { themes = { t = {
			color = { r = 0, g = 300, b = 128.7 }, groundColor = {}, staticColor = { r = 1, g = 2, b = 3 },
			bgLayers = {}, fgLayers = {},
		} } }
	)",
		"t");
	EXPECT_EQ(game->getBGColor(), 0xFFFFFFFFu) << "the background colour changes only when the layers are drawn";
	game->drawBackgroundNative();
	// r 0 is raised to 1, g 300 is held at 255 and b 128.7 is cut to 128, giving 0x01, 0xFF and
	// 0x80 under a zero top byte.
	EXPECT_EQ(game->getBGColor(), 0x0001FF80u);
	// The static colour goes to the masked image with a top byte of 0xFF.
	EXPECT_EQ(game->getMaskedImage()->getColor(), 0xFF010203u);
}

TEST_F(ThemesTest, AMissingThemeOrColourTableIsAnError)
{
	scene();
	run(THEME);
	EXPECT_THROW(game->setTheme("desert"), lang::Exception);
	// This theme has every table but staticColor, and lacking it is enough to throw.
	run("blockTable.themes.bare = { color = {}, groundColor = {}, bgLayers = {}, fgLayers = {} }");
	EXPECT_THROW(game->setTheme("bare"), lang::Exception);
}

TEST_F(ThemesTest, TilesShiftWithTheCameraByTheLayersParallax)
{
	setTheme();
	struct Case
	{
		float cameraX;
		std::vector<float> skyEdges; // scale 4, parallax 0.5: a tile every 64 pixels
		std::vector<float> hillEdges; // scale 2, parallax 1: a tile every 32 pixels
		std::vector<float> skyAloneEdges; // drawn alone, a background layer ignores its parallax
	};
	const Case cases[] = {
		{0.f, {-64.f, 0.f, 64.f}, {-32.f, 0.f, 32.f, 64.f}, {-64.f, 0.f, 64.f}},
		{20.f, {-14.f, 50.f}, {-20.f, 12.f, 44.f, 76.f}, {-20.f, 44.f}},
	};
	// At camera x 20 the hill tiles, with parallax 1, move 20 to the left: -20, then one every 32.
	// The sky drawn alone moves by the whole 20 as well, to -20 and 44.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.cameraX);
		// Reset before each draw, so queuedLeftEdges sees only that draw's quads.
		gl->getSpriteBatch()->reset();
		game->setTopLeft(c.cameraX, -40.f);
		game->drawLayer(0);
		EXPECT_EQ(queuedLeftEdges(), c.skyAloneEdges);
		gl->getSpriteBatch()->reset();
		game->drawBackgroundNative();
		// drawBackgroundNative queues the layers in order, so all sky tiles come before the hill
		// tiles.
		std::vector<float> expected = c.skyEdges;
		expected.insert(expected.end(), c.hillEdges.begin(), c.hillEdges.end());
		EXPECT_EQ(queuedLeftEdges(), expected);
	}
	gl->getSpriteBatch()->reset();
}

TEST_F(ThemesTest, ACompositeLayerTilesLikeASprite)
{
	// One part, the sky tile with its pivot on the reference point: the composite tiles as the sky does.
	writeDescription("ridge.dat", "compo\ncomposite ridge\npart sky 0 0\n");
	// The composite set must exist before setTheme so the layer's sprite name "ridge" resolves;
	// its one part has the same parallax and scale as THEME's sky, so it gives the sky's edges at
	// camera 20.
	resources->createCompoSpriteSet("ridge.dat", false);
	setTheme(R"(
		blockTable = { themes = { t = {
			color = {}, groundColor = {}, staticColor = {},
			bgLayers = { { "ridge", "ridge", 0.5, 4 } },
			fgLayers = {},
		} } }
	)",
		"t");
	game->setTopLeft(20.f, -40.f);
	game->drawBackgroundNative();
	const std::vector<float> expected = {-14.f, 50.f};
	EXPECT_EQ(queuedLeftEdges(), expected);
	gl->getSpriteBatch()->reset();
}

TEST_F(ThemesTest, UntiledLayerIsDrawnOnceAndADriftingLayerFollowsTheGameTimer)
{
	setTheme(R"(
		blockTable = { themes = { t = {
			color = {}, groundColor = {}, staticColor = {},
			bgLayers = { { "moon", "sun", 0.5, 2, false, 30 }, { "clouds", "sky", 1, 1, true, 0, v = 8 } },
			fgLayers = {},
		} } }
		gameTimer = 3
	)",
		"t");
	game->setTopLeft(20.f, -16.f);
	game->drawBackgroundNative();
	// The moon once at 30 - 20 * 0.5 / 2 = 25, its pivot 4 in from its left edge. The clouds shift by
	// 3 * 8 = 24, taken modulo the 16-pixel tile, plus the camera: the tiles start 12 pixels to the left.
	const std::vector<float> expected = {21.f, -12.f, 4.f, 20.f, 36.f, 52.f, 68.f, 84.f};
	// One moon quad, then seven cloud tiles 16 apart from -12.
	EXPECT_EQ(queuedLeftEdges(), expected);
	gl->getSpriteBatch()->reset();
}

TEST_F(ThemesTest, ParallaxLayersAtTwoCameraPositions)
{
	setTheme();
	game->createThemeSprite("sun", "sun", 30.f, -30.f, 1.f, 1.f, 0.f, 0.f, 0.f);
	const float cameras[] = {0.f, 20.f};
	for (float cameraX : cameras)
	{
		SCOPED_TRACE(cameraX);
		game->setTopLeft(cameraX, -40.f);
		game->drawBackgroundNative();
		// Each camera position is drawn once before beginFrame; only the background and foreground
		// drawn between beginFrame and endFrame are compared with the image named for that camera
		// x.
		beginFrame();
		game->drawBackgroundNative();
		game->drawForegroundNative();
		EXPECT_TRUE(endFrame("theme-camera-" + std::to_string(int(cameraX))));
	}
}

TEST_F(ThemesTest, LayerIndexOutOfRangeChangesAndDrawsNothing)
{
	setTheme();
	// THEME has layers 0 to 2 (two background, then one foreground), so 3 is one past the end, and
	// -1 and 1e30 are far outside.
	const float outside[] = {-1.f, 3.f, 1e30f};
	for (float index : outside)
	{
		SCOPED_TRACE(index);
		game->createThemeSprite("x", "sun", 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, index);
		game->modifyThemeSprite("x", 1.f, 1.f, 1.f, 1.f, 0.f, index);
		game->removeThemeSprite("x", index);
		game->drawLayer(index);
		EXPECT_TRUE(gl->getSpriteBatch()->isEmpty());
	}
	// Not one of the calls above added a sprite to any layer.
	for (const auto* layers : {&game->getBackgroundLayers(), &game->getForegroundLayers()})
		for (int i = 0; i < layers->size(); ++i)
			EXPECT_EQ((*layers)[i].m_sprites.size(), 0);
}

TEST_F(ThemesTest, LayerOfAnUnknownSpriteOrOfScaleZeroHasNoTiles)
{
	setTheme(R"(
		blockTable = { themes = { t = {
			color = {}, groundColor = {}, staticColor = {},
			bgLayers = { { "gone", "no such sprite" }, { "flat", "sky", 1, 0 } },
			fgLayers = { { "gone", "no such sprite" } },
		} } }
	)",
		"t");
	game->drawBackgroundNative();
	game->drawLayer(0);
	game->drawLayer(1);
	EXPECT_TRUE(gl->getSpriteBatch()->isEmpty());
	game->drawForegroundNative();
	// The foreground's only layer names no known sprite, so the one quad of 4 vertices is the
	// ground.
	EXPECT_EQ(gl->getSpriteBatch()->getVertexCount(), 4) << "the ground alone";
	gl->getSpriteBatch()->reset();
}

TEST_F(ThemesTest, ThemeSpritesAreFoundByNameInTheirLayer)
{
	setTheme();
	game->createThemeSprite("cloud", "sun", 1.f, 2.f, 1.f, 1.f, 0.f, 0.f, 0.f);
	game->createThemeSprite("cloud", "sun", 3.f, 4.f, 1.f, 1.f, 0.f, 5.f, 0.f);
	// Index 2 is past the two background layers, so the bird goes to the foreground layer.
	game->createThemeSprite("bird", "no such sprite", 5.f, 6.f, 1.f, 1.f, 0.f, 0.f, 2.f);
	game->modifyThemeSprite("cloud", 7.f, 8.f, 2.f, 3.f, 0.5f, 0.f);
	const lang::Array<GameLua::ThemeSprite>& sky = game->getBackgroundLayers()[0].m_sprites;
	ASSERT_EQ(sky.size(), 2);
	EXPECT_EQ(sky[0].m_x, 7.f) << "the first of the name changes";
	EXPECT_EQ(sky[0].m_scaleY, 3.f);
	EXPECT_EQ(sky[1].m_x, 3.f);
	EXPECT_EQ(game->getForegroundLayers()[0].m_sprites.size(), 1) << "index 2 is the first foreground layer";

	// Removes only the first "cloud", leaving the second, whose speed is 5.
	game->removeThemeSprite("cloud", 0.f);
	ASSERT_EQ(sky.size(), 1);
	EXPECT_EQ(sky[0].m_speed, 5.f);

	// A sprite of an unknown name is kept but never drawn.
	game->drawLayer(2);
	// The grass tiles are 16 pixels wide, from -16 across the screen.
	const std::vector<float> tiles = {-16.f, 0.f, 16.f, 32.f, 48.f, 64.f, 80.f};
	EXPECT_EQ(queuedLeftEdges(), tiles) << "the grass, and nothing for the bird";
	gl->getSpriteBatch()->reset();
}

TEST_F(ThemesTest, DriftingSpriteWrapsToTheLeftEdgeOncePastTheRight)
{
	setTheme(R"(
		blockTable = { themes = { t = {
			color = {}, groundColor = {}, staticColor = {},
			bgLayers = { { "sky", "sky", 1, 4, true, 0 } },
			fgLayers = {},
		} } }
		minWorldScale = 0.5
	)",
		"t");
	// The right edge in the comment below uses the minimum world scale 0.5, not the world scale
	// set here.
	game->setWorldScale(1.f);
	EXPECT_EQ(game->getMinWorldScale(), 0.5f);
	// right edge = 0 + 96 * 16 / (16 * 0.5) = 192; left = -0.5 * 16 * 4 + 0 - 1.1 * 8 = -40.8
	game->createThemeSprite("sun", "sun", 190.f, 0.f, 1.f, 1.f, 0.f, 10.f, 0.f);
	const GameLua::ThemeSprite& sun = game->getBackgroundLayers()[0].m_sprites[0];
	game->updateThemeSprite(1.f); // position 186 before the move: not past the edge yet
	EXPECT_FLOAT_EQ(sun.m_x, 200.f);
	game->updateThemeSprite(1.f); // 196 is past 192
	// The left edge -40.8 plus the sun sprite's pivot, 4.
	EXPECT_FLOAT_EQ(sun.m_x, -40.8f + 4.f);
}

} // namespace
