// A font whose glyphs are sprites of one image, read from the "FONT" chunk of a VX3D file.
#pragma once

#include "game/IFont.h"
#include "game/SpriteSheet.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"

#include <cstdint>

namespace game
{

class Vx3dReader;

/**
 * Each glyph is a sprite of the font's own sheet, named by its code in
 * decimal, whose pivot is the left end of its baseline; drawing a text is
 * drawing those sprites along a pen. Every glyph pointer points into the
 * current sheet: a file with several "FONT" chunks keeps only the last
 * chunk's glyphs.
 */
class BitmapFont : public IFont
{
public:
	BitmapFont(gr::Context* context, const lang::String& fileName);
	~BitmapFont() override;

	void drawString(gr::Context* context, const lang::String& text, float x, float y, int vAnchor,
		int hAnchor) override;
	void drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
		int vAnchor, int hAnchor) override;
	lang::String filterText(const lang::String& text) override;
	int getStringWidth(const lang::String& text, int first, int count) override;
	int getMaxAscending() override { return m_maxAscending; }
	int getMaxDescending() override { return m_maxDescending; }
	int getLeading() override { return m_leading; }
	int getTracking() override { return m_tracking; }

	/** The glyph of a UTF-16 unit, or null. */
	Sprite* getGlyph(unsigned short code);

	SpriteSheet* getSheet() const { return m_sheet; }

private:
	lang::Hashtable<unsigned short, Sprite*> m_glyphs;
	lang::Ptr<SpriteSheet> m_sheet;
	int m_tracking;
	int m_maxAscending;
	int m_maxDescending;
	int m_leading;

	void readPayload(gr::Context* context, Vx3dReader& file);
	/** The width of count units from first, glyphs and tracking, in whole pixels. */
	int rangeWidth(const uint16_t* units, int first, int count);
	/** Clips first and count to a text of n units; false when nothing of the text is left. */
	static bool clipRange(int n, int* first, int* count);
};

} // game
