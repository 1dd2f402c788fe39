// Pieces of Lua source text that read back exactly: float numbers and names usable without brackets.
#include "lua/LuaSourceText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lua
{

namespace
{

/** Significant digits tried in turn; nine always give back a float exactly. */
const int FEWEST_DIGITS = 6;
const int MOST_DIGITS = 9;

const char* const RESERVED_WORDS[] = {
	"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
	"local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
};

bool isNameStart(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
	return isNameStart(c) || (c >= '0' && c <= '9');
}

int copyText(char* text, const char* s)
{
	std::strcpy(text, s);
	return static_cast<int>(std::strlen(s));
}

} // namespace

int formatNumber(float value, char* text)
{
	if (std::isnan(value))
		return copyText(text, "0/0");
	if (std::isinf(value))
		return copyText(text, value > 0 ? "1/0" : "-1/0");
	// Lua 5.1 gives 0 and -0 one constant per chunk, so a -0 written earlier would make
	// the divisor of a later 1/0 negative; -0 equals 0 in Lua and is written as 0.
	if (value == 0)
		return copyText(text, "0");
	int length = 0;
	for (int digits = FEWEST_DIGITS; digits <= MOST_DIGITS; ++digits)
	{
		length = std::snprintf(text, NUMBER_TEXT_SIZE, "%.*g", digits, static_cast<double>(value));
		// Lua reads numbers back with strtof.
		if (std::strtof(text, nullptr) == value)
			break;
	}
	return length;
}

bool isPlainName(const char* s, size_t length)
{
	if (length == 0 || !isNameStart(s[0]))
		return false;
	for (size_t i = 1; i < length; ++i)
	{
		if (!isNameChar(s[i]))
			return false;
	}
	for (const char* word : RESERVED_WORDS)
	{
		if (std::strlen(word) == length && std::memcmp(word, s, length) == 0)
			return false;
	}
	return true;
}

} // lua
