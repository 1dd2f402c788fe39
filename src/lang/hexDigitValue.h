// The value of one ASCII hex digit, shared by the readers of hex text.
#pragma once

namespace lang
{

/** 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for every other byte, whatever the locale. */
inline int hexDigitValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // lang
