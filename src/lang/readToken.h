// Reading of one white-space-delimited word from a text.
#pragma once

namespace lang
{

// Skips white space and copies the next run of other characters into buf, cut to bufSize - 1
// characters and NUL-terminated; returns the count copied (0 when there is no word). When end is
// given it is set just after the whole word. bufSize must be at least 1.
int readToken(const char* s, char* buf, int bufSize, const char** end);

} // lang
