// The one conversion of script numbers into integers: truncation toward zero that saturates.
#pragma once

namespace game
{

/**
 * A script number as an int, truncated toward zero. Values beyond the int
 * range give the nearest end of it and NaN gives 0, so no script value can
 * make the conversion undefined.
 */
int scriptInt(float value);

} // game
