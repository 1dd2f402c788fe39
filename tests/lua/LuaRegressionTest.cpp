// Script text found by fuzzing the Lua loader, kept so that each fault stays fixed.
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

void run(lua::LuaState& state, const char* text, lua::LuaTable* env)
{
	state.compileAndRun(text, static_cast<int>(strlen(text)), lang::String("level.lua"), env);
}

} // namespace

// A number literal beyond the float range is infinite; using it as a constant or a table key once
// converted it to int without a range check, which is undefined.
TEST(LuaRegressionTest, InfiniteAndHugeNumbersAsConstantsAndKeys)
{
	lua::LuaState state;
	lua::LuaTable env(&state);
	run(state,
		"score = 120111111111111111111111111111111111111111111111111111111111110\n"
		"t = { [score] = 1, [-score] = 2, [3e9] = 4, [-3e9] = 8, [2] = 16 }\n"
		"sum = t[score] + t[-score] + t[3e9] + t[-3e9] + t[2]\n",
		&env);
	EXPECT_TRUE(std::isinf(env.getNumber("score")));
	EXPECT_EQ(31.0f, env.getNumber("sum"));
}

TEST(LuaRegressionTest, NaNKeyIsAScriptErrorNotAConversion)
{
	lua::LuaState state;
	lua::LuaTable env(&state);
	EXPECT_THROW(run(state, "local nan = 0/0\nt = { [nan] = 1 }\n", &env), lang::Throwable);
	run(state, "local nan = 0/0\nt = {}\nv = t[nan]\nok = v == nil\n", &env);
	EXPECT_TRUE(env.getBoolean("ok"));
}
