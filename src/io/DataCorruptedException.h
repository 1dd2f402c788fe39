// Malformed data in a file the engine reads.
#pragma once

#include "io/IOException.h"

namespace io
{

class DataCorruptedException : public IOException
{
public:
	DataCorruptedException() {}
	DataCorruptedException(const lang::Format& message) : IOException(message) {}
};

} // io
