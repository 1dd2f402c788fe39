// The vx3d-writer tool: descriptions with line-numbered errors, image checks, and files the readers accept.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "ImageCheck.h"
#include "PngFile.h"
#include "game/BitmapFont.h"
#include "game/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using gametest::ScratchFolder;

namespace
{

// Runs both the parser and the writer, so a description that parses but cannot be written still
// yields a message; the first WriteError's text is returned, and "no error" only when both stages
// pass.
std::string parseError(const std::string& description)
{
	try
	{
		vx3d::writeFile(vx3d::parseDescription(description, "desc.txt"));
	}
	catch (const vx3d::WriteError& e)
	{
		return e.what();
	}
	return "no error";
}

TEST(WriterToolTest, DescriptionErrorsNameTheLine)
{
	const struct
	{
		const char* description;
		const char* error;
	} cases[] = {
		{"sprite a 0 0 1 1\n", "desc.txt:1: \"sprite\" outside a \"sheet\" section"},
		{"sheet p.png\n\nsprite a 0 0 1\n", "desc.txt:3: \"sprite\" takes NAME X Y W H and an optional pivot PX PY"},
		{"sheet p.png\nsprite a 0 0 70000 1\n", "desc.txt:2: the number 70000 does not fit 16 bits"},
		{"sheet p.png\nsprite a x 0 1 1\n", "desc.txt:2: expected a number, found \"x\""},
		{"font f.png\nglyph \"AB\" 0 0 1 1 1\n",
			"desc.txt:2: a glyph text must be one character of the Basic Multilingual Plane"},
		{"text\nlanguages en de\nstring id only-one\n", "desc.txt:3: \"string\" takes an id and one text per language (2)"},
		{"compo\npart a 0 0\n", "desc.txt:2: \"part\" before the first \"composite\""},
		{"compo\ncomposite c\nextra x 0 0\n", "desc.txt:3: \"extra\" needs \"compo 2\""},
		{"compo 3\n", "desc.txt:1: composite sets have versions 1 and 2"},
		{"sheet \"p.png\n", "desc.txt:1: unterminated string"},
		{"bogus\n", "desc.txt:1: unknown directive \"bogus\""},
		{"# nothing\n", "desc.txt: the description has no section"},
		{"layout old\nsheet a.png\nsheet b.png\n", "the older layout holds exactly one section"},
		{"layout old\ncompo\n", "composite sets have no older layout"},
	};
	// The description is streamed after a failure so the failing case can be told apart.
	for (const auto& c : cases)
		EXPECT_EQ(c.error, parseError(c.description)) << c.description;
}

TEST(WriterToolTest, QuotedStringsCarryEscapesAndCommentsEndLines)
{
	ScratchFolder folder;
	gametest::RecordingContext context;
	// Inside quotes, \" becomes a quote and \n a line feed, and text after # is dropped, so the
	// sprite is named say "hi" followed by a line feed.
	const std::string name = folder.writeDescription("s.dat", "sheet \"my page.png\" # the page\n"
															  "sprite \"say \\\"hi\\\"\\n\" 1 2 3 4 # a sprite\n");
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, name.c_str());
	EXPECT_NE(nullptr, sheet->getSprites().get("say \"hi\"\n").ptr());
	// The quoted page name keeps its space and is loaded from the folder that holds the
	// description.
	EXPECT_EQ(folder.path() + "/my page.png", context.loadedImages.at(0));
}

TEST(WriterToolTest, ImageCheckResolvesBesideTheOutputAndRejectsRectanglesOutside)
{
	ScratchFolder folder;
	// A 32 x 16 image, four bytes per pixel, under out/pics; the descriptions name it relative to
	// out.
	vx3d::writePng(folder.file("out/pics/page.png"), 32, 16, std::vector<uint8_t>(32 * 16 * 4, 255));
	// Sprite a spans x 16 to 32, ending exactly on the right edge, and the glyph covers the whole
	// page, so both fit.
	const vx3d::Description fits = vx3d::parseDescription("sheet pics/page.png\nsprite a 16 0 16 16\n"
														  "font pics/page.png\nglyph 65 0 0 32 16 12\n",
		"fits");
	EXPECT_NO_THROW(vx3d::checkImages(fits, folder.path() + "/out"));

	// x 17 plus width 16 ends at 33, one pixel past the 32-wide page.
	const vx3d::Description outside = vx3d::parseDescription("sheet pics/page.png\nsprite b 17 0 16 16\n", "out");
	try
	{
		vx3d::checkImages(outside, folder.path() + "/out");
		ADD_FAILURE() << "no error";
	}
	catch (const vx3d::WriteError& e)
	{
		EXPECT_STREQ("sprite \"b\" (17, 0, 16 x 16) lies outside pics/page.png (32 x 16)", e.what());
	}
	// Against the folder root, pics/page.png does not exist, so the same description that passed
	// above now fails.
	EXPECT_THROW(vx3d::checkImages(fits, folder.path()), vx3d::WriteError) << "no image there";
}

#ifdef VX3D_WRITER_TOOL
TEST(WriterToolTest, CommandLineWritesAFileTheReadersAccept)
{
	ScratchFolder folder;
	gametest::RecordingContext context;
	vx3d::writePng(folder.file("data/glyphs.png"), 32, 16, std::vector<uint8_t>(32 * 16 * 4, 255));
	{
		std::ofstream description(folder.file("font.txt"));
		description << "font glyphs.png leading 2 tracking 1\nglyph \"A\" 0 0 8 12 10\nglyph U+00C4 8 0 8 14 12\n";
	}
	const std::string tool = VX3D_WRITER_TOOL;
	const std::string out = folder.path() + "/data/font.dat";
	// Paths are single-quoted so that spaces survive the shell, and standard error is discarded.
	const std::string command = "'" + tool + "' '" + folder.path() + "/font.txt' '" + out + "' 2>/dev/null";
	ASSERT_EQ(0, std::system(command.c_str()));
	lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, out.c_str());
	EXPECT_EQ(2, font->getLeading());
	// "A\xC3\x84" is A followed by Ä in UTF-8. Each glyph advances 8, and the tracking of 1 lies
	// between them: 8 + 8 + 1 = 17.
	EXPECT_EQ(8 + 8 + 1, font->getStringWidth("A\xC3\x84", 0, game::IFont::WHOLE_TEXT));
	// The image is found beside the output in data, not beside the description in the folder root.
	EXPECT_EQ(folder.path() + "/data/glyphs.png", context.loadedImages.at(0));

	// A glyph outside its image fails the run and leaves no output behind.
	{
		std::ofstream description(folder.file("bad.txt"));
		// x 30 plus width 8 reaches 38, past the 32-wide image.
		description << "font glyphs.png\nglyph \"A\" 30 0 8 12 10\n";
	}
	const std::string badOut = folder.path() + "/data/bad.dat";
	const std::string bad = "'" + tool + "' '" + folder.path() + "/bad.txt' '" + badOut + "' 2>/dev/null";
	EXPECT_NE(0, std::system(bad.c_str()));
	EXPECT_FALSE(std::ifstream(badOut).good());
	// With --no-image-check the same description is written, which leaves a good bad.dat for the
	// next step.
	const std::string unchecked =
		"'" + tool + "' --no-image-check '" + folder.path() + "/bad.txt' '" + badOut + "' 2>/dev/null";
	EXPECT_EQ(0, std::system(unchecked.c_str()));

	// A failed run over an earlier good file leaves that file as it was.
	const std::string good = testsupport::readFile(badOut);
	ASSERT_NE("<missing>", good);
	EXPECT_NE(0, std::system(bad.c_str()));
	EXPECT_EQ(good, testsupport::readFile(badOut));
	// The failed run leaves no .partial file behind either.
	EXPECT_FALSE(std::ifstream(badOut + ".partial").good());
}
#endif

} // namespace
