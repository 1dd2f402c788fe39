// Cost of a script calling a bound typed method (two floats in, one float out) beside a plain lua_CFunction.
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include <benchmark/benchmark.h>

#include "lauxlib.h"

#include <cstring>

namespace
{

/** Calls made by one run of the script loop. */
constexpr int CALLS_PER_RUN = 1000;

const char* const SCRIPT =
	"function loop(n) local f = add local s = 0 for i = 1, n do s = f(1.5, s) end return s end\n";

class BenchHost : public lua::LuaObject
{
public:
	explicit BenchHost(lua::LuaState* state) : lua::LuaObject(state) { registerMethod("add", this, &BenchHost::add); }

	float add(float a, float b) { return a + b * 0.5f; }
};

int plainAdd(lua_State* lua)
{
	const float a = static_cast<float>(luaL_checknumber(lua, 1));
	const float b = static_cast<float>(luaL_checknumber(lua, 2));
	lua_pushnumber(lua, a + b * 0.5f);
	return 1;
}

/** Lua's own function doing the same work, for the cost of the loop and a call without the engine. */
const char* const LUA_ADD = "function add(a, b) return a + b * 0.5 end\n";

void runLoop(benchmark::State& st, lua::LuaObject& env)
{
	for (auto _ : st)
		env.callMethod("loop", static_cast<float>(CALLS_PER_RUN));
	st.SetItemsProcessed(st.iterations() * CALLS_PER_RUN);
}

void BM_BoundTypedMethod(benchmark::State& st)
{
	lua::LuaState state;
	BenchHost host(&state);
	state.compileAndRun(SCRIPT, static_cast<int>(std::strlen(SCRIPT)), lang::String("bench"), &host);
	runLoop(st, host);
}

void BM_PlainCFunction(benchmark::State& st)
{
	lua::LuaState state;
	lua::LuaObject env(&state);
	{
		lua::LuaStackGuard guard(&state);
		lua::pushTable(state.getLua(), &env);
		lua_pushstring(state.getLua(), "add");
		lua_pushcfunction(state.getLua(), plainAdd);
		lua_rawset(state.getLua(), -3);
	}
	state.compileAndRun(SCRIPT, static_cast<int>(std::strlen(SCRIPT)), lang::String("bench"), &env);
	runLoop(st, env);
}

void BM_LuaFunction(benchmark::State& st)
{
	lua::LuaState state;
	lua::LuaObject env(&state);
	state.compileAndRun(LUA_ADD, static_cast<int>(std::strlen(LUA_ADD)), lang::String("bench"), &env);
	state.compileAndRun(SCRIPT, static_cast<int>(std::strlen(SCRIPT)), lang::String("bench"), &env);
	runLoop(st, env);
}

} // namespace

BENCHMARK(BM_PlainCFunction);
BENCHMARK(BM_BoundTypedMethod);
BENCHMARK(BM_LuaFunction);

BENCHMARK_MAIN();
