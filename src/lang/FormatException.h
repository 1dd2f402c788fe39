// A malformed message pattern or a number that failed to parse.
#pragma once

#include "lang/Exception.h"

namespace lang
{

class FormatException : public Exception
{
public:
	FormatException() {}
	FormatException(const Format& message) : Exception(message) {}
};

} // lang
