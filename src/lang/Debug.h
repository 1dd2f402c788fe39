// The engine's debug channel: takes printf-style texts and shows none of them.
#pragma once

namespace lang
{

/**
 * Receives progress and diagnostic texts from every subsystem and prints
 * nothing. Inline and empty so that calls cost only their arguments; the
 * format attribute still checks the arguments against the pattern.
 */
__attribute__((format(printf, 1, 2)))
inline void printDebug(const char* /*format*/, ...) {}

} // lang
