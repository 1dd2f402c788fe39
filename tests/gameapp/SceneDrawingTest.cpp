// Scene drawing: camera and view setters, game objects with the trails and particles, 2D primitives.
#include "SceneTestSupport.h"

#include "gameapp/Particles.h"
#include "gr/EGL_SpriteBatch.h"

namespace
{

// Lua that clears objects.world and objects.joints and defines one particle type, sparks: it lives
// 5, keeps scale 1 from birth to end, is born exactly where it is placed, and uses the 2 x 2 spark
// sprite of the art sheet.
const char* const SPARKS = R"(
objects.world = {} objects.joints = {}
particleTable = { particles = { sparks = { lifeTime = 5, minScaleBegin = 1, maxScaleBegin = 1,
	minScaleEnd = 1, maxScaleEnd = 1, randomizeBirthPosition = false, sprites = { "spark" } } } }
)";

class SceneDrawingTest : public scenetest::SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		// The base SetUp asserts that GL is available; without this return, scene() would build a
		// host on a context that was never created.
		if (HasFatalFailure())
			return;
		scene();
		run(SPARKS);
	}

	// Both accessors dereference what the context hands out, so they hold only after SetUp
	// succeeded.
	gr::Context::DrawState& state() { return *gl->getDrawState(); }
	gr::EGL_SpriteBatch& batch() { return *gl->getSpriteBatch(); }

	/** A box of the given sprite at world position (x, y); density 0 makes it static. */
	void box(const char* name, const char* sprite, float x, float y, float density, bool glider = false, float z = 0.f)
	{
		game->createBox(name, sprite, x, y, 0.4f, 0.4f, density, 0.5f, 0.1f, true, glider, z);
	}
};

TEST_F(SceneDrawingTest, BackgroundColourChannelsAreClampedAndNeverZero)
{
	struct Case
	{
		float r, g, b;
		uint32_t packed;
	};
	// Each channel is truncated and clamped, and the zeros of the first case come out as 1. For
	// example, 300 gives 0xFF, 128.7 gives 0x80 and -5 gives 0x01, so the second case packs to
	// 0x00FF8001.
	const Case cases[] = {
		{0.f, 0.f, 0.f, 0x00010101u},
		{300.f, 128.7f, -5.f, 0x00FF8001u},
		{0.5f, 255.f, 1e30f, 0x0000FFFFu},
	};
	for (const Case& c : cases)
	{
		game->setBGColor(c.r, c.g, c.b);
		EXPECT_EQ(game->getBGColor(), c.packed) << c.r << " " << c.g << " " << c.b;
	}
}

TEST_F(SceneDrawingTest, ViewSettersTakeTheirNumbersAsTheScriptsGiveThem)
{
	// The limits keep the first and third arguments, truncated toward zero: -10.7 becomes -10 and
	// 2000.9 becomes 2000. The camera and scales keep their fractions.
	run("setLevelLimits(-10.7, 5, 2000.9, 7) setTopLeft(12.5, -40) minWorldScale = 0.25 setWorldScale(1.5)");
	EXPECT_EQ(game->getLevelLimits()[0], -10);
	EXPECT_EQ(game->getLevelLimits()[1], 2000);
	EXPECT_EQ(game->getCameraX(), 12.5f);
	EXPECT_EQ(game->getCameraY(), -40.f);
	EXPECT_EQ(game->getWorldScale(), 1.5f);
	EXPECT_EQ(game->getMinWorldScale(), 0.25f);
	run("minWorldScale = nil setWorldScale(2)");
	EXPECT_EQ(game->getMinWorldScale(), 0.25f) << "kept when the script has no number";
}

TEST_F(SceneDrawingTest, RenderStateTakesTheArgumentsByCount)
{
	// How many arguments are given picks what is set. Three set only tx and ty. Six also set
	// scaleY and rotation, and b follows rotation as its sine. The origin is set only when a
	// seventh argument completes its pair.
	run("setRenderState(1, 2, 3)");
	EXPECT_EQ(state().tx, 1.f);
	EXPECT_EQ(state().ty, 2.f);
	EXPECT_EQ(state().scaleX, 1.f) << "a lone third argument is ignored";
	run("setRenderState(4, 5, 6, 7, 0.5, 8)");
	EXPECT_EQ(state().scaleY, 7.f);
	EXPECT_FLOAT_EQ(state().b, std::sin(0.5f));
	EXPECT_EQ(state().rotation, 0.5f);
	EXPECT_EQ(state().originX, 0.f) << "the origin needs both of its arguments";
	run("setRenderState(0, 0, 1, 1, 0, 9, 10)");
	EXPECT_EQ(state().originY, 10.f);
}

TEST_F(SceneDrawingTest, PrimitiveColoursAreClampedToTheirRangesBeforePacking)
{
	// These colours are on 0..1 and become 0..255, with four vertices of four channels each. So 2
	// gives 255, -1 gives 0 and 0.5 gives 127. The line below takes its channels on 0..255, so 300
	// is clamped to 255 and -4 to 0.
	game->drawRect(2.f, -1.f, 0.5f, 1.f, 0.f, 0.f, 10.f, 10.f, false);
	const lang::Array<float>& c = batch().getColours();
	ASSERT_EQ(c.size(), 16);
	EXPECT_EQ(c[0], 255.f);
	EXPECT_EQ(c[1], 0.f);
	EXPECT_FLOAT_EQ(c[2], 127.f);
	EXPECT_EQ(c[3], 255.f);
	batch().reset();
	game->drawLine2D(0.f, 5.f, 50.f, 5.f, 1.f, 300.f, -4.f, 0.f, 255.f);
	EXPECT_EQ(batch().getColours()[0], 255.f);
	EXPECT_EQ(batch().getColours()[1], 0.f);
	batch().reset();
}

TEST_F(SceneDrawingTest, NumbersBeyondTheIntegersAreDrawnAtTheEdgeOfTheRange)
{
	// NaN becomes 0 and 1e30 becomes the largest int. The draws that follow only have to finish.
	run("setLevelLimits(0/0, 0, 1e30, 0)");
	EXPECT_EQ(game->getLevelLimits()[0], 0);
	EXPECT_EQ(game->getLevelLimits()[1], 2147483647);
	run("drawRect(1, 1, 1, 1, -1e30, 0/0, 1e30, 10, false) drawLine2D(0, 0, 1e30, 5, 1e30, 1, 1, 1, 1)");
	run("drawRectLines(0/0, 0, 1e30, 1e30, 0, 1, 1, 1, 1) drawTexturedRect('sky', -1e30, 0, 0/0, 1e30, false)");
	batch().reset();
}

TEST_F(SceneDrawingTest, RectangleResetsTheDrawStateUnlessToldToKeepIt)
{
	state().scaleX = 2.f;
	// With the state kept, scaleX 2 puts the right edge at world 20 on pixel 40, which is 80/96 -
	// 1 in clip space. After the reset below, the same edge lands at 40/96 - 1.
	game->drawRect(1.f, 1.f, 1.f, 1.f, 10.f, 0.f, 20.f, 10.f, true);
	EXPECT_FLOAT_EQ(batch().getPositions()[3], 40.f * 2.f / scenetest::WIDTH - 1.f) << "right edge scaled";
	batch().reset();
	game->drawRect(1.f, 1.f, 1.f, 1.f, 10.f, 0.f, 20.f, 10.f, false);
	EXPECT_EQ(state().scaleX, 1.f);
	EXPECT_FLOAT_EQ(batch().getPositions()[3], 20.f * 2.f / scenetest::WIDTH - 1.f);
	batch().reset();
}

TEST_F(SceneDrawingTest, TexturedRectangleOfAnUnknownSpriteOnlyResetsTheState)
{
	state().alpha = 0.5f;
	// An unknown sprite still resets alpha to 1 but adds no vertices, while a known one adds one
	// quad.
	game->drawTexturedRect("no such sprite", 0.f, 0.f, 10.f, 10.f, false);
	EXPECT_EQ(state().alpha, 1.f);
	EXPECT_TRUE(batch().isEmpty());
	game->drawTexturedRect("sky", 0.f, 0.f, 10.f, 10.f, false);
	EXPECT_EQ(batch().getVertexCount(), 4);
	batch().reset();
}

TEST_F(SceneDrawingTest, FrontObjectsAreDrawnInReverseOrderOfTheirSpriteNames)
{
	// Three front circles at one place: c, then b, then a on top.
	const char* const names[] = {"b", "a", "c"};
	// The red circle, a, is drawn last and ends up on top. The black background is stored as
	// 0x010101, so the test pixel at 43 shows almost no red.
	for (const char* name : names)
		game->createCircle(name, name, 2.5f, 1.5f, 0.3f, 1.f, 0.5f, 0.1f, false, 999.f);
	game->setBGColor(0.f, 0.f, 0.f);
	beginFrame();
	game->drawGameNative();
	gl->present();
	const scenetest::Rgba middle = pixelAt(50, 30);
	EXPECT_EQ(middle.r, 255);
	EXPECT_EQ(middle.g, 0);
	// Shown at twice their size at the same place: 12 pixels wide around (50, 30).
	EXPECT_EQ(pixelAt(45, 30).r, 255);
	EXPECT_LT(pixelAt(43, 30).r, 8);
}

TEST_F(SceneDrawingTest, SceneWithBlocksACircleATrailAndParticles)
{
	box("floor", "block", 1.f, 2.5f, 0.f);
	box("crate", "crate", 2.5f, 2.5f, 0.f);
	game->setTexture("crate", "stripes");
	box("box", "block", 1.5f, 1.f, 1.f);
	game->createCircle("glider", "ball", 3.5f, 1.f, 0.2f, 1.f, 0.5f, 0.1f, true, 0.f);
	box("lost", "no such sprite", 4.f, 2.f, 1.f);
	const float trail[][2] = {{10.f, 5.f}, {16.f, 5.f}, {22.f, 5.f}, {28.f, 5.f}};
	for (const auto& p : trail)
		game->addToTrajectory(1.f, p[0], p[1]);
	game->addPuffToTrajectory(1.f, 34.f, 5.f);
	// The last flag puts the second spark on the other particle list, which the next test shows
	// drawParticlesNative skips.
	game->getParticles()->addParticles("sparks", 1.f, 84.f, 54.f, 0.f, 0.f, 0.f, true, false);
	game->getParticles()->addParticles("sparks", 1.f, 90.f, 54.f, 0.f, 0.f, 0.f, true, true);

	// Each camera, at scale 1 and at scale 0.75, is compared with its own expected image.
	const float cameras[][3] = {{0.f, 0.f, 1.f}, {-8.f, -4.f, 0.75f}};
	for (const auto& c : cameras)
	{
		SCOPED_TRACE(c[2]);
		game->setBGColor(30.f, 30.f, 40.f);
		game->setTopLeft(c[0], c[1]);
		game->setWorldScale(c[2]);
		beginFrame();
		game->drawGameNative();
		EXPECT_TRUE(endFrame(c[2] == 1.f ? "scene" : "scene-zoomed"));
	}
}

TEST_F(SceneDrawingTest, ScreenParticlesDrawOnlyTheMainList)
{
	game->getParticles()->addParticles("sparks", 1.f, 10.f, 10.f, 0.f, 0.f, 0.f, true, false);
	game->getParticles()->addParticles("sparks", 1.f, 20.f, 10.f, 0.f, 0.f, 0.f, true, true);
	*gl->getDrawState() = gr::Context::DrawState();
	run("drawParticlesNative()");
	// Only the spark on the main list is drawn: one quad, so 4 vertices.
	EXPECT_EQ(batch().getVertexCount(), 4);
	batch().reset();
}

} // namespace
