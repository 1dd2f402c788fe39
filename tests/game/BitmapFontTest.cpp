// Bitmap fonts: glyph records, pen placement by anchors, ranges in UTF-16 units, measuring and filtering.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "game/Anchor.h"
#include "game/BitmapFont.h"

#include <gtest/gtest.h>

using game::Anchor;
using gametest::ScratchFolder;

namespace
{

// A: 10 wide, ascent 20, descent 0; B: 12 wide, ascent 15, descent 5.
const char* const FONT = "font glyphs.png leading 4 tracking 2\n"
						 "glyph \"A\" 0 0 10 20 20\n"
						 "glyph 66 10 0 12 20 15\n";

// Every test gets its own scratch folder and recording context, and a font loaded from FONT, so
// results from one test never carry into the next.
class BitmapFontTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
	lang::Ptr<game::BitmapFont> font;

	void SetUp() override { font = load(FONT); }

	// The description is written as a file in the scratch folder and the font is built from that
	// path. The font loads its sheet image through the recording context, which is why
	// context.loadedImages and context.liveImages reflect what the font holds.
	lang::Ptr<game::BitmapFont> load(const std::string& description)
	{
		const std::string name = folder.writeDescription("font.dat", description);
		return new game::BitmapFont(&context, name.c_str());
	}

	// The x of each recorded draw, in draw order; draws from earlier calls stay in the list until
	// the test clears context.draws.
	std::vector<float> drawnX()
	{
		std::vector<float> xs;
		for (const gametest::ImageDraw& d : context.draws)
			xs.push_back(d.x);
		return xs;
	}
};

// Glyph lines give code, x, y, width, height and ascent, and descent is height minus ascent. So B
// has descent 20 - 15 = 5, and the pivot Y equal to the ascent puts the pivot on the baseline.
TEST_F(BitmapFontTest, GlyphsAreSpritesNamedByCodeWithTheirPivotOnTheBaseline)
{
	game::Sprite* a = font->getSheet()->getSprites().get("65");
	ASSERT_NE(nullptr, a);
	EXPECT_EQ(a, font->getGlyph('A'));
	EXPECT_EQ(0, a->getPivotX());
	EXPECT_EQ(20, a->getPivotY());
	EXPECT_EQ(20, font->getMaxAscending());
	EXPECT_EQ(5, font->getMaxDescending());
	EXPECT_EQ(4, font->getLeading());
	EXPECT_EQ(2, font->getTracking());
}

TEST_F(BitmapFontTest, HorizontalAnchorsUseTheRangeWidth)
{
	// 24 = A's 10 + tracking 2 + B's 12. RIGHT starts at 100 - 24 = 76, so B lands at 76 + 12 =
	// 88. HCENTER starts at 100 - 12 = 88 and LEFT at 100.
	EXPECT_EQ(24, font->getStringWidth("AB", 0, game::IFont::WHOLE_TEXT));

	font->drawString(&context, "AB", 100, 50, Anchor::BASELINE, Anchor::RIGHT);
	EXPECT_EQ((std::vector<float>{76, 88}), drawnX());
	context.draws.clear();
	font->drawString(&context, "AB", 100, 50, Anchor::BASELINE, Anchor::HCENTER);
	EXPECT_EQ((std::vector<float>{88, 100}), drawnX());
	context.draws.clear();
	font->drawString(&context, "AB", 100, 50, Anchor::BASELINE, Anchor::LEFT);
	EXPECT_EQ((std::vector<float>{100, 112}), drawnX());
}

TEST_F(BitmapFontTest, MissingGlyphsDrawNothingAndKeepThePenButCountInTheTracking)
{
	// Measuring counts two tracking gaps around the missing '?' (10 + 2 + 2 + 12 = 26). Drawing
	// advances only after A (0 + 10 + 2 = 12).
	EXPECT_EQ(26, font->getStringWidth("A?B", 0, game::IFont::WHOLE_TEXT));
	font->drawString(&context, "A?B", 0, 50, Anchor::BASELINE, Anchor::LEFT);
	EXPECT_EQ((std::vector<float>{0, 12}), drawnX());
}

TEST_F(BitmapFontTest, VerticalAnchorsPlaceTheBaseline)
{
	// A glyph's top lies ascent above the baseline; glyph A has ascent 20.
	const struct
	{
		int anchor;
		float baseline;
	} cases[] = {{Anchor::TOP, 70}, {Anchor::VCENTER, 58}, {Anchor::BOTTOM, 45}, {Anchor::BASELINE, 50},
		{Anchor::VPIVOT, 50}};
	for (const auto& c : cases)
	{
		context.draws.clear();
		font->drawString(&context, "A", 0, 50, c.anchor, Anchor::LEFT);
		ASSERT_EQ(1u, context.draws.size());
		// A draw's y is the glyph's top-left, which is the baseline minus A's pivot of 20.
		EXPECT_FLOAT_EQ(c.baseline - 20, context.draws[0].y) << c.anchor;
	}
}

TEST_F(BitmapFontTest, EmptyTextsAndRangesPastTheEnd)
{
	EXPECT_EQ(0, font->getStringWidth("", 0, 5));
	font->drawString(&context, "", 0, 0, Anchor::TOP, Anchor::LEFT);
	// A range starting at or past the end measures as minus one tracking.
	EXPECT_EQ(-2, font->getStringWidth("AB", 2, 5));
	EXPECT_EQ(-2, font->getStringWidth("AB", 7, 1));
	// This overload takes the range's start and count before x and y.
	font->drawString(&context, "AB", 2, 5, 0, 0, Anchor::TOP, Anchor::LEFT);
	EXPECT_TRUE(context.draws.empty());
}

TEST_F(BitmapFontTest, RangesCountUnitsAndClipToTheText)
{
	// Ranges are start and count in UTF-16 units; a negative start is clamped to 0.
	EXPECT_EQ(12, font->getStringWidth("AB", 1, 1));
	EXPECT_EQ(10, font->getStringWidth("AB", 0, 1));
	EXPECT_EQ(12, font->getStringWidth("AB", 1, game::IFont::WHOLE_TEXT));
	EXPECT_EQ(10, font->getStringWidth("AB", -3, 1)) << "a range before the text starts at its first unit";

	font->drawString(&context, "ABA", 0, 0, Anchor::TOP, Anchor::LEFT);
	const std::vector<float> whole = drawnX();
	context.draws.clear();
	// A count of 1000 runs past the three units and is clipped, so the positions match a draw of
	// the whole text.
	font->drawString(&context, "ABA", 0, 1000, 0, 0, Anchor::TOP, Anchor::LEFT);
	EXPECT_EQ(whole, drawnX());
	EXPECT_EQ(3u, whole.size());
}

TEST_F(BitmapFontTest, CharactersBeyondTheBasicPlaneAreTwoUnitsLookedUpAlone)
{
	const std::string clef = "\xF0\x9D\x84\x9E"; // U+1D11E
	// The clef is a surrogate pair. Its two units have no glyph but make three tracking gaps when
	// measured, while the drawn pen still moves only after the first A.
	EXPECT_EQ(10 + 2 * 3 + 10, font->getStringWidth(("A" + clef + "A").c_str(), 0, game::IFont::WHOLE_TEXT));
	EXPECT_EQ(lang::String("AA"), font->filterText(("A" + clef + "A").c_str()));
	font->drawString(&context, ("A" + clef + "A").c_str(), 0, 0, Anchor::BASELINE, Anchor::LEFT);
	EXPECT_EQ((std::vector<float>{0, 12}), drawnX());
}

TEST_F(BitmapFontTest, FilterTextKeepsOnlyCharactersWithGlyphs)
{
	EXPECT_EQ(lang::String("ABBA"), font->filterText("ABBA"));
	EXPECT_EQ(lang::String("AB"), font->filterText("x A-B!"));
	EXPECT_EQ(lang::String(""), font->filterText(""));
}

TEST_F(BitmapFontTest, NonAsciiGlyphsAreUtf16Units)
{
	// A quoted UTF-8 character and the U+ form both give a glyph's code. The sprite name is the
	// UTF-16 value in decimal. With no tracking on the font line, the width is just 7 + 5.
	lang::Ptr<game::BitmapFont> euro = load("font g.png\nglyph \"\xE2\x82\xAC\" 0 0 7 9 9\nglyph U+00E9 0 0 5 9 9\n");
	EXPECT_EQ(7 + 5, euro->getStringWidth("\xE2\x82\xAC\xC3\xA9", 0, game::IFont::WHOLE_TEXT));
	EXPECT_NE(nullptr, euro->getSheet()->getSprites().get("8364").ptr());
}

// Drawing works on a UTF-16 copy of the text; one far larger than the scratch pool must still be whole.
TEST_F(BitmapFontTest, TextsLongerThanTheScratchPoolAreMeasuredAndDrawnWhole)
{
	const int count = 50000;
	const std::string text(count, 'A');
	// 50000 glyphs of 10 plus 49999 gaps of 2. The last glyph is drawn at 49999 * 12, and the
	// trailing '?' is filtered out.
	EXPECT_EQ(count * 10 + (count - 1) * 2, font->getStringWidth(text.c_str(), 0, game::IFont::WHOLE_TEXT));
	font->drawString(&context, text.c_str(), 0, 0, Anchor::BASELINE, Anchor::LEFT);
	ASSERT_EQ(static_cast<size_t>(count), context.draws.size());
	EXPECT_FLOAT_EQ((count - 1) * 12.f, context.draws.back().x);
	EXPECT_EQ(count, font->filterText((text + "?").c_str()).length());
}

TEST_F(BitmapFontTest, LaterFontChunkReplacesTheWholeGlyphSet)
{
	// The second font line drops B and takes its own tracking, and A's ascent becomes 6. Descent
	// is 10 - 6 = 4.
	lang::Ptr<game::BitmapFont> twice = load("font first.png tracking 5\n"
											 "glyph \"A\" 0 0 10 30 25\n"
											 "glyph \"B\" 0 0 10 30 25\n"
											 "font second.png leading 1 tracking 1\n"
											 "glyph \"A\" 0 0 8 10 6\n");
	EXPECT_EQ(nullptr, twice->getGlyph('B'));
	ASSERT_NE(nullptr, twice->getGlyph('A'));
	EXPECT_EQ(twice->getSheet(), twice->getGlyph('A')->getSpriteSheet());
	EXPECT_EQ(8, twice->getGlyph('A')->getWidth());
	EXPECT_EQ(6, twice->getMaxAscending());
	EXPECT_EQ(4, twice->getMaxDescending());
	EXPECT_EQ(1, twice->getTracking());
	EXPECT_EQ(folder.path() + "/second.png", context.loadedImages.back());
	// Two images are live: the fixture font's sheet image and the second image.
	EXPECT_EQ(2, context.liveImages) << "the first sheet's image goes with the first sheet";
}

} // namespace
