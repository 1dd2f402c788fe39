// The pair of drawing anchors of one draw call, and the keywords that set them.
#include "game/Anchor.h"

#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstring>

namespace game
{

namespace
{
// Each keyword's position in its list equals its value in Anchor::Vertical or Anchor::Horizontal,
// so the index that find returns is stored as is: "BASELINE" at index 3 becomes Anchor::BASELINE.
const char* const VERTICAL_KEYWORDS[] = {"TOP", "VCENTER", "BOTTOM", "BASELINE", "VPIVOT"};
const char* const HORIZONTAL_KEYWORDS[] = {"LEFT", "HCENTER", "RIGHT", "HPIVOT"};

// Linear search by exact, case-sensitive comparison; -1 when no entry matches.
int find(const char* const* keywords, int count, const char* keyword)
{
	for (int i = 0; i < count; ++i)
	{
		if (std::strcmp(keywords[i], keyword) == 0)
			return i;
	}
	return -1;
}
} // namespace

void parseAnchor(Anchor& anchor, const char* keyword)
{
	if (!keyword || !*keyword)
		return;
	// The two lists share no keyword, so trying the vertical list first never hides a horizontal
	// one.
	const int vertical = find(VERTICAL_KEYWORDS, sizeof(VERTICAL_KEYWORDS) / sizeof(*VERTICAL_KEYWORDS), keyword);
	if (vertical >= 0)
	{
		anchor.vertical = vertical;
		return;
	}
	const int horizontal =
		find(HORIZONTAL_KEYWORDS, sizeof(HORIZONTAL_KEYWORDS) / sizeof(*HORIZONTAL_KEYWORDS), keyword);
	if (horizontal >= 0)
	{
		anchor.horizontal = horizontal;
		return;
	}
	// Reached only by text that matches neither list.
	throw lang::Exception(lang::Format("Invalid anchor: {0}", keyword));
}

} // game
