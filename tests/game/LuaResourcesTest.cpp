// The Lua interface "res": its 44 functions, argument rules, defaults, the colon form and its lifetime.
#include "GameTestSupport.h"
#include "RecordingContext.h"
#include "WaveFile.h"

#include "audio/AudioMixer.h"
#include "audio/AudioOutputImpl.h"
#include "game/LuaResources.h"
#include "lang/Exception.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "pf/LauncherImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

// Every URL that reaches the opener is recorded; g_openerAccepts decides what the opener returns.
std::vector<std::string> g_openedURLs;
bool g_openerAccepts = true;

bool recordingOpener(const char* url)
{
	g_openedURLs.push_back(url);
	return g_openerAccepts;
}

class LuaResourcesTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
	lang::Ptr<lua::LuaState> state = new lua::LuaState();
	// The fixture owns this object and deletes it in TearDown. A test that deletes it earlier sets
	// it to null, so that deletion is skipped.
	game::LuaResources* res = nullptr;

	void SetUp() override
	{
		// Sound goes nowhere unless the run chose a backend itself.
		setenv("ALSOFT_DRIVERS", "null", 0);
		// The box is 40 x 30 with its pivot at (10, 5), as the anchor tests below show. The PNG is
		// never written because RecordingContext does not read image files.
		folder.writeDescription("hud.dat", "sheet hud.png\n"
										   "sprite box 0 0 40 30 10 5\n"
										   "sprite part 0 0 10 10\n");
		// The badge places part at (-10, 0) and box at (10, 5), in that order.
		folder.writeDescription("badges.dat", "compo\ncomposite badge\npart part -10 0\npart box 10 5\n");
		// The glyph A is 10 wide and 20 high with an ascent of 15, which the font metric tests
		// check.
		folder.writeDescription("font.dat", "font glyphs.png\nglyph \"A\" 0 0 10 20 15\n");
		folder.writeDescription("texts.dat", "text\nlanguages en_EN\nstring hi Hello\n");
		folder.writeBytes("beep.wav", gametest::monoWave(44100, 44100 * 4));
		folder.writeBytes("tick.wav", gametest::monoWave(44100, 64));
		res = new game::LuaResources(state, &context);
		res->setPath(folder.path().c_str());
	}

	void TearDown() override
	{
		delete res;
		pf::LauncherImpl::setOpener(nullptr);
	}

	void run(const std::string& script)
	{
		// Script errors come out as exceptions, which luaError catches as lang::Exception.
		state->compileAndRun(script.data(), static_cast<int>(script.size()), "test", nullptr);
	}

	// The helpers assign to the global result, so a call with several return values yields only
	// its first.
	float number(const std::string& expression)
	{
		run("result = " + expression);
		return state->getGlobals().getNumber("result");
	}

	std::string text(const std::string& expression)
	{
		run("result = " + expression);
		return state->getGlobals().getString("result").c_str();
	}

	bool boolean(const std::string& expression)
	{
		run("result = " + expression);
		return state->getGlobals().getBoolean("result");
	}

	std::string luaError(const std::string& script)
	{
		return thrownMessage<lang::Exception>([&] { run(script); });
	}

	audio::AudioMixer& mixer() { return res->getResources()->getAudioOutput()->getImpl()->getMixer(); }

	/** Waits, within a bound, for an expression to become true; returns its last value. */
	bool eventually(const std::string& expression)
	{
		// 500 tries with 10 ms sleeps bound the wait at about 5 seconds.
		const int attempts = 500;
		for (int i = 0; i < attempts; ++i)
		{
			if (boolean(expression))
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}
};

TEST_F(LuaResourcesTest, ResHoldsTheFortyFourFunctions)
{
	const char* const names[] = {"setPath", "createSpriteSheet", "createCompoSpriteSet", "createBitmapFont",
		"createSystemFont", "createTextGroupSet", "createAudioOutput", "createAudioInput", "createAudio",
		"releaseSpriteSheet", "releaseCompoSpriteSet", "releaseFont", "releaseTextGroupSet", "loadLocale",
		"useLocale", "useFont", "drawSprite", "drawCompoSprite", "drawString", "setClipRect", "getString",
		"playAudio", "stopAudio", "stopAllAudio", "isAudioPlaying", "getSpriteBounds", "getSpritePivot",
		"getCompoSpriteBounds", "getCompoSpriteData", "getStringWidth", "getFontMaxAscending",
		"getFontMaxDescending", "getFontLeading", "getFontTracking", "getFontHeight", "getLocale",
		"startAudioOutput", "stopAudioOutput", "startAudioInput", "stopAudioInput", "setMasterVolume",
		"setTrackVolume", "getTrackVolume", "openURL"};
	// Checking the array length keeps the list at 44 names; the pairs() count below also rules out
	// any extra function in res.
	ASSERT_EQ(44u, sizeof(names) / sizeof(*names));
	for (const char* name : names)
		EXPECT_EQ("function", text(std::string("type(res.") + name + ")")) << name;
	EXPECT_EQ(44, number("(function() local n = 0 for k, v in pairs(res) do "
						 "if type(v) == 'function' then n = n + 1 end end return n end)()"));
	EXPECT_TRUE(boolean("res.this == res"));
}

TEST_F(LuaResourcesTest, DrawSpriteDefaultsAnchorsAndForms)
{
	run("res.createSpriteSheet('hud.dat')");
	auto drawn = [&](const std::string& call) {
		context.draws.clear();
		run(call);
		EXPECT_EQ(1u, context.draws.size()) << call;
		return context.draws.empty() ? gametest::ImageDraw() : context.draws[0];
	};
	gametest::ImageDraw d = drawn("res.drawSprite('box', 100, 100)");
	// The pivot (10, 5) is subtracted: 100 - 10 = 90 and 100 - 5 = 95.
	EXPECT_FLOAT_EQ(90, d.x) << "pivot anchors by default";
	EXPECT_FLOAT_EQ(95, d.y);

	const gametest::ImageDraw leftTop = drawn("res.drawSprite('box', 100, 100, 'LEFT', 'TOP')");
	// The two anchors are accepted in either order.
	const gametest::ImageDraw topLeft = drawn("res.drawSprite('box', 100, 100, 'TOP', 'LEFT')");
	EXPECT_FLOAT_EQ(100, topLeft.x);
	EXPECT_FLOAT_EQ(100, topLeft.y);
	EXPECT_FLOAT_EQ(leftTop.x, topLeft.x);
	EXPECT_FLOAT_EQ(leftTop.y, topLeft.y);

	// BOTTOM RIGHT subtracts the whole size: 100 - 40 = 60 and 100 - 30 = 70.
	d = drawn("res:drawSprite('box', 100, 100, 'BOTTOM', 'RIGHT')");
	EXPECT_FLOAT_EQ(60, d.x) << "the colon form draws as the dot form";
	EXPECT_FLOAT_EQ(70, d.y);
	// A sheet sprite drawn as a composite: with only one anchor given, the horizontal one stays at
	// the pivot (90), while BOTTOM gives 70.
	d = drawn("res.drawCompoSprite('box', 100, 100, 'BOTTOM')");
	EXPECT_FLOAT_EQ(90, d.x);
	EXPECT_FLOAT_EQ(70, d.y);

	// Width 40 is the sprite's own size, so a lone width changes nothing.
	d = drawn("res.drawSprite('box', 0, 0, 'TOP', 'LEFT', 80)");
	EXPECT_FLOAT_EQ(40, d.width) << "a width without a height is ignored";
	d = drawn("res.drawSprite('box', 0, 0, 'TOP', 'LEFT', 80, 60)");
	EXPECT_FLOAT_EQ(80, d.width);
	EXPECT_FLOAT_EQ(60, d.height);
	d = drawn("res:drawSprite('box', 0, 0, 'TOP', 'LEFT', 80, 60)");
	EXPECT_FLOAT_EQ(60, d.height);

	context.draws.clear();
	run("res.drawSprite('nothing', 0, 0)");
	EXPECT_TRUE(context.draws.empty());
	// The expected message keeps the library's spelling. '5' is argument 2 because 'box' is
	// argument 1.
	EXPECT_EQ(0u, luaError("res.drawSprite('box', '5', 0)").find("Excepted type NUMBER at stack position 2 but found STRING"));
	EXPECT_EQ(0u, luaError("res.drawSprite('box', 0, 0, 'top')").find("Invalid anchor: top"));
}

TEST_F(LuaResourcesTest, DrawStringAnchorsAtTopLeftByDefault)
{
	run("res.createBitmapFont('font.dat') res.useFont('font')");
	run("res.drawString('nothing', 'A', 10, 50)");
	ASSERT_EQ(1u, context.draws.size());
	EXPECT_FLOAT_EQ(10, context.draws[0].x);
	EXPECT_FLOAT_EQ(50, context.draws[0].y);
	// The string "A" is 10 wide and its ascent is 15, so x = 10 - 10 = 0 and y = 50 - 15 = 35.
	run("res.drawString('nothing', 'A', 10, 50, 'BASELINE', 'RIGHT')");
	EXPECT_FLOAT_EQ(0, context.draws[1].x);
	EXPECT_FLOAT_EQ(35, context.draws[1].y);
}

TEST_F(LuaResourcesTest, ClipRectTruncatesEdgesSummedAsNumbers)
{
	// The edges are summed before truncating: right = trunc(10.7 + 5.5 = 16.2) = 16 and bottom =
	// trunc(25.7) = 25. Truncating the width first would give 15 and 25.
	run("res.setClipRect(10.7, 20.2, 5.5, 5.5)");
	EXPECT_EQ(gr::Rect(10, 20, 16, 25), context.getDrawState()->clipRect);
	// A right edge of -3.9 + 1e30 saturates to INT_MAX, and a bottom edge of 0 - 1e30 saturates to
	// INT_MIN.
	run("res.setClipRect(-3.9, 0, 1e30, -1e30)");
	EXPECT_EQ(gr::Rect(-3, 0, 2147483647, -2147483647 - 1), context.getDrawState()->clipRect);
	// NaN becomes 0: the left is 0, the right is NaN + NaN, which is 0, and the bottom is 1 + 1 =
	// 2.
	run("res.setClipRect(0/0, 1, 0/0, 1)");
	EXPECT_EQ(gr::Rect(0, 1, 0, 2), context.getDrawState()->clipRect);
}

TEST_F(LuaResourcesTest, SpriteAndCompositeMetrics)
{
	run("res.createSpriteSheet('hud.dat') res.createCompoSpriteSet('badges.dat')");
	// An unknown sprite reports 0 x 0 instead of raising an error.
	run("w, h = res.getSpriteBounds('nothing')");
	EXPECT_EQ(0, state->getGlobals().getNumber("w"));
	EXPECT_EQ(0, state->getGlobals().getNumber("h"));
	EXPECT_EQ(40, number("select(1, res:getSpriteBounds('box'))"));
	EXPECT_EQ(30, number("select(2, res.getSpriteBounds('box'))"));
	EXPECT_EQ(5, number("select(2, res.getSpritePivot('box'))"));

	// The bounds of a sheet sprite are measured from its pivot: -10..30 by -5..25.
	run("l, t, r, b = res.getCompoSpriteBounds('box')");
	EXPECT_EQ(-10, state->getGlobals().getNumber("l"));
	EXPECT_EQ(-5, state->getGlobals().getNumber("t"));
	EXPECT_EQ(30, state->getGlobals().getNumber("r"));
	EXPECT_EQ(25, state->getGlobals().getNumber("b"));
	// badge: part at (-10, 0) spans -10..0 x 0..10, box at (10, 5) spans 0..40 x 0..30.
	run("l, t, r, b = res:getCompoSpriteBounds('badge')");
	EXPECT_EQ(-10, state->getGlobals().getNumber("l"));
	EXPECT_EQ(0, state->getGlobals().getNumber("t"));
	EXPECT_EQ(40, state->getGlobals().getNumber("r"));
	EXPECT_EQ(30, state->getGlobals().getNumber("b"));
}

TEST_F(LuaResourcesTest, CompositeDataListsThePartsInOrder)
{
	run("res.createSpriteSheet('hud.dat') res.createCompoSpriteSet('badges.dat')");
	run("d = res.getCompoSpriteData('badge')");
	EXPECT_EQ(2, number("#d"));
	EXPECT_EQ("part", text("d[1][1]"));
	EXPECT_EQ(-10, number("d[1][2]"));
	EXPECT_EQ(0, number("d[1][3]"));
	EXPECT_EQ("box", text("d[2][1]"));
	EXPECT_EQ(10, number("d[2][2]"));
	EXPECT_EQ(5, number("d[2][3]"));
	// An empty table comes back for both a non-composite and an unknown name.
	EXPECT_EQ(0, number("#res.getCompoSpriteData('box')")) << "a sheet sprite is no composite";
	EXPECT_EQ(0, number("#res.getCompoSpriteData('nothing')"));
}

TEST_F(LuaResourcesTest, CreateFunctionsTakeOnlyABooleanAsReload)
{
	// 'yes' and nil are not booleans, so both count as no reload and the sheet is loaded only
	// once; true forces a second load.
	run("res.createSpriteSheet('hud.dat', 'yes')");
	run("res.createSpriteSheet('hud.dat', nil)");
	EXPECT_EQ(1u, context.loadedImages.size());
	run("res.createSpriteSheet('hud.dat', true)");
	EXPECT_EQ(2u, context.loadedImages.size());
	run("res.createSystemFont('font.dat') res.createSystemFont('font.dat', true)");
	// The system font calls add no image to loadedImages.
	EXPECT_EQ(2u, context.loadedImages.size());
	EXPECT_EQ(0u, luaError("res.createSpriteSheet(5)").find("Excepted type STRING at stack position 1 but found NUMBER"));
}

TEST_F(LuaResourcesTest, TextsAndLocale)
{
	EXPECT_EQ("en_EN", text("res.getLocale()"));
	// With no text group loaded, the key itself comes back.
	EXPECT_EQ("hi", text("res.getString('texts', 'hi')"));
	run("res.createTextGroupSet('texts.dat') res.loadLocale('texts', 'en_EN')");
	EXPECT_EQ("Hello", text("res.getString('texts', 'hi', 'ignored extra')"));
	run("res.useLocale('de')");
	EXPECT_EQ("de", text("res.getLocale()"));
	EXPECT_EQ(0u, luaError("res.useLocale(nil)").find("Excepted type STRING at stack position 1 but found NIL"));
	// INVALID marks an argument that was not passed at all.
	EXPECT_EQ(0u, luaError("res.getString('texts')").find("Excepted type STRING at stack position 2 but found INVALID"));
}

TEST_F(LuaResourcesTest, FontFunctionsReturnNumbers)
{
	EXPECT_EQ(0u, luaError("res.getFontHeight()").find("No font is set while trying to get font height!"));
	run("res.createBitmapFont('font.dat') res.useFont('font')");
	EXPECT_EQ(20, number("res.getFontHeight()"));
	EXPECT_EQ(15, number("res.getFontMaxAscending()"));
	// The descent is the height minus the ascent: 20 - 15 = 5.
	EXPECT_EQ(5, number("res.getFontMaxDescending()"));
	EXPECT_EQ(0, number("res.getFontLeading()"));
	EXPECT_EQ(0, number("res.getFontTracking()"));
	// Two A glyphs of 10 each with tracking 0 make 20; '?' has no glyph and adds nothing.
	EXPECT_EQ(20, number("res.getStringWidth('AA?')"));
}

TEST_F(LuaResourcesTest, AudioWithoutAnOutput)
{
	EXPECT_EQ(0u, luaError("res.playAudio('beep')").find(
					  "Trying to play audio clip but no audio output has been created"));
	EXPECT_EQ(0u, luaError("res.stopAudio('beep')").find(
					  "Trying to stop audio clip but no audio output has been created"));
	EXPECT_EQ(0u, luaError("res.stopAllAudio()").find(
					  "Trying to stop all audio clips but no audio output has been created"));
	EXPECT_EQ(0u, luaError("res.createAudio('beep.wav', 'beep')").find(
					  "Trying to create audio but no audio output has been created"));
	EXPECT_EQ(0u, luaError("res.startAudioOutput()").find(
					  "Trying to start audio output but no audio output has been created"));
	EXPECT_EQ(0u, luaError("res.startAudioInput()").find(
					  "Trying to start audio input but no audio input has been created"));
	// Without an output these calls do nothing, and the volumes read back as 0.
	run("res.stopAudioOutput() res.stopAudioInput() res.setMasterVolume(0.5) res.setTrackVolume(0.5, 1)");
	EXPECT_EQ(0, number("res.getTrackVolume(1)"));
	EXPECT_EQ(0, res->getMasterVolume());
	EXPECT_FALSE(boolean("res.isAudioPlaying('beep')"));
	EXPECT_FALSE(boolean("res.isAudioPlaying(3)"));
}

TEST_F(LuaResourcesTest, PlayAudioDefaultsAndArguments)
{
	run("res.createAudioOutput(2.9, 16, 44100) res.startAudioOutput()");
	run("res.createAudio('beep.wav', 'beep') res.createAudio('tick.wav', 'tick', false)");
	// An unknown clip returns -1 instead of raising an error.
	EXPECT_EQ(-1, number("res.playAudio('nothing')"));

	run("id = res.playAudio('beep')");
	EXPECT_LE(0, number("id"));
	EXPECT_TRUE(boolean("res.isAudioPlaying(id)"));
	EXPECT_TRUE(boolean("res.isAudioPlaying('beep')"));
	EXPECT_EQ(1, mixer().countPlaying(0)) << "track 0 by default";

	// The arguments are name, volume, loop and track; track 2.9 is truncated to 2.
	run("looped = res.playAudio('tick', 0.5, true, 2.9) once = res.playAudio('tick')");
	EXPECT_EQ(1, mixer().countPlaying(2)) << "the track is truncated to 2";
	EXPECT_TRUE(eventually("not res.isAudioPlaying(once)")) << "played once by default";
	EXPECT_TRUE(boolean("res.isAudioPlaying(looped)"));

	// Non-number ids answer false, while a string id raises an error, as the next check shows.
	EXPECT_FALSE(boolean("res.isAudioPlaying(nil)"));
	EXPECT_FALSE(boolean("res.isAudioPlaying({})"));
	EXPECT_FALSE(boolean("res.isAudioPlaying()"));
	EXPECT_EQ(0u, luaError("res.isAudioPlaying('1')").find("Excepted type NUMBER at stack position 1"));

	run("res.stopAudio('beep')");
	EXPECT_FALSE(boolean("res.isAudioPlaying(id)"));
	run("res.stopAllAudio()");
	EXPECT_FALSE(boolean("res.isAudioPlaying('tick')"));
	EXPECT_EQ(0u, luaError("res.createAudio('beep.wav', 'again', nil)").find(
					  "Excepted type BOOLEAN at stack position 3 but found NIL"));
}

// Tracks and channel ids from scripts saturate: NaN is 0 and huge numbers the int's ends, never an undefined cast.
TEST_F(LuaResourcesTest, TracksAndChannelIdsOutsideTheIntRangeSaturate)
{
	run("res.createAudioOutput(2, 16, 44100) res.startAudioOutput() res.createAudio('beep.wav', 'beep')");
	// The NaN track is mapped to track 0.
	run("id = res.playAudio('beep', 1, true, 0/0)");
	EXPECT_LE(0, number("id"));
	EXPECT_EQ(1, mixer().countPlaying(0)) << "a NaN track is track 0";
	// ±1e30 saturate to the ends of the int range, which lie outside the track range and raise
	// "out of bounds".
	for (const char* huge : {"1e30", "-1e30"})
		EXPECT_NE(std::string::npos,
			luaError(std::string("res.playAudio('beep', 1, false, ") + huge + ")").find("out of bounds"))
			<< huge;
	EXPECT_FALSE(boolean("res.isAudioPlaying(1e30)"));
	EXPECT_FALSE(boolean("res.isAudioPlaying(-1e30)"));
	// NaN maps to track 0 for both setting and getting.
	run("res.setTrackVolume(0.5, 0/0)");
	EXPECT_FLOAT_EQ(0.5f, number("res.getTrackVolume(0/0)"));
	EXPECT_FLOAT_EQ(0.5f, number("res.getTrackVolume(0)"));
}

TEST_F(LuaResourcesTest, TrackVolumesTakeTheVolumeFirst)
{
	run("res.createAudioOutput(2, 16, 44100)");
	run("res.setTrackVolume(0.5, 1)");
	EXPECT_FLOAT_EQ(0.5f, number("res.getTrackVolume(1)"));
	// The volume comes first: track trunc(0.5) = 0 gets 1, track 1 keeps 0.5, and 1.7 reads track
	// 1.
	run("res.setTrackVolume(1, 0.5)");
	EXPECT_FLOAT_EQ(1.f, number("res.getTrackVolume(0)"));
	EXPECT_FLOAT_EQ(0.5f, number("res.getTrackVolume(1.7)"));
	run("res.setMasterVolume(0.25)");
	EXPECT_FLOAT_EQ(0.25f, res->getMasterVolume());
}

TEST_F(LuaResourcesTest, OpenURLHandsOnlyURLsToTheOpener)
{
	pf::LauncherImpl::setOpener(&recordingOpener);
	g_openedURLs.clear();
	g_openerAccepts = true;
	// The Lua escapes become plain quotes; the URL reaches the opener unchanged, space included.
	EXPECT_TRUE(boolean("res.openURL('https://example.org/a b?c=1&d=\\'x\\'')"));
	g_openerAccepts = false;
	// The opener's refusal comes back as false, but the URL was still handed over and recorded.
	EXPECT_FALSE(boolean("res.openURL('mailto:someone@example.org')"));
	// None of these values reaches the opener, which the count of 2 below confirms.
	for (const char* refused : {"-n", "--help", "example.org", "", "/etc/passwd", "1http:x", "a\\0b:c"})
		EXPECT_FALSE(boolean(std::string("res.openURL('") + refused + "')")) << refused;
	ASSERT_EQ(2u, g_openedURLs.size());
	EXPECT_EQ("https://example.org/a b?c=1&d='x'", g_openedURLs[0]);
	EXPECT_EQ("mailto:someone@example.org", g_openedURLs[1]);
}

TEST_F(LuaResourcesTest, CallsAfterDestructionRaiseALuaError)
{
	// The functions are held in globals so they can still be called after the object behind them
	// is deleted.
	run("getLocale = res.getLocale draw = res.drawSprite");
	delete res;
	// Setting the pointer to null makes the delete in TearDown do nothing.
	res = nullptr;
	EXPECT_THROW(run("getLocale()"), lua::LuaException);
	EXPECT_THROW(run("draw('box', 1, 2)"), lua::LuaException);
	// The global res still exists after the deletion, and pcall turns the raised error into false.
	EXPECT_FALSE(boolean("pcall(res.getLocale)")) << "a script can catch it";
}

} // namespace
