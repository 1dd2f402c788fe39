// A failure of the graphics subsystem.
#pragma once

#include "lang/Exception.h"

namespace gr
{

class GraphicsException : public lang::Exception
{
public:
	GraphicsException() {}
	GraphicsException(const lang::Format& message) : lang::Exception(message) {}
};

} // gr
