// Sprites and sheets: records, anchors, texture coordinates and the two ways of drawing an image.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "game/Anchor.h"
#include "game/SpriteSheet.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

using game::Anchor;
using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

// Loads game::SpriteSheet from descriptions written into a scratch folder, or builds one directly
// over an image already loaded. It then checks the resulting sprites: their fields, the texture
// coordinates computed from the RecordingContext's texture size, and where draw places the image
// for each anchor pair. A texture width of zero sends drawing through the source-rectangle path
// instead of prepared texture coordinates. ParseAnchorTest covers the parser that turns keyword
// strings into the same anchor constants.
class SpriteSheetTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;

	// Each call rewrites sheet.dat. The returned Ptr owns the new sheet.
	lang::Ptr<game::SpriteSheet> load(const std::string& description)
	{
		const std::string name = folder.writeDescription("sheet.dat", description);
		return new game::SpriteSheet(&context, name.c_str());
	}
};

TEST_F(SpriteSheetTest, RecordsBecomeSpritesAndALaterNameReplacesAnEarlierOne)
{
	// Fields are name, x, y, width, height and pivot. twin appears twice, and the second record,
	// width 5, replaces the first, which leaves 2 sprites.
	lang::Ptr<game::SpriteSheet> sheet = load("sheet page.png\n"
											  "sprite box 16 0 16 16 3 4\n"
											  "sprite twin 0 0 1 1\n"
											  "sprite twin 2 2 5 6\n");
	ASSERT_EQ(2, sheet->getSprites().size());
	game::Sprite* box = sheet->getSprites().get("box");
	EXPECT_EQ(sheet.ptr(), box->getSpriteSheet());
	EXPECT_EQ(16, box->getX());
	EXPECT_EQ(0, box->getY());
	EXPECT_EQ(3, box->getPivotX());
	EXPECT_EQ(4, box->getPivotY());
	EXPECT_EQ(5, sheet->getSprites().get("twin")->getWidth());
	EXPECT_EQ(nullptr, sheet->getSprites().get("missing").ptr());
}

TEST_F(SpriteSheetTest, CountOfZeroKeepsTheImageWithoutSprites)
{
	// A sheet with no sprite records still loads and keeps its image.
	lang::Ptr<game::SpriteSheet> sheet = load("sheet page.png\n");
	EXPECT_NE(nullptr, sheet->getImage());
	EXPECT_EQ(0, sheet->getSprites().size());
}

TEST_F(SpriteSheetTest, TextureCoordinatesAreTheRectangleOverTheTextureSize)
{
	context.textureWidth = 64;
	context.textureHeight = 32;
	lang::Ptr<game::SpriteSheet> sheet = load("sheet page.png\nsprite s 16 0 16 16\n");
	const float* uv = sheet->getSprites().get("s")->getTextureCoordinates();
	// The x values are 16 / 64 = 0.25 and 32 / 64 = 0.5, and the y values are 0 / 32 = 0 and 16 /
	// 32 = 0.5. The eight floats are u, v pairs for top-left, top-right, bottom-left and
	// bottom-right.
	const float expected[8] = {0.25f, 0.f, 0.5f, 0.f, 0.25f, 0.5f, 0.5f, 0.5f};
	for (int i = 0; i < 8; ++i)
		EXPECT_FLOAT_EQ(expected[i], uv[i]) << i;

	sheet->getSprites().get("s")->draw(&context, 10, 20, Anchor::TOP, Anchor::LEFT);
	ASSERT_EQ(1u, context.draws.size());
	// With a texture, the draw goes through the prepared path and carries the sprite's coordinates
	// with it.
	EXPECT_TRUE(context.draws[0].prepared);
	EXPECT_FLOAT_EQ(0.5f, context.draws[0].texCoords[7]);
}

TEST_F(SpriteSheetTest, ImageWithoutTextureIsDrawnFromTheSourceRectangle)
{
	// A texture width of 0 sends drawing through the source-rectangle path.
	context.textureWidth = 0;
	lang::Ptr<game::SpriteSheet> sheet = load("sheet page.png\nsprite s 16 8 10 5\n");
	sheet->getSprites().get("s")->draw(&context, 1, 2, 30, 40, Anchor::TOP, Anchor::LEFT);
	ASSERT_EQ(1u, context.draws.size());
	const gametest::ImageDraw& d = context.draws[0];
	EXPECT_FALSE(d.prepared);
	EXPECT_EQ(16, d.srcX);
	EXPECT_EQ(8, d.srcY);
	EXPECT_EQ(10, d.srcWidth);
	EXPECT_EQ(5, d.srcHeight);
	// The source stays 10 x 5 while the destination takes the requested 30 x 40.
	EXPECT_FLOAT_EQ(30, d.width);
	EXPECT_FLOAT_EQ(40, d.height);
}

// One anchor pair, a draw scale, and the expected top-left corner.
struct AnchorCase
{
	int vertical;
	int horizontal;
	float scale;
	float x, y; // where the sprite's top-left lands for a draw at (100, 100)
};

// Sprite 10 x 5 with pivot (3, 4); the offsets never scale with the drawn size.
TEST_F(SpriteSheetTest, AnchorsMoveTheBoxByTheSpritesOwnSizeAndPivot)
{
	lang::Ptr<game::SpriteSheet> sheet = load("sheet page.png\nsprite s 0 0 10 5 3 4\n");
	game::Sprite* s = sheet->getSprites().get("s");
	// For 10 x 5 with pivot (3, 4): VCENTER/HCENTER gives 100 - 10/2 = 95 and 100 - 5/2 = 98 with
	// integer halving. BOTTOM/RIGHT gives 90 and 95, and either pivot pair gives 97 and 96. Scale
	// 2 keeps these offsets, and the values 7 and 9 move nothing.
	const AnchorCase cases[] = {
		{Anchor::TOP, Anchor::LEFT, 1, 100, 100},
		{Anchor::VCENTER, Anchor::HCENTER, 1, 95, 98},
		{Anchor::BOTTOM, Anchor::RIGHT, 1, 90, 95},
		{Anchor::BASELINE, Anchor::HPIVOT, 1, 97, 96},
		{Anchor::VPIVOT, Anchor::HPIVOT, 1, 97, 96},
		{Anchor::BOTTOM, Anchor::RIGHT, 2, 90, 95},
		{Anchor::VPIVOT, Anchor::HPIVOT, 2, 97, 96},
		{7, 9, 1, 100, 100},
	};
	for (const AnchorCase& c : cases)
	{
		context.draws.clear();
		// Scale 1 uses the overload without a size. Other scales pass 10 x 5 times the scale.
		if (c.scale == 1)
			s->draw(&context, 100, 100, c.vertical, c.horizontal);
		else
			s->draw(&context, 100, 100, 10 * c.scale, 5 * c.scale, c.vertical, c.horizontal);
		ASSERT_EQ(1u, context.draws.size());
		EXPECT_FLOAT_EQ(c.x, context.draws[0].x) << c.vertical << "/" << c.horizontal << " x" << c.scale;
		EXPECT_FLOAT_EQ(c.y, context.draws[0].y) << c.vertical << "/" << c.horizontal << " x" << c.scale;
		// Only the drawn width follows the scale.
		EXPECT_FLOAT_EQ(10 * c.scale, context.draws[0].width);
	}
}

TEST_F(SpriteSheetTest, SheetOverAnImageAddsSpritesAndReplacesByName)
{
	lang::Ptr<gr::Image> image = context.loadImage("page.png");
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
	EXPECT_EQ(image.ptr(), sheet->getImage());
	game::Sprite* first = sheet->addSprite("g", 0, 0, 4, 4, 0, 0);
	// The same name produces a new sprite, and the sheet keeps the newer one.
	game::Sprite* second = sheet->addSprite("g", 4, 0, 6, 4, 0, 3);
	EXPECT_NE(first, second);
	EXPECT_EQ(second, sheet->getSprites().get("g").ptr());
}

TEST_F(SpriteSheetTest, FieldsAreSixteenBitAndSignExtended)
{
	lang::Ptr<gr::Image> image = context.loadImage("page.png");
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
	// Only the low 16 bits are kept: 0x10005 becomes 5, and 65535 read as signed 16-bit becomes
	// -1.
	game::Sprite* s = sheet->addSprite("g", 0x10005, -2, 3, 4, -7, 65535);
	EXPECT_EQ(5, s->getX());
	EXPECT_EQ(-2, s->getY());
	EXPECT_EQ(-7, s->getPivotX());
	EXPECT_EQ(-1, s->getPivotY());
}

TEST(ParseAnchorTest, KeywordsSetTheirOwnAxisAndUnknownOnesThrow)
{
	Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
	// Null and the empty string both leave the anchor unchanged.
	game::parseAnchor(anchor, nullptr);
	game::parseAnchor(anchor, "");
	EXPECT_EQ(Anchor::VPIVOT, anchor.vertical);
	EXPECT_EQ(Anchor::HPIVOT, anchor.horizontal);

	// Each keyword sets only its own axis, so the two calls combine.
	game::parseAnchor(anchor, "BOTTOM");
	game::parseAnchor(anchor, "HCENTER");
	EXPECT_EQ(Anchor::BOTTOM, anchor.vertical);
	EXPECT_EQ(Anchor::HCENTER, anchor.horizontal);

	// A keyword's index in the list equals its constant. Vertical keywords leave horizontal at
	// HCENTER.
	const char* vertical[] = {"TOP", "VCENTER", "BOTTOM", "BASELINE", "VPIVOT"};
	for (int i = 0; i < 5; ++i)
	{
		game::parseAnchor(anchor, vertical[i]);
		EXPECT_EQ(i, anchor.vertical);
		EXPECT_EQ(Anchor::HCENTER, anchor.horizontal);
	}
	const char* horizontal[] = {"LEFT", "HCENTER", "RIGHT", "HPIVOT"};
	for (int i = 0; i < 4; ++i)
	{
		game::parseAnchor(anchor, horizontal[i]);
		EXPECT_EQ(i, anchor.horizontal);
	}

	// Matching is case-sensitive and covers the whole string, so "top" and "TOPLEFT" are both
	// rejected.
	EXPECT_EQ("Invalid anchor: top", thrownMessage<lang::Exception>([&] { game::parseAnchor(anchor, "top"); }));
	EXPECT_EQ("Invalid anchor: TOPLEFT",
		thrownMessage<lang::Exception>([&] { game::parseAnchor(anchor, "TOPLEFT"); }));
}

} // namespace
