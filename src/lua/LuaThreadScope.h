// Points the bridge at the Lua thread that is running a bound method, for the length of the call.
#pragma once

#include "lua/LuaState.h"

namespace lua
{

/**
 * A bound method may be called from a coroutine, whose arguments lie on the
 * coroutine's own stack. While it runs, the state's wrappers, guards and
 * table handles work on that thread; afterwards the previous thread is back.
 */
class LuaThreadScope
{
public:
	LuaThreadScope(LuaState* state, lua_State* running) : m_state(state), m_previous(state->m_lua)
	{
		state->m_lua = running;
	}

	~LuaThreadScope() { m_state->m_lua = m_previous; }

	LuaThreadScope(const LuaThreadScope&) = delete;
	LuaThreadScope& operator=(const LuaThreadScope&) = delete;

private:
	LuaState* m_state;
	lua_State* m_previous;
};

} // lua
