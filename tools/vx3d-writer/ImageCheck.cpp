// Checks that the rectangles a description cuts out of its images lie inside them.
#include "ImageCheck.h"

#include "ByteWriter.h"
#include "PngFile.h"

namespace vx3d
{

namespace
{
// Resolves an image name against the folder: an empty folder or a name starting with '/' leaves
// the name as it is, and otherwise exactly one slash joins them, so "out" or "out/" with "a.png"
// both give "out/a.png".
std::string joined(const std::string& folder, const std::string& name)
{
	if (folder.empty() || (!name.empty() && name[0] == '/'))
		return name;
	return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void checkRect(const std::string& what, int x, int y, int w, int h, int imageW, int imageH,
	const std::string& image)
{
	// x + w and y + h give the far edges, so in a 64-pixel-wide image a rectangle at x 60 with
	// width 4 fits exactly, while width 5 throws.
	if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > imageW || y + h > imageH)
		throw WriteError(what + " (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) +
			" x " + std::to_string(h) + ") lies outside " + image + " (" + std::to_string(imageW) + " x " +
			std::to_string(imageH) + ")");
}
} // namespace

void checkImages(const Description& description, const std::string& imageFolder)
{
	for (const Section& section : description.sections)
	{
		int w = 0, h = 0;
		if (const SheetDesc* sheet = std::get_if<SheetDesc>(&section))
		{
			// readPngSize throws for a missing or non-PNG image, so the first bad image ends the
			// whole check before any later section is looked at.
			readPngSize(joined(imageFolder, sheet->image), &w, &h);
			for (const SpriteRecord& s : sheet->sprites)
				checkRect("sprite \"" + s.name + "\"", s.x, s.y, s.width, s.height, w, h, sheet->image);
		}
		else if (const FontDesc* font = std::get_if<FontDesc>(&section))
		{
			readPngSize(joined(imageFolder, font->image), &w, &h);
			for (const GlyphRecord& g : font->glyphs)
				checkRect("glyph " + std::to_string(g.code), g.x, g.y, g.width, g.height, w, h, font->image);
		}
	}
}

} // vx3d
