// The pair of drawing anchors of one draw call, and the keywords that set them.
#pragma once

namespace game
{

/** Which point of a drawn box lands on the drawing position: vertical then horizontal. */
struct Anchor
{
	enum Vertical
	{
		TOP = 0,
		VCENTER = 1,
		BOTTOM = 2,
		BASELINE = 3,
		VPIVOT = 4
	};

	enum Horizontal
	{
		LEFT = 0,
		HCENTER = 1,
		RIGHT = 2,
		HPIVOT = 3
	};

	int vertical;
	int horizontal;

	Anchor(int v, int h) : vertical(v), horizontal(h) {}
};

/**
 * Sets the one anchor a keyword names ("TOP" ... "VPIVOT", "LEFT" ... "HPIVOT",
 * exact case) and leaves the other; a null or empty keyword changes nothing;
 * any other text throws lang::Exception "Invalid anchor: {0}".
 */
void parseAnchor(Anchor& anchor, const char* keyword);

} // game
