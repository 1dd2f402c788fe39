// Pieces of Lua source text that read back exactly: float numbers and names usable without brackets.
#pragma once

#include <cstddef>

namespace lua
{

/** Room formatNumber needs, terminator included. */
const int NUMBER_TEXT_SIZE = 32;

/**
 * Writes value as Lua source into text (NUMBER_TEXT_SIZE bytes) and returns
 * the length: the shortest of "%.6g" to "%.9g" that reads back as the same
 * float, so values that fit six digits keep their familiar text; infinities
 * and NaN as the expressions 1/0, -1/0 and 0/0; negative zero as 0.
 */
int formatNumber(float value, char* text);

/** True when the bytes form a Lua name that is not a reserved word. */
bool isPlainName(const char* s, size_t length);

} // lua
