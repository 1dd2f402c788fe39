// Composite sprites: reading sets, bounds from the parts, anchors, rotation about the reference point.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "game/Anchor.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

using game::Anchor;
using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

/** Finds sprites in one sheet. */
struct SheetProvider : game::SpriteProvider
{
	// Must be set before any lookup; SetUp points it at the fixture sheet.
	game::SpriteSheet* sheet = nullptr;
	// Returns whatever the sheet's map gives for a name it lacks, and the set's loader turns that
	// into the error checked at 420.
	game::Sprite* getSprite(const lang::String& name) override { return sheet->getSprites().get(name); }
};

class CompoSpriteTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
	lang::Ptr<game::SpriteSheet> sheet;
	SheetProvider provider;

	void SetUp() override
	{
		// Sprite lines give name, x, y, width, height and an optional pivot: wide is 20x10 with
		// pivot (5, 10), and tall is 10x40 with pivot (0, 0).
		const std::string name = folder.writeDescription("parts.dat", "sheet parts.png\n"
																	  "sprite wide 0 0 20 10 5 10\n"
																	  "sprite square 0 0 10 10\n"
																	  "sprite tall 0 0 10 40 0 0\n");
		sheet = new game::SpriteSheet(&context, name.c_str());
		provider.sheet = sheet;
	}

	// The set resolves each part's sprite through the provider while it loads, so the provider
	// must still point at the sheet.
	lang::Ptr<game::CompoSpriteSet> load(const std::string& description)
	{
		const std::string name = folder.writeDescription("compo.dat", description);
		return new game::CompoSpriteSet(name.c_str(), &provider);
	}

	game::Sprite* sprite(const char* name) { return sheet->getSprites().get(name); }
};

TEST_F(CompoSpriteTest, OnePartBoundsAndAnchorsSelectPointsOfTheBox)
{
	// With one part at (0, 0), the box is the sprite itself, and the origin is its pivot (5, 10).
	lang::Ptr<game::CompoSpriteSet> set = load("compo\ncomposite one\npart wide 0 0\n");
	game::CompoSprite* one = set->getCompoSprites().get("one");
	ASSERT_NE(nullptr, one);
	EXPECT_EQ(20, one->getWidth());
	EXPECT_EQ(10, one->getHeight());
	EXPECT_EQ(5, one->getOriginX());
	EXPECT_EQ(10, one->getOriginY());

	const struct
	{
		int v, h;
		float x, y; // the sprite's top-left
	} cases[] = {{Anchor::TOP, Anchor::LEFT, 100, 100}, {Anchor::VPIVOT, Anchor::HPIVOT, 95, 90},
		{Anchor::BOTTOM, Anchor::RIGHT, 80, 90}, {Anchor::BASELINE, 9, 95, 90}};
	for (const auto& c : cases)
	{
		context.draws.clear();
		one->draw(&context, 100, 100, c.v, c.h);
		ASSERT_EQ(1u, context.draws.size());
		EXPECT_FLOAT_EQ(c.x, context.draws[0].x) << c.v << "/" << c.h;
		EXPECT_FLOAT_EQ(c.y, context.draws[0].y) << c.v << "/" << c.h;
	}
}

TEST_F(CompoSpriteTest, BoundsAreTheUnionOfThePartsAndOddHeightsHalveDown)
{
	// Squares at x -10 and 10 span -10 to 20, which is 30 wide, so originX is 10. At y 0 and 5
	// they span 0 to 15 with originY 0.
	lang::Ptr<game::CompoSpriteSet> set = load("compo\ncomposite two\npart square -10 0\npart square 10 5\n");
	game::CompoSprite* two = set->getCompoSprites().get("two");
	EXPECT_EQ(30, two->getWidth());
	EXPECT_EQ(15, two->getHeight());
	EXPECT_EQ(10, two->getOriginX());
	EXPECT_EQ(0, two->getOriginY());

	// HPIVOT puts the reference point at x 100, so the parts sit at 100 - 10 and 100 + 10.
	two->draw(&context, 100, 100, Anchor::VCENTER, Anchor::HPIVOT);
	ASSERT_EQ(2u, context.draws.size());
	EXPECT_FLOAT_EQ(100 + 0 - 7 + 0, context.draws[0].y) << "the reference point moves by originY - (15 >> 1)";
	EXPECT_FLOAT_EQ(90, context.draws[0].x);
	EXPECT_FLOAT_EQ(110, context.draws[1].x);
}

TEST_F(CompoSpriteTest, QuarterTurnCarriesPartsRoundTheReferencePointAndRestoresThePivot)
{
	lang::Ptr<game::CompoSpriteSet> set = load("compo\ncomposite c\npart wide 10 0\n");
	game::CompoSprite* c = set->getCompoSprites().get("c");
	// A quarter turn: the rotation angle, its matrix, and a state origin that the draw must give
	// back.
	gr::Context::DrawState* state = context.getDrawState();
	state->rotation = 1.5707964f;
	state->a = 0;
	state->b = 1;
	state->c = -1;
	state->d = 0;
	state->originX = 11;
	state->originY = 22;

	// The part's offset (10, 0) turns to (0, 10) around the reference point.
	c->draw(&context, 100, 100, Anchor::VPIVOT, Anchor::HPIVOT);
	ASSERT_EQ(1u, context.draws.size());
	// The part's pivot lands at (x, y + 10): the top-left is that minus the pivot (5, 10).
	EXPECT_FLOAT_EQ(95, context.draws[0].x);
	EXPECT_FLOAT_EQ(100, context.draws[0].y);
	EXPECT_FLOAT_EQ(5, context.draws[0].originX) << "each part turns about its own pivot";
	EXPECT_FLOAT_EQ(10, context.draws[0].originY);
	EXPECT_FLOAT_EQ(11, state->originX);
	EXPECT_FLOAT_EQ(22, state->originY);
}

TEST_F(CompoSpriteTest, WithoutRotationTheDrawingStateIsNotTouched)
{
	// Rotation is left as the context starts it, so the part draws with the state's own origin.
	lang::Ptr<game::CompoSpriteSet> set = load("compo\ncomposite c\npart wide 10 0\n");
	gr::Context::DrawState* state = context.getDrawState();
	state->originX = 3;
	state->originY = 4;
	set->getCompoSprites().get("c")->draw(&context, 0, 0, Anchor::VPIVOT, Anchor::HPIVOT);
	EXPECT_FLOAT_EQ(3, context.draws.at(0).originX);
	EXPECT_FLOAT_EQ(4, state->originY);
}

TEST_F(CompoSpriteTest, MissingSpriteStopsTheLoading)
{
	// The first part resolves and the second does not. The message names the sprite and the
	// description file.
	const std::string name = folder.writeDescription("bad.dat", "compo\ncomposite c\npart square 0 0\npart ghost 1 1\n");
	EXPECT_EQ("Sprite \"ghost\" not loaded while loading " + name, thrownMessage<lang::Exception>([&] {
		lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(name.c_str(), &provider);
	}));
}

TEST_F(CompoSpriteTest, VersionTwoExtrasAreSkippedAndLaterNamesReplaceEarlierOnes)
{
	lang::Ptr<game::CompoSpriteSet> v1 = load("compo\ncomposite a\npart square 1 2\ncomposite b\npart tall 0 0\n");
	// Version 2 allows extra lines after the parts; they are skipped, so both sets give a the same
	// single part. The second composite b replaces the first.
	lang::Ptr<game::CompoSpriteSet> v2 = load("compo 2\n"
											  "composite a\npart square 1 2\nextra \"note\" 3 4\nextra x 0 0\n"
											  "composite b\npart tall 0 0\n"
											  "composite b\npart square 0 0\n");
	for (game::CompoSpriteSet* set : {v1.ptr(), v2.ptr()})
	{
		game::CompoSprite* a = set->getCompoSprites().get("a");
		ASSERT_EQ(1, a->getPartCount());
		EXPECT_EQ(lang::String("square"), a->getPart(0).spriteName);
		EXPECT_FLOAT_EQ(1, a->getPart(0).x);
		EXPECT_FLOAT_EQ(2, a->getPart(0).y);
	}
	EXPECT_EQ(40, v1->getCompoSprites().get("b")->getHeight());
	EXPECT_EQ(10, v2->getCompoSprites().get("b")->getHeight());
}

TEST_F(CompoSpriteTest, AddPartAtZeroDrawsFirstAndNoPartsGiveAnEmptyBox)
{
	lang::Ptr<game::CompoSprite> c = new game::CompoSprite();
	EXPECT_EQ(0, c->getWidth());
	EXPECT_EQ(0, c->getHeight());
	EXPECT_EQ(0, c->getOriginX());
	EXPECT_EQ(0, c->getOriginY());
	c->draw(&context, 0, 0, Anchor::TOP, Anchor::LEFT);
	EXPECT_TRUE(context.draws.empty());

	// Inserting at 0 puts tall before square. The parts span 0 to 60, and tall is drawn first at x
	// 50.
	c->addPart(0, "square", 0, 0, sprite("square"));
	c->addPart(0, "tall", 50, 0, sprite("tall"));
	EXPECT_EQ(lang::String("tall"), c->getPart(0).spriteName);
	EXPECT_EQ(60, c->getWidth());
	c->draw(&context, 0, 0, Anchor::VPIVOT, Anchor::HPIVOT);
	ASSERT_EQ(2u, context.draws.size());
	EXPECT_FLOAT_EQ(50, context.draws[0].x);
}

TEST_F(CompoSpriteTest, PartsKeepTheirSheetAliveAfterItIsDropped)
{
	lang::Ptr<game::CompoSpriteSet> set = load("compo\ncomposite c\npart wide 0 0\n");
	// The provider and fixture drop the sheet, yet its image stays live and drawing still works.
	// Releasing the set frees the image.
	provider.sheet = nullptr;
	sheet.release();
	EXPECT_EQ(1, context.liveImages);
	set->getCompoSprites().get("c")->draw(&context, 0, 0, Anchor::TOP, Anchor::LEFT);
	EXPECT_EQ(1u, context.draws.size());
	set.release();
	EXPECT_EQ(0, context.liveImages);
}

} // namespace
