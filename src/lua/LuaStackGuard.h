// Keeps the Lua stack as it was: saves the top when built and restores it when it goes out of scope.
#pragma once

#include "lua.h"

namespace lua
{

class LuaState;

/**
 * Every bridge operation that pushes values for its own work holds one of
 * these for its whole body, so it leaves the stack as it found it, also when
 * an exception leaves the scope.
 */
class LuaStackGuard
{
public:
	explicit LuaStackGuard(lua_State* lua) : m_lua(lua), m_top(lua_gettop(lua)) {}
	explicit LuaStackGuard(LuaState* state);
	~LuaStackGuard() { lua_settop(m_lua, m_top); }

	LuaStackGuard(const LuaStackGuard&) = delete;
	LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
	lua_State* m_lua;
	int m_top;
};

} // lua
