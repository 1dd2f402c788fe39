// The resource caches: keys by base name, the sprite-name table, reloads and releases, and what they keep alive.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/Resources.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <functional>

using game::Anchor;
using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

// Exercises the caches of game::Resources over description files in a scratch folder, with a
// RecordingContext that lists loaded images, counts live ones and records each draw. Cache entries
// are keyed by base name, so a/menu.dat and b/menu.dat share one entry. Sheets, composite sets and
// fonts also fill the name tables behind the draw, measure and lookup calls. The tests check what
// survives reloads, releases and failed loads, and the order the code needs: sheets before the
// composite sets that use them, and a bitmap font before useFont can select it.
class ResourcesTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
	game::Resources resources{&context};

	void SetUp() override
	{
		// Records read as name, x, y, width, height and an optional pivot. "shared" is defined in
		// a/menu.dat with width 1 and in hud.dat with width 2.
		folder.writeDescription("a/menu.dat", "sheet menu-a.png\nsprite play 0 0 10 10\nsprite shared 0 0 1 1\n");
		folder.writeDescription("b/menu.dat", "sheet menu-b.png\nsprite quit 0 0 20 20 5 5\n");
		folder.writeDescription("hud.dat", "sheet hud.png\nsprite shared 0 0 2 2\nsprite bar 0 0 40 30 10 5\n");
		// The key is "menu-v2", a different entry from "menu". It redefines play with width 12.
		folder.writeDescription("menu-v2.dat", "sheet menu-c.png\nsprite play 0 0 12 12\n");
		// Badge is made of two bar parts at (0, 0) and (10, 10). Bar is 40 x 30, so the box is 10
		// + 40 = 50 wide and 10 + 30 = 40 high.
		folder.writeDescription("compo.dat", "compo\ncomposite badge\npart bar 0 0\npart bar 10 10\n");
		// Glyphs A and B are 10 wide, and the font has leading 3 and tracking 1.
		folder.writeDescription("font.dat", "font glyphs.png leading 3 tracking 1\n"
											"glyph \"A\" 0 0 10 20 15\nglyph \"B\" 0 0 10 20 20\n");
		// Two languages, en_EN and de. The id hi maps to Hello and Hallo.
		folder.writeDescription("texts.dat", "text\nlanguages en_EN de\nstring hi Hello Hallo\n");
		// The files are written before setPath, and each relative name below resolves against the
		// folder.
		resources.setPath(folder.path().c_str());
	}

	int draws() const { return static_cast<int>(context.draws.size()); }
};

TEST_F(ResourcesTest, KeysAreBaseNamesSoSameNamedFilesShareAnEntry)
{
	// The key drops the folders and the extension, and keeps a bare name unchanged.
	EXPECT_EQ(lang::String("menu"), game::Resources::keyOf("images/menu.dat"));
	EXPECT_EQ(lang::String("menu"), game::Resources::keyOf("menu.bin"));
	EXPECT_EQ(lang::String("menu"), game::Resources::keyOf("menu"));

	game::SpriteSheet* b = resources.createSpriteSheet("b/menu.dat", false);
	// The key "menu" is already cached, so a/menu.dat is never read. One image is loaded, and it
	// comes from b's folder.
	EXPECT_EQ(b, resources.createSpriteSheet("a/menu.dat", false));
	EXPECT_EQ(b, resources.getSpriteSheet("menu"));
	EXPECT_EQ(1u, context.loadedImages.size());
	EXPECT_EQ(folder.path() + "/b/menu-b.png", context.loadedImages[0]);

	// Releasing a key that has no entry changes nothing.
	resources.releaseSpriteSheet("nothing/such.dat");
	EXPECT_EQ(b, resources.getSpriteSheet("menu"));
	// x/menu.dat keys to "menu", so it releases the sheet that b/menu.dat loaded. The sheet's
	// names and its image go with it.
	resources.releaseSpriteSheet("x/menu.dat");
	EXPECT_EQ(nullptr, resources.getSpriteSheet("menu"));
	EXPECT_EQ(0, resources.getSpriteWidth("quit"));
	EXPECT_EQ(0, context.liveImages);
}

TEST_F(ResourcesTest, ReloadLoadsAgainAndSwapsTheNames)
{
	game::SpriteSheet* first = resources.createSpriteSheet("a/menu.dat", false);
	// Without the reload flag, a second create returns the cached sheet and loads nothing.
	EXPECT_EQ(first, resources.createSpriteSheet("a/menu.dat", false));
	EXPECT_EQ(1u, context.loadedImages.size());

	// Reloading puts b's sheet under the same key. The old sheet's names play and shared
	// disappear, and its image is freed.
	resources.createSpriteSheet("b/menu.dat", true);
	EXPECT_EQ(2u, context.loadedImages.size());
	EXPECT_EQ(nullptr, resources.getSprite("play"));
	EXPECT_EQ(nullptr, resources.getSprite("shared"));
	EXPECT_EQ(20, resources.getSpriteWidth("quit"));
	EXPECT_EQ(1, context.liveImages) << "the old sheet is released";
}

TEST_F(ResourcesTest, FailedReloadLeavesTheOldSheetAndItsNames)
{
	game::SpriteSheet* old = resources.createSpriteSheet("menu-v2.dat", false);
	// The reload fails on the missing file and leaves the cached sheet, together with play at
	// width 12, untouched.
	EXPECT_THROW(resources.createSpriteSheet("gone/menu-v2.dat", true), io::IOException);
	EXPECT_EQ(old, resources.getSpriteSheet("menu-v2"));
	EXPECT_EQ(12, resources.getSpriteWidth("play"));
}

TEST_F(ResourcesTest, LastRegistrationOfANameWinsAndEitherReleaseRemovesIt)
{
	resources.createSpriteSheet("a/menu.dat", false);
	resources.createSpriteSheet("hud.dat", false);
	// hud.dat registered "shared" last, so its width 2 wins over the width 1 from a/menu.dat.
	EXPECT_EQ(2, resources.getSpriteWidth("shared"));
	// The key is "menu". Releasing it drops "shared" even though hud.dat owns the current entry,
	// while bar from hud.dat stays.
	resources.releaseSpriteSheet("menu.dat");
	EXPECT_EQ(0, resources.getSpriteWidth("shared")) << "removal goes by name alone";
	EXPECT_EQ(40, resources.getSpriteWidth("bar"));
}

TEST_F(ResourcesTest, UnknownNamesMeasureZeroAndDrawNothingAndKindsStayApart)
{
	resources.createSpriteSheet("hud.dat", false);
	resources.createCompoSpriteSet("compo.dat", false);
	EXPECT_EQ(0, resources.getSpriteWidth("none"));
	EXPECT_EQ(0, resources.getSpriteHeight("none"));
	EXPECT_EQ(0, resources.getSpritePivotX("none"));
	EXPECT_EQ(0, resources.getSpritePivotY("none"));
	// Both overloads, the plain one and the sized one, draw nothing for an unknown name.
	resources.drawSprite("none", 0, 0, Anchor::TOP, Anchor::LEFT);
	resources.drawSprite("none", 0, 0, 5, 5, Anchor::TOP, Anchor::LEFT);
	EXPECT_EQ(0, draws());

	// getSprite and getCompoSprite each see only their own kind, while the measure calls cover
	// both kinds.
	EXPECT_EQ(nullptr, resources.getSprite("badge"));
	EXPECT_EQ(nullptr, resources.getCompoSprite("bar"));
	ASSERT_NE(nullptr, resources.getCompoSprite("badge"));
	EXPECT_EQ(50, resources.getSpriteWidth("badge"));
	EXPECT_EQ(40, resources.getSpriteHeight("badge"));
	// The pivot 10, 5 is the same as bar's own pivot.
	EXPECT_EQ(10, resources.getSpritePivotX("badge"));
	EXPECT_EQ(5, resources.getSpritePivotY("badge"));
}

TEST_F(ResourcesTest, ScaledDrawScalesSpritesButNotCompositeSprites)
{
	resources.createSpriteSheet("hud.dat", false);
	resources.createCompoSpriteSet("compo.dat", false);
	// A plain sprite is stretched to the requested 80 x 60.
	resources.drawSprite("bar", 100, 100, 80, 60, Anchor::TOP, Anchor::LEFT);
	ASSERT_EQ(1, draws());
	EXPECT_FLOAT_EQ(80, context.draws[0].width);
	// The composite ignores 80 x 60 and draws each bar part at its own 40 x 30. That makes two
	// draws, the first at x 100 for a TOP/LEFT anchor.
	resources.drawSprite("badge", 100, 100, 80, 60, Anchor::TOP, Anchor::LEFT);
	ASSERT_EQ(3, draws());
	EXPECT_FLOAT_EQ(40, context.draws[1].width);
	EXPECT_FLOAT_EQ(30, context.draws[2].height);
	EXPECT_FLOAT_EQ(100, context.draws[1].x);
}

TEST_F(ResourcesTest, CompositeSetNeedsItsSheetsFirstAndFailsWithoutChange)
{
	// Loading the composite set before hud.dat fails because bar is not known yet.
	const std::string message =
		thrownMessage<lang::Exception>([&] { resources.createCompoSpriteSet("compo.dat", false); });
	const std::string path = folder.path() + "/compo.dat";
	EXPECT_EQ("Cannot read the composite sprite set " + path + ": Sprite \"bar\" not loaded while loading " + path,
		message);
	// The failed set is not cached.
	EXPECT_EQ(nullptr, resources.getCompoSprite("badge"));
}

// Releasing or reloading a sheet must not leave a composite drawing a destroyed sprite.
TEST_F(ResourcesTest, CompositeKeepsDrawingAfterItsSheetIsReleased)
{
	resources.createSpriteSheet("hud.dat", false);
	resources.createCompoSpriteSet("compo.dat", false);
	// The sheet's names are gone, but its image stays alive, since the composite still holds the
	// bar sprite.
	resources.releaseSpriteSheet("hud.dat");
	EXPECT_EQ(nullptr, resources.getSprite("bar"));
	EXPECT_EQ(1, context.liveImages);
	// Both parts still draw from the image that was released.
	resources.drawSprite("badge", 0, 0, Anchor::VPIVOT, Anchor::HPIVOT);
	EXPECT_EQ(2, draws());
	// Dropping the composite releases the last holder of the image.
	resources.releaseCompoSpriteSet("compo.dat");
	EXPECT_EQ(0, context.liveImages);
	EXPECT_EQ(0, resources.getSpriteWidth("badge"));
}

TEST_F(ResourcesTest, TextSetIsCachedBeforeItsLanguagesAreRead)
{
	// The missing file fails while languages are read.
	EXPECT_THROW(resources.createTextGroupSet("missing.dat", false), io::IOException);
	// The entry was cached before that failure, so the same call now returns an empty set without
	// throwing.
	game::TextGroupSet* cached = resources.createTextGroupSet("missing.dat", false);
	ASSERT_NE(nullptr, cached);
	EXPECT_EQ(0, cached->getLanguages().size());
}

TEST_F(ResourcesTest, SystemFontsDoNotExist)
{
	// createSystemFont always gives null here, so the key "font" has no entry and useFont selects
	// nothing.
	EXPECT_EQ(nullptr, resources.createSystemFont("font.dat", false));
	resources.useFont("font");
	EXPECT_EQ(nullptr, resources.getFont());
}

TEST_F(ResourcesTest, TextLookupsFollowTheLocale)
{
	EXPECT_EQ(lang::String("en_EN"), resources.getLocale());
	// With no set under that name, the id itself is returned.
	EXPECT_EQ(lang::String("hi"), resources.getString("texts", "hi")) << "no such set yet";
	resources.createTextGroupSet("texts.dat", false);
	// The set exists, but no language has been loaded yet, so the lookup throws.
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
		thrownMessage<lang::Exception>([&] { resources.getString("texts", "hi"); }));

	resources.loadLocale("texts", "en_EN");
	EXPECT_EQ(lang::String("Hello"), resources.getString("texts", "hi"));
	// An id missing from the loaded group comes back as itself.
	EXPECT_EQ(lang::String("bye"), resources.getString("texts", "bye"));

	// Loading de leaves only de loaded, and the current locale stays en_EN.
	resources.loadLocale("texts", "de");
	EXPECT_EQ(lang::String("en_EN"), resources.getLocale()) << "loading does not switch";
	EXPECT_THROW(resources.getString("texts", "hi"), lang::Exception) << "only de is loaded now";
	resources.useLocale("de");
	EXPECT_EQ(lang::String("Hallo"), resources.getString("texts", "hi"));
	// fr is not listed in the file, so the error message changes.
	resources.useLocale("fr");
	EXPECT_EQ("Trying to get TextGroup for language not present in data file. Language: \"fr\"",
		thrownMessage<lang::Exception>([&] { resources.getString("texts", "hi"); }));
	// Loading a locale for a set that does not exist does not throw.
	resources.loadLocale("nothing", "de");
	resources.releaseTextGroupSet("texts.dat");
	// Once the set is released, lookups fall back to returning the id.
	EXPECT_EQ(lang::String("hi"), resources.getString("texts", "hi"));
}

TEST_F(ResourcesTest, FontOperationsNeedACurrentFont)
{
	// Each row pairs an expected error message with the call that should raise it.
	const struct
	{
		const char* message;
		std::function<void()> call;
	} cases[] = {
		{"No font is set while trying to get font height!", [&] { resources.getFontHeight(); }},
		{"No font is set while trying to get font max ascending", [&] { resources.getFontMaxAscending(); }},
		{"No font is set while trying to get font max descending", [&] { resources.getFontMaxDescending(); }},
		{"No font is set while trying to get font leading", [&] { resources.getFontLeading(); }},
		{"No font is set while trying to get font tracking", [&] { resources.getFontTracking(); }},
		{"No font is set while trying to get string width", [&] { resources.getStringWidth("A", 0, 1); }},
		{"No font is set while trying to draw string", [&] { resources.drawString("none", "A", 0, 0, 0, 0); }},
	};
	resources.createBitmapFont("font.dat", false);
	// The font was cached under "font", so "font.dat" finds nothing and no font is current. Every
	// call in the table therefore throws.
	resources.useFont("font.dat") /* a file name is not a key */;
	for (const auto& c : cases)
		EXPECT_EQ(c.message, thrownMessage<lang::Exception>(c.call));
}

TEST_F(ResourcesTest, CurrentFontMetricsAndStrings)
{
	resources.createBitmapFont("font.dat", false);
	resources.useFont("font");
	// An unknown name leaves the current font selected.
	resources.useFont("unknown");
	EXPECT_EQ(lang::String("font"), resources.getFontName());
	EXPECT_EQ(20, resources.getFontMaxAscending());
	EXPECT_EQ(5, resources.getFontMaxDescending());
	// Height is max ascending plus max descending, 20 + 5 = 25.
	EXPECT_EQ(25, resources.getFontHeight());
	EXPECT_EQ(3, resources.getFontLeading());
	EXPECT_EQ(1, resources.getFontTracking());
	// A is 10, one tracking step is 1, and B is 10, which gives 21.
	EXPECT_EQ(21, resources.getStringWidth("AB", 0, game::IFont::WHOLE_TEXT));

	// One draw per glyph: B at x 10, then A after B's 10 pixels and 1 of tracking, at 21.
	resources.drawString("no set", "BA", 10, 0, Anchor::TOP, Anchor::LEFT);
	ASSERT_EQ(2, draws());
	EXPECT_FLOAT_EQ(10, context.draws[0].x);
	EXPECT_FLOAT_EQ(0, context.draws[0].y) << "B's top sits at the font's top";
	EXPECT_FLOAT_EQ(21, context.draws[1].x);
}

// The current font is held: releasing or reloading its cache entry leaves no dangling selection.
TEST_F(ResourcesTest, ReleasedOrReloadedCurrentFontStaysUsable)
{
	resources.createBitmapFont("font.dat", false);
	resources.useFont("font");
	// The reload replaces the cache entry, and the release then removes it. The selected font is
	// held separately from both.
	resources.createBitmapFont("font.dat", true);
	resources.releaseFont("font.dat");
	// One image is still alive, the one used by the held font, which keeps measuring and drawing.
	EXPECT_EQ(1, context.liveImages);
	EXPECT_EQ(21, resources.getStringWidth("AB", 0, game::IFont::WHOLE_TEXT));
	resources.drawString("none", "A", 0, 0, Anchor::TOP, Anchor::LEFT);
	EXPECT_EQ(1, draws());
}

TEST_F(ResourcesTest, ClipRectangleGoesToTheDrawingState)
{
	// The clip rectangle starts at plus or minus 10000 on both axes.
	EXPECT_EQ(gr::Rect(-10000, -10000, 10000, 10000), resources.getClipRect());
	EXPECT_NE(gr::Rect(-10000, -10000, 10000, 10000), context.getDrawState()->clipRect)
		<< "construction leaves the context alone";
	// setClipRect stores the rectangle and also writes it into the context's drawing state.
	resources.setClipRect(gr::Rect(1, 2, 3, 4));
	EXPECT_EQ(gr::Rect(1, 2, 3, 4), resources.getClipRect());
	EXPECT_EQ(gr::Rect(1, 2, 3, 4), context.getDrawState()->clipRect);
}

} // namespace
