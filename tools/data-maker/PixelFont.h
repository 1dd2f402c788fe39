// A small 5x7 pixel alphabet of our own, the source of the demo's bitmap font.
#pragma once

#include <vector>

namespace datamaker
{

const int GLYPH_COLUMNS = 5;
const int GLYPH_ROWS = 7;

struct PixelGlyph
{
	char code;
	const char* rows[GLYPH_ROWS]; // '#' set, '.' clear
};

/** Every glyph of the alphabet: upper-case letters, digits and common punctuation. */
const std::vector<PixelGlyph>& pixelGlyphs();

} // datamaker
