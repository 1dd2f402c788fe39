// An allocation that could not be satisfied; its message is empty.
#pragma once

#include "lang/Exception.h"

namespace lang
{

class OutOfMemoryException : public Exception
{
public:
	OutOfMemoryException() {}
	OutOfMemoryException(const Format& message) : Exception(message) {}
};

} // lang
