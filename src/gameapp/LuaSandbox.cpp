// The bounded run of Lua text read back from the documents folder: a count hook and a capped allocator.
#include "gameapp/LuaSandbox.h"

#include "lua/LuaState.h"

#include "lauxlib.h"
#include "lua.h"

namespace
{

/** Instructions between two checks of the budget. */
const int HOOK_INTERVAL = 1000;

/** One run's limits and what it has used so far. */
struct Limits
{
	lua_Alloc allocator;
	void* allocatorData;
	long long memoryUsed;
	long long instructionsUsed;
};

/** The run in progress; sandboxed runs happen on the main thread, one at a time. */
Limits* s_running = nullptr;

/** Refuses growth past the cap; shrinking and freeing always pass, as Lua needs. */
void* cappedAllocate(void* data, void* block, size_t oldSize, size_t newSize)
{
	Limits* limits = static_cast<Limits*>(data);
	const long long growth = static_cast<long long>(newSize) - static_cast<long long>(block ? oldSize : 0);
	if (growth > 0 && limits->memoryUsed + growth > SANDBOX_MEMORY)
		return nullptr;
	void* result = limits->allocator(limits->allocatorData, block, oldSize, newSize);
	if (result || newSize == 0)
		limits->memoryUsed += growth;
	return result;
}

void countInstructions(lua_State* lua, lua_Debug*)
{
	if (!s_running)
		return;
	s_running->instructionsUsed += HOOK_INTERVAL;
	if (s_running->instructionsUsed > SANDBOX_INSTRUCTIONS)
		luaL_error(lua, "Lua text ran past its instruction budget");
}

/** Puts the limits in place for one run and takes them away again, also when the run fails. */
class LimitsScope
{
public:
	explicit LimitsScope(lua_State* lua) :
		m_lua(lua),
		m_hook(lua_gethook(lua)),
		m_hookMask(lua_gethookmask(lua)),
		m_hookCount(lua_gethookcount(lua)),
		m_outer(s_running)
	{
		m_limits.allocator = lua_getallocf(lua, &m_limits.allocatorData);
		m_limits.memoryUsed = 0;
		m_limits.instructionsUsed = 0;
		lua_setallocf(lua, cappedAllocate, &m_limits);
		lua_sethook(lua, countInstructions, LUA_MASKCOUNT, HOOK_INTERVAL);
		s_running = &m_limits;
	}

	~LimitsScope()
	{
		s_running = m_outer;
		lua_sethook(m_lua, m_hook, m_hookMask, m_hookCount);
		lua_setallocf(m_lua, m_limits.allocator, m_limits.allocatorData);
	}

	LimitsScope(const LimitsScope&) = delete;
	LimitsScope& operator=(const LimitsScope&) = delete;

private:
	lua_State* m_lua;
	lua_Hook m_hook;
	int m_hookMask;
	int m_hookCount;
	Limits* m_outer;
	Limits m_limits;
};

} // namespace

void runSandboxedText(lua::LuaState* state, const void* text, int size, const lang::String& chunkName,
	lua::LuaTable* env)
{
	LimitsScope limits(state->getLua());
	state->compileAndRun(text, size, chunkName, env, false);
}
