// The ASCII white-space test shared by trimming, number parsing and token reading.
#pragma once

namespace lang
{

/**
 * True for space, tab, line feed, vertical tab, form feed and carriage return
 * only: never for bytes of 128 or more (negative as a signed char), whatever
 * the C library's locale.
 */
inline bool isAsciiSpace(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // lang
