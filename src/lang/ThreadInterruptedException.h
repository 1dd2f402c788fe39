// Ends a thread body quietly when it is thrown out of it.
#pragma once

#include "lang/Exception.h"

namespace lang
{

class ThreadInterruptedException : public Exception
{
public:
	ThreadInterruptedException() {}
	ThreadInterruptedException(const Format& message) : Exception(message) {}
};

} // lang
