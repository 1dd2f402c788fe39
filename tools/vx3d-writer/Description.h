// What one VX3D file holds, as the writer's model: sheets, fonts, text sets and composite sets in file order.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vx3d
{

struct SpriteRecord
{
	std::string name;
	int x = 0, y = 0, width = 0, height = 0;
	int pivotX = 0, pivotY = 0;
};

/** One "SPRT" chunk: the image name (relative to the VX3D file's folder) and its sprites. */
struct SheetDesc
{
	std::string image;
	std::vector<SpriteRecord> sprites;
};

struct GlyphRecord
{
	int code = 0; // one UTF-16 unit
	int x = 0, y = 0, width = 0, height = 0;
	int baseline = 0; // from the glyph's top edge down to the baseline
};

/** One "FONT" chunk. */
struct FontDesc
{
	std::string image;
	int leading = 0;
	int tracking = 0;
	std::vector<GlyphRecord> glyphs;
};

/**
 * One "TEXT" chunk: the languages, the text ids, and texts[language][id].
 * A language whose row is missing (texts shorter than languages) gets no
 * group in the file, so trailing languages can be left without texts.
 */
struct TextDesc
{
	std::vector<std::string> languages;
	std::vector<std::string> ids;
	std::vector<std::vector<std::string>> texts;
};

struct PartRecord
{
	std::string sprite;
	int x = 0, y = 0;
};

/** The version-2 trailer of a composite, which readers skip. */
struct ExtraRecord
{
	std::string text;
	int a = 0, b = 0;
};

struct CompositeRecord
{
	std::string name;
	std::vector<PartRecord> parts;
	std::vector<ExtraRecord> extras;
};

/** One "COMP" chunk, version 1 or 2 (extras are written only in version 2). */
struct CompoDesc
{
	int version = 1;
	std::vector<CompositeRecord> composites;
};

using Section = std::variant<SheetDesc, FontDesc, TextDesc, CompoDesc>;

/** A whole file. The old layout holds exactly one sheet, font or text section, without magic or chunks. */
struct Description
{
	bool oldLayout = false;
	std::vector<Section> sections;
};

} // vx3d
