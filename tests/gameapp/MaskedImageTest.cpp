// Masked image: quads placed like the context's own images, the pattern fixed in the scene, runs of image pairs.
#include "SceneTestSupport.h"

#include "game/SpriteSheet.h"
#include "gameapp/MaskedImage.h"
#include "gr/EGL_SpriteBatch.h"
#include "gr/Shader.h"

#include <cmath>

using scenetest::WIDTH;

namespace
{

class MaskedImageTest : public scenetest::SceneFixture
{
protected:
	lang::Ptr<MaskedImage> masked;

	void SetUp() override
	{
		SceneFixture::SetUp();
		if (!HasFatalFailure())
			masked = new MaskedImage(gl);
	}

	void TearDown() override
	{
		masked = nullptr;
		SceneFixture::TearDown();
	}

	gr::Image* stripes() { return resources->getSpriteSheet("stripes")->getImage(); }
	game::Sprite* crate() { return resources->getSprite("crate"); }
	gr::Context::DrawState& state() { return *gl->getDrawState(); }
};

TEST_F(MaskedImageTest, OpenGLContextMasksWithTheStraightAlphaShader)
{
	ASSERT_NE(masked->getShader(), nullptr);
	EXPECT_EQ(masked->getShader()->getName(), lang::String("sprite-straightalpha"));
}

TEST_F(MaskedImageTest, QuadIsDroppedOnlyWhenWhollyOffTheScreen)
{
	// The crate is 12 wide with its pivot at 6: at x = 102 its left edge is at 96, the right screen edge.
	masked->draw(102.f, 20.f, stripes(), crate(), false);
	EXPECT_EQ(masked->getPositions().size(), 0);
	EXPECT_EQ(masked->getTextureImage(), nullptr);
	masked->draw(101.95f, 20.f, stripes(), crate(), false); // left edge at X = 0.999
	EXPECT_EQ(masked->getPositions().size(), MaskedImage::QUAD_VERTICES);
	EXPECT_EQ(masked->getTextureImage(), stripes());
	EXPECT_EQ(masked->getSpriteImage(), crate()->getSpriteSheet()->getImage());
}

TEST_F(MaskedImageTest, PatternTilesEveryTextureImageWidthOfTheScene)
{
	// A 16 x 16 picture in a 16 x 16 texture: u = drawing position / 16, whatever the camera does.
	state().tx = -10.f;
	state().scaleX = 2.f;
	masked->draw(22.f, 6.f, stripes(), crate(), false);
	const lang::Array<MaskedImage::Vertex>& t = masked->getTextureCoordinates();
	ASSERT_EQ(t.size(), 6);
	EXPECT_FLOAT_EQ(t[0].v[0], 22.f / 16.f) << "the top-left corner's offset from the point is 0";
	EXPECT_FLOAT_EQ(t[0].v[1], 6.f / 16.f);
	EXPECT_FLOAT_EQ(t[5].v[0], 34.f / 16.f) << "the bottom-right corner lies 12 further";
	EXPECT_FLOAT_EQ(t[5].v[1], 18.f / 16.f);
	// The sprite's own coordinates address the crate in its 64 x 64 sheet.
	const lang::Array<MaskedImage::Vertex>& s = masked->getSpriteCoordinates();
	EXPECT_FLOAT_EQ(s[0].v[0], 48.f / 64.f);
	EXPECT_FLOAT_EQ(s[5].v[0], 60.f / 64.f);
	EXPECT_FLOAT_EQ(s[5].v[1], 12.f / 64.f);
	// Positions go through the draw state: (22 - 6 - 10) * 2 = 12 pixels.
	EXPECT_FLOAT_EQ(masked->getPositions()[0].v[0], 12.f * 2.f / WIDTH - 1.f);
}

TEST_F(MaskedImageTest, EachRunOfQuadsKeepsItsOwnImages)
{
	gr::Image* sheet = crate()->getSpriteSheet()->getImage();
	masked->draw(10.f, 10.f, stripes(), crate(), false);
	masked->draw(30.f, 10.f, stripes(), crate(), false);
	masked->draw(50.f, 10.f, sheet, crate(), false);
	const lang::Array<MaskedImage::Run>& runs = masked->getRuns();
	ASSERT_EQ(runs.size(), 2);
	EXPECT_EQ(runs[0].texture, stripes());
	EXPECT_EQ(runs[0].vertexCount, 12);
	EXPECT_EQ(runs[1].texture, sheet);
	EXPECT_EQ(runs[1].firstVertex, 12);
	EXPECT_EQ(masked->getTextureImage(), sheet) << "the last pair is still the one recorded last";
}

TEST_F(MaskedImageTest, FlushWithNothingRecordedLeavesTheSpriteBatchAlone)
{
	gl->fillRect(0xFFFF0000, 0, 0, 4, 4);
	masked->flush();
	EXPECT_FALSE(gl->getSpriteBatch()->isEmpty());
	masked->draw(10.f, 10.f, stripes(), crate(), false);
	masked->flush();
	EXPECT_TRUE(gl->getSpriteBatch()->isEmpty()) << "the masked quads go over what was queued";
	EXPECT_EQ(masked->getPositions().size(), 0);
	EXPECT_EQ(masked->getRuns().size(), 0);
	EXPECT_EQ(masked->getTextureImage(), nullptr);
}

TEST_F(MaskedImageTest, ColourChannelsArePackedUnmasked)
{
	masked->setColor(1.f, 2.9f, 3.f);
	EXPECT_EQ(masked->getColor(), 0xFF010203u);
	masked->setColor(0.f, 256.f, 0.f);
	EXPECT_EQ(masked->getColor(), 0xFF010000u) << "a channel above 255 spills over";
	masked->setColor(-1.f, std::nanf(""), 5.f);
	EXPECT_EQ(masked->getColor(), 0xFF000005u) << "below 0 and not a number are 0";
	masked->setColor(0.f, 0.f, 1e30f);
	EXPECT_EQ(masked->getColor(), 0xFFFFFFFFu) << "beyond the unsigned range is its top, spilling everywhere";
}

TEST_F(MaskedImageTest, MaskedObjectsShowTheirTexturesThroughTheirSprites)
{
	gl->clear(0xFF000000, true, true, false);
	gl->fillRect(0xFF808080, 0, 40, 96, 24); // the sprite batch's work lies below the masked quads
	masked->draw(20.f, 20.f, stripes(), crate(), false);
	state().a = 0.f; // a quarter turn about the crate's middle
	state().b = 1.f;
	state().c = -1.f;
	state().d = 0.f;
	state().rotation = 1.5707964f;
	state().originX = 6.f;
	state().originY = 6.f;
	masked->draw(50.f, 44.f, stripes(), crate(), false);
	masked->draw(80.f, 20.f, crate()->getSpriteSheet()->getImage(), crate(), false);
	masked->flush();
	EXPECT_TRUE(endFrame("masked-objects"));
}

} // namespace
