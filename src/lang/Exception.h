// The general engine error; every other engine exception derives from it.
#pragma once

#include "lang/Throwable.h"

namespace lang
{

class Exception : public Throwable
{
public:
	Exception() {}
	Exception(const Format& message) : Throwable(message) {}
};

} // lang
