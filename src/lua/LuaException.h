// A Lua error raised through the scripting bridge.
#pragma once

#include "lang/Exception.h"

namespace lua
{

class LuaException : public lang::Exception
{
public:
	LuaException() {}
	LuaException(const lang::Format& message) : lang::Exception(message) {}
};

} // lua
