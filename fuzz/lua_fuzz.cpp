// Fuzz target: Lua text (levels, save files) compiled from a stream and run in a table of its own,
// precompiled chunks refused, as the scripting bridge loads outside scripts.
// fuzz-libs: lua io lang third_lua
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <cstdlib>

// The interpreter is built as C++, so its headers are included without C linkage.
#include "lauxlib.h"
#include "lua.h"

namespace
{

// A script may loop or grow tables for as long as it likes; the harness stops it early so that
// only faults of compiling and running count, not the script's own appetite.
const int HOOK_EVERY_INSTRUCTIONS = 1000;
const int MAX_HOOK_CALLS = 200;
const long long MAX_SCRIPT_BYTES = 64 << 20;

struct Budget
{
	lua_Alloc original;
	void* originalData;
	long long used; // may dip below zero as blocks made before the cap are freed
	int hookCalls;
};

Budget* g_budget = nullptr;

void* cappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
	Budget* budget = static_cast<Budget*>(ud);
	if (newSize > oldSize && budget->used + (long long)(newSize - oldSize) > MAX_SCRIPT_BYTES)
		return nullptr;
	void* result = budget->original(budget->originalData, block, oldSize, newSize);
	if (result || newSize == 0)
		budget->used += (long long)newSize - (long long)oldSize;
	return result;
}

void stopLongScripts(lua_State* lua, lua_Debug*)
{
	if (++g_budget->hookCalls > MAX_HOOK_CALLS)
		luaL_error(lua, "fuzz: instruction budget spent");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		lua::LuaState state;
		Budget budget = {nullptr, nullptr, 0, 0};
		budget.original = lua_getallocf(state.getLua(), &budget.originalData);
		g_budget = &budget;
		lua_setallocf(state.getLua(), cappedAlloc, &budget);
		lua_sethook(state.getLua(), stopLongScripts, LUA_MASKCOUNT, HOOK_EVERY_INSTRUCTIONS);

		lua::LuaTable env(&state);
		io::ByteArrayInputStream in(data, static_cast<int>(size));
		try
		{
			state.compileAndRun(&in, in.available(), "level.lua", &env);
		}
		catch (const lang::Throwable&)
		{
		}
		lua_setallocf(state.getLua(), budget.original, budget.originalData);
		g_budget = nullptr;
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
