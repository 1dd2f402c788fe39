// A file that cannot be opened.
#pragma once

#include "io/IOException.h"

namespace io
{

class FileNotFoundException : public IOException
{
public:
	FileNotFoundException() {}
	FileNotFoundException(const lang::Format& message) : IOException(message) {}
};

} // io
