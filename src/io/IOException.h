// :Exception:A stream, file, archive or network error.
#pragma once

#include "lang/Exception.h"

namespace io
{

class IOException : public lang
{
public:
	IOException() {}
	IOException(const lang::Format& message) : lang(message) {}
};

} // io
