// Error texts of the bridge: the error handler, the strict type check and the script call-stack dump.
#include "lua/LuaState.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"

#include <cstdio>
#include <cstring>

namespace lua
{

namespace
{

const char* const TYPE_NAMES[] = {
	"NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE", "FUNCTION", "USERDATA", "THREAD",
};

const int TYPE_NAME_COUNT = sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]);

/** Appends text to the zero-terminated buffer, never letting it pass size - 1 characters. */
void appendCut(char* buffer, int size, int& length, const char* text)
{
	const int room = size - 1 - length;
	if (room <= 0)
		return;
	int count = static_cast<int>(std::strlen(text));
	if (count > room)
		count = room;
	std::memcpy(buffer + length, text, count);
	length += count;
	buffer[length] = 0;
}

} // namespace

const char* LuaState::getTypeName(int type)
{
	return (type >= 0 && type < TYPE_NAME_COUNT) ? TYPE_NAMES[type] : "INVALID";
}

void LuaState::dumpCallStack(char* buffer, int size, lua_State* lua)
{
	if (size <= 0)
		return;
	int length = static_cast<int>(strnlen(buffer, size - 1));
	buffer[length] = 0;
	int levels = 0;
	for (int level = 1; level <= MAX_CALL_STACK_LEVELS; ++level)
	{
		lua_Debug info;
		std::memset(&info, 0, sizeof(info));
		if (!lua_getstack(lua, level, &info) || !lua_getinfo(lua, "Snl", &info))
			break;
		if (levels == 0)
			appendCut(buffer, size, length, "\nCall stack:\n");
		char line[CALL_STACK_LINE_SIZE];
		std::snprintf(line, sizeof(line), "%s(%i)\n", info.source, info.currentline);
		appendCut(buffer, size, length, line);
		++levels;
	}
	appendCut(buffer, size, length, levels > 0 ? "(end)\n" : " (call stack not available)");
}

void LuaState::throwTypeError(lua_State* lua, int index, int type)
{
	char callStack[TYPE_CHECK_TEXT_SIZE] = {};
	dumpCallStack(callStack, TYPE_CHECK_TEXT_SIZE, lua);
	lang::throwError(LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
		getTypeName(type), index, getTypeName(lua_type(lua, index)), callStack)));
}

int LuaState::handleError(lua_State* lua)
{
	char text[ERROR_TEXT_SIZE] = {};
	if (lua_gettop(lua) >= 1)
	{
		// Converting a copy keeps a number error value a number for a script's pcall.
		lua_pushvalue(lua, 1);
		const char* value = lua_tolstring(lua, -1, nullptr);
		if (value)
			std::strncpy(text, value, ERROR_TEXT_SIZE - 1);
		lua_pop(lua, 1);
	}
	dumpCallStack(text, ERROR_TEXT_SIZE, lua);
	// The script's text is an argument, never a pattern: braces in it stay text.
	const LuaException error(lang::Format("{0}", text));

	LuaState* state = find(lua);
	lua_Debug running;
	if (!lua_getstack(lua, 0, &running))
	{
		// Called as the panic function: Lua has reset the stack and gives up on the call, so
		// the exception goes straight to the engine; one kept for this value goes in its place.
		if (state)
		{
			std::exception_ptr kept = state->takeKeptError(lua, 1);
			if (kept)
				std::rethrow_exception(kept);
		}
		lang::throwError(error);
	}
	if (!state)
		lang::throwError(error);

	// Called as "error": Lua unwinds its own frames to the nearest protected call, where the
	// engine rethrows this exception; a script's own pcall gets the error value as usual.
	if (lua_gettop(lua) == 0)
		lua_pushnil(lua);
	lua_settop(lua, 1);
	state->keepError(lua, std::make_exception_ptr(error), 1);
	return lua_error(lua);
}

} // lua
