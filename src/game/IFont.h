// The font interface that the resources hold: string drawing and measuring, filtering and metrics.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace gr
{
class Context;
}

namespace game
{

/** Texts are UTF-8; indices and counts of a range count UTF-16 units. */
class IFont : public lang::Object
{
public:
	/** The count that stands for "to the end of the text". */
	static const int WHOLE_TEXT = 2147483647;

	~IFont() override {}

	/** Draws the whole text with the anchors placed on (x, y). */
	virtual void drawString(gr::Context* context, const lang::String& text, float x, float y, int vAnchor,
		int hAnchor) = 0;

	/** Draws count units of the text from unit first. */
	virtual void drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
		int vAnchor, int hAnchor) = 0;

	/** The text without the characters that have no glyph. */
	virtual lang::String filterText(const lang::String& text) = 0;

	/** The width of a range, as drawString measures it for its anchors. */
	virtual int getStringWidth(const lang::String& text, int first, int count) = 0;

	virtual int getMaxAscending() = 0;
	virtual int getMaxDescending() = 0;
	virtual int getLeading() = 0;
	virtual int getTracking() = 0;
};

} // game
