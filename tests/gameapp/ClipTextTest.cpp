// Wrapped text: lines narrower than a width, broken at spaces, hyphens, line feeds and zero-width spaces.
#include "SceneTestSupport.h"

#include "game/Anchor.h"

#include <vector>

namespace
{

class ClipTextTest : public scenetest::SceneFixture
{
protected:
	struct Result
	{
		float widest;
		std::vector<std::string> lines;
	};

	/** Wraps text (a text id of no set is its own text) into lines narrower than width. */
	Result clip(const std::string& text, float width)
	{
		scene()->clipText("no such set", text.c_str(), width);
		const lua::LuaTable clipped = game->getTable("clippedText");
		const lua::LuaTable lines = clipped.getTable("lines");
		Result r{clipped.getNumber("widestLine"), {}};
		for (int i = 1; i <= lines.size(); ++i)
			r.lines.push_back(lines.getString(i).c_str());
		return r;
	}
};

TEST_F(ClipTextTest, LinesBreakWhereTheTextAllows)
{
	// Every glyph is 4 pixels wide; a line feed and a zero-width space have none.
	struct Case
	{
		const char* what;
		std::string text;
		float width;
		std::vector<std::string> lines;
		float widest;
	};
	const Case cases[] = {
		{"empty text", "", 100.f, {}, 0.f},
		{"line feeds", "a\n\nb", 100.f, {"a", "", "b"}, 4.f},
		{"at a space", "abc def", 20.f, {"abc", "def"}, 12.f},
		{"after a hyphen", "ab-cdef", 20.f, {"ab-", "cdef"}, 16.f},
		{"spaces at a wrap and at the end", "abc   def  ", 20.f, {"abc", "def"}, 12.f},
		{"a word too wide", "abcdefgh", 13.f, {"abc", "def", "gh"}, 12.f},
		{"at a zero-width space", "ab\xE2\x80\x8B" "cd", 12.f, {"ab", "cd"}, 8.f},
		{"characters wider than the line", "ab", 3.f, {"a", "b"}, 4.f},
		{"no width at all", "ab c", 0.f, {"a", "b", " ", "c"}, 4.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const Result r = clip(c.text, c.width);
		EXPECT_EQ(r.lines, c.lines);
		EXPECT_EQ(r.widest, c.widest);
	}
}

TEST_F(ClipTextTest, WrappedTextDrawsLineUnderLine)
{
	const Result r = clip("a wrapped text-line for theirs ab", 40.f);
	game->setBGColor(20.f, 20.f, 60.f);
	beginFrame();
	for (size_t i = 0; i < r.lines.size(); ++i)
		resources->drawString("no such set", r.lines[i].c_str(), 2.f, 2.f + 8.f * float(i), game::Anchor::TOP,
			game::Anchor::LEFT);
	EXPECT_TRUE(endFrame("wrapped-text"));
}

} // namespace
