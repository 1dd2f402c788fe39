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

/**
 * A run stopped by its wall-clock deadline. Unlike the other limits it
 * depends on the machine, not on the text alone: on a busy machine a sound
 * text may run past it, so a caller must not take the text for damaged.
 */
class LuaDeadlineException : public LuaException
{
public:
	LuaDeadlineException() {}
	LuaDeadlineException(const lang::Format& message) : LuaException(message) {}
};

} // lua
