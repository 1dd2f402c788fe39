// Base-10 integer parsing for index files and property values.
#pragma once

namespace lang
{

// Parses a base-10 integer as strtol does and saturates it to the int range.
// The caller learns of a missing number from the end pointer, which may be null.
int parseInt(const char* s, const char** end);

} // lang
