// Seeds of the VX3D targets: resource files written by the VX3D writer from plain descriptions.
#include "seeds/SeedMaker.h"

#include "DescriptionParser.h"
#include "Layout.h"

#include <cstdio>
#include <exception>

namespace
{

// A description that the parser or writer refuses by throwing is reported on stderr and skipped.
// The other seeds are still written, and the run is not marked failed.
void addFile(fuzz::SeedSink& sink, const char* name, const std::string& description)
{
	try
	{
		sink.add(name, vx3d::writeFile(vx3d::parseDescription(description, name)));
	}
	catch (const std::exception& e)
	{
		fprintf(stderr, "fuzz_seeds: description %s refused: %s\n", name, e.what());
	}
}

} // namespace

FUZZ_SEEDS(vx3d_sheet_fuzz)
{
	addFile(sink, "sheet", "sheet menu.png\nsprite play 0 0 10 10\nsprite quit 10 0 20 20 5 5\n");
	// Adds a second sheet given by a parent-folder path, with negative trailing values.
	addFile(sink, "two", "sheet a.png\nsprite play 0 0 12 12\nsheet ../b.png\nsprite x 1 2 3 4 -1 -2\n");
	addFile(sink, "old", "layout old\nsheet old.png\nsprite play 0 0 8 8 4 4\n");
}

FUZZ_SEEDS(vx3d_font_fuzz)
{
	addFile(sink, "font", "font glyphs.png leading 3 tracking 1\nglyph \"A\" 0 0 10 20 15\n"
		"glyph \"B\" 10 0 10 20 15\nglyph \" \" 20 0 5 20 15\nglyph \"\xc3\xa9\" 30 0 9 22 15\n");
	addFile(sink, "old", "layout old\nfont old.png\nglyph \"a\" 0 0 6 8 6\n");
}

FUZZ_SEEDS(vx3d_text_fuzz)
{
	addFile(sink, "two", "text\nlanguages en_EN de\nstring hi Hello Hallo\nstring bye Bye Tsch\xc3\xbcss\n");
	addFile(sink, "one", "text\nlanguages en_EN\nstring hi Hello\n");
	addFile(sink, "old", "layout old\ntext\nlanguages en fi\nstring a Yes Kyll\xc3\xa4\n");
}

FUZZ_SEEDS(vx3d_compo_fuzz)
{
	addFile(sink, "one", "compo\ncomposite one\npart wide 0 0\npart square -10 5\n");
	// ghost is neither square nor wide, the only parts PartProvider defines, so this composite
	// refers to a missing sprite.
	addFile(sink, "missing", "compo\ncomposite one\npart ghost 1 1\n");
	// A version 2 header with an extra line and a second composite.
	addFile(sink, "v2", "compo 2\ncomposite one\npart square 0 0\nextra 1 2 3\ncomposite two\npart wide 3 4\n");
}
