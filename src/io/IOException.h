// A stream, file, archive or network error.
#pragma once

#include "lang/Exception.h"

namespace io
{

class IOException : public lang::Exception
{
public:
	IOException() {}
	IOException(const lang::Format& message) : lang::Exception(message) {}
};

} // io
