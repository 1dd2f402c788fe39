// A font whose glyphs are sprites of one image, read from the "FONT" chunk of a VX3D file.
#include "game/BitmapFont.h"

#include "game/Anchor.h"
#include "game/Vx3dReader.h"
#include "gr/Context.h"
#include "lang/TempBuffer.h"
#include "lang/UTFConverter.h"

#include <cstdio>

namespace game
{

namespace
{
/** Room for the decimal text of a 16-bit code and its terminator. */
const int GLYPH_NAME_BYTES = 8;

/**
 * A text as UTF-16 in scratch memory: 2 x (bytes + 1) bytes hold any text. The
 * scratch pool falls back to the heap for texts too long for it.
 */
class Utf16Text
{
public:
	// m_units and m_count are set from m_buffer in the initialiser list, which works only because
	// the members are declared in that order; m_count is the number of units getUTF16 wrote, and
	// the other methods use it as the text's length.
	explicit Utf16Text(const lang::String& text) :
		m_buffer(static_cast<int>(sizeof(uint16_t)) * (text.length() + 1)),
		m_units(reinterpret_cast<uint16_t*>(m_buffer.data())),
		m_count(text.getUTF16(m_units, text.length() + 1))
	{
	}

	uint16_t* units() const { return m_units; }
	int count() const { return m_count; }

private:
	lang::TempBuffer m_buffer;
	uint16_t* m_units;
	int m_count;
};
} // namespace

BitmapFont::BitmapFont(gr::Context* context, const lang::String& fileName) :
	m_tracking(0), m_maxAscending(0), m_maxDescending(0), m_leading(0)
{
	Vx3dReader file(fileName);
	// A file without the chunked header is read as a single payload; otherwise every "FONT" chunk
	// is read in turn, and each replaces the previous one's glyphs.
	if (!file.readHeader(Vx3dReader::LENGTH_UNSIGNED))
	{
		readPayload(context, file);
		return;
	}
	while (file.nextPayload(Vx3dReader::TAG_FONT))
		readPayload(context, file);
}

// Clearing the glyph table before releasing the sheet means that no glyph pointer outlives the
// sprites it points to.
BitmapFont::~BitmapFont()
{
	// The glyph pointers point into the sheet: drop them first.
	m_glyphs.clear();
	m_sheet.release();
}

void BitmapFont::readPayload(gr::Context* context, Vx3dReader& file)
{
	io::DataInputStream& in = file.data();
	const lang::String imageName = in.readUTF();
	// The image name is resolved against the font file, so it can be relative to that file.
	lang::Ptr<gr::Image> image = context->loadImage(file.resolve(imageName));
	lang::Ptr<SpriteSheet> sheet = new SpriteSheet(image);
	const int leading = in.readShort();
	const int tracking = in.readShort();

	// A later chunk replaces the whole glyph set, so no glyph points into a replaced sheet.
	lang::Hashtable<unsigned short, Sprite*> glyphs;
	int maxAscending = 0;
	int maxDescending = 0;
	// A count read as zero or negative reads no glyphs and leaves the font with an empty table.
	const int count = in.readShort();
	for (int i = 0; i < count; ++i)
	{
		// The cast keeps codes above 32767 as positive 16-bit units, so they match the UTF-16
		// units looked up later.
		const unsigned short code = static_cast<unsigned short>(in.readShort());
		const int x = in.readShort();
		const int y = in.readShort();
		const int width = in.readShort();
		const int height = in.readShort();
		const int baseline = in.readShort();
		// Ascending is the largest baseline and descending is the largest part below it. A glyph
		// 12 high with baseline 9 gives 9 and 3. Both start at 0, so neither can go negative.
		if (baseline > maxAscending)
			maxAscending = baseline;
		if (height - baseline > maxDescending)
			maxDescending = height - baseline;
		char name[GLYPH_NAME_BYTES];
		// Code 65 becomes the sprite name "65".
		std::snprintf(name, sizeof(name), "%u", static_cast<unsigned>(code));
		glyphs.put(code, sheet->addSprite(lang::String(name), x, y, width, height, 0, baseline));
	}

	// The members change only after the whole chunk has been read, so the glyph table and the
	// sheet always belong to the same chunk.
	m_glyphs = glyphs;
	m_sheet = sheet;
	m_leading = leading;
	m_tracking = tracking;
	m_maxAscending = maxAscending;
	m_maxDescending = maxDescending;
}

Sprite* BitmapFont::getGlyph(unsigned short code)
{
	Sprite* const* glyph = m_glyphs.find(code);
	return glyph ? *glyph : nullptr;
}

// Example: with n=5, first=3 and count=10, end is 5 and count becomes 2. With first=7 and n=5, end
// is 7 and count becomes 0, so the result is false. The sum is taken in long long so that a very
// large count cannot overflow.
bool BitmapFont::clipRange(int n, int* first, int* count)
{
	// A range that starts before the text starts at its first unit.
	if (*first < 0)
		*first = 0;
	if (*count < 0)
		*count = 0;
	const int end = n > *first ? n : *first;
	if (static_cast<long long>(*first) + *count > end)
		*count = end - *first;
	return *count > 0;
}

// Units without a glyph add no width but still count in the tracking gaps. Three glyphs of widths
// 5, 6 and 7 with tracking 1 give 18 + 2 = 20.
int BitmapFont::rangeWidth(const uint16_t* units, int first, int count)
{
	int width = 0;
	for (int i = first; i < first + count; ++i)
	{
		if (Sprite* glyph = getGlyph(units[i]))
			width += glyph->getWidth();
	}
	return width + m_tracking * (count - 1);
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, float x, float y, int vAnchor,
	int hAnchor)
{
	drawString(context, text, 0, WHOLE_TEXT, x, y, vAnchor, hAnchor);
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
	int vAnchor, int hAnchor)
{
	if (text.length() == 0)
		return;
	const Utf16Text utf16(text);
	if (!clipRange(utf16.count(), &first, &count))
		return;
	const uint16_t* units = utf16.units();

	// The pen's y is the baseline. With ascending 9 and descending 3, TOP adds 9, VCENTER adds 9 -
	// 6 = 3 and BOTTOM subtracts 3; BASELINE and VPIVOT leave it unchanged.
	switch (vAnchor)
	{
	case Anchor::TOP: y += static_cast<float>(m_maxAscending); break;
	case Anchor::VCENTER: y += static_cast<float>(m_maxAscending - ((m_maxAscending + m_maxDescending) >> 1)); break;
	case Anchor::BOTTOM: y -= static_cast<float>(m_maxDescending); break;
	default: break;
	}
	// The half width is floored by the shift. LEFT and HPIVOT leave the pen where it is.
	if (hAnchor == Anchor::HCENTER)
		x -= static_cast<float>(rangeWidth(units, first, count) >> 1);
	else if (hAnchor == Anchor::RIGHT)
		x -= static_cast<float>(rangeWidth(units, first, count));

	for (int i = first; i < first + count; ++i)
	{
		Sprite* glyph = getGlyph(units[i]);
		if (!glyph)
			continue;
		// Each glyph's pivot is the left end of its baseline, so the glyph sits on the pen. A
		// missing glyph is skipped without moving the pen.
		glyph->draw(context, x, y, Anchor::VPIVOT, Anchor::HPIVOT);
		x += static_cast<float>(glyph->getWidth() + m_tracking);
	}
}

int BitmapFont::getStringWidth(const lang::String& text, int first, int count)
{
	if (text.length() == 0)
		return 0;
	const Utf16Text utf16(text);
	clipRange(utf16.count(), &first, &count);
	return rangeWidth(utf16.units(), first, count);
}

lang::String BitmapFont::filterText(const lang::String& text)
{
	if (text.length() == 0)
		return lang::String();
	const Utf16Text utf16(text);
	// This buffer is the same size as the converted text's, and filtering only drops units, so it
	// is always large enough.
	lang::TempBuffer kept(static_cast<int>(sizeof(uint16_t)) * (text.length() + 1));
	uint16_t* out = reinterpret_cast<uint16_t*>(kept.data());
	int n = 0;
	for (int i = 0; i < utf16.count(); ++i)
	{
		if (getGlyph(utf16.units()[i]))
			out[n++] = utf16.units()[i];
	}
	const lang::UTFConverter utf16Decoder(lang::UTFConverter::ENCODING_UTF16);
	// The byte length is twice the number of kept units.
	return lang::String(out, n * static_cast<int>(sizeof(uint16_t)), utf16Decoder);
}

} // game
