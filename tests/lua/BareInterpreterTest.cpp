// The bare interpreter: hostile text stopped by its limits with a message naming file and limit, data copied back.
#include "lua/BareInterpreter.h"

#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Messages.h"
#include "support/SteppingDeadlineClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace
{

/** Generous limits: each case below meets only the one it means to. */
const lua::BareLimits ROOMY = {10000000, 16 * 1024 * 1024, 60000};

/** The message of the LuaException that running text barely throws, or "" when it runs. */
std::string runMessage(const std::string& text, const lua::BareLimits& limits = ROOMY)
{
	lua::BareInterpreter bare("hostile.lua", limits);
	try
	{
		bare.run(text.data(), static_cast<int>(text.size()));
		bare.checkData();
	}
	catch (const lua::LuaException& e)
	{
		return testsupport::messageOf(e);
	}
	return "";
}

/** The start of a precompiled chunk: Lua's signature and a header. */
const std::string PRECOMPILED("\x1bLua\x51\x00\x01\x04\x08\x04\x04\x00", 12);

/** A chain of depth tables: t.next.next... */
std::string nestedTables(int depth)
{
	return "t = {} local c = t for i = 2, " + std::to_string(depth) + " do c.next = {} c = c.next end\n";
}

TEST(BareInterpreterTest, HostileTextIsStoppedWithAMessageNamingFileAndLimit)
{
	const lua::BareLimits smallBudget = {100000, 16 * 1024 * 1024, 60000};
	const lua::BareLimits smallMemory = {10000000, 1024 * 1024, 60000};
	const struct
	{
		const char* name;
		std::string text;
		lua::BareLimits limits;
		const char* message; // part of the message, after the file name
	} cases[] = {
		// String methods run in C, where no instruction is counted: without the string library
		// a string has no methods at all.
		{"empty string repeated", "x = (''):rep(2147483520)\n", ROOMY, "attempt to index a string value"},
		{"backtracking find",
			"x = ('a'):rep(30):find(('a?'):rep(30) .. ('a'):rep(30))\n", ROOMY, "attempt to index a string value"},
		{"lazy pattern", "p = ('.-'):rep(6) .. 'b'\n", ROOMY, "attempt to index a string value"},
		{"no library function", "print('hi')\n", ROOMY, "attempt to call global 'print'"},
		{"no metatables", "t = setmetatable({}, {})\n", ROOMY, "attempt to call global 'setmetatable'"},
		{"no globals table", "_G.owned = true\n", ROOMY, "attempt to index global '_G'"},
		{"endless loop", "while true do end\n", smallBudget, "ran past its instruction budget (100000 instructions)"},
		{"memory bomb", "local s = 'x' while true do s = s .. s end\n", smallMemory,
			"needs more than its 1048576 bytes of memory"},
		{"table bomb", "local t = {} for i = 1, 1e7 do t[i] = i end\n", smallMemory,
			"needs more than its 1048576 bytes of memory"},
		{"deep recursion", "local function f(n) return 1 + f(n + 1) end\nx = f(1)\n", ROOMY, "stack overflow"},
		{"syntax error", "x = = 1\n", ROOMY, "Error while compiling Lua: hostile.lua:1:"},
		{"bytecode", PRECOMPILED, ROOMY, "Precompiled Lua chunk refused: @hostile.lua"},
		{"cycle", "t = { a = {} }\nt.a.back = t\n", ROOMY, "holds a table that contains itself"},
		{"too deep", nestedTables(lua::MAX_DATA_DEPTH + 1), ROOMY, "nests tables deeper than 64"},
		// Sharing one table over and over would multiply the copy: the count stops it.
		{"shared table doubling",
			"local t = {1} for i = 1, 40 do t = {t, t} end\nroot = t\n", ROOMY, "holds more than 100000 values"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string message = runMessage(c.text, c.limits);
		EXPECT_NE(std::string::npos, message.find("hostile.lua")) << message;
		EXPECT_NE(std::string::npos, message.find(c.message)) << message;
	}
}

/** The tests' clock moves this much at each look, so that a deadline of n steps passes at the n + 2nd look. */
const std::chrono::milliseconds CLOCK_STEP(1);
/** Joins 32 KB strings without end: each join is one instruction of C work. */
const char* const CONCATENATION_LOOP =
	"local s = 'xxxxxxxx' for i = 1, 12 do s = s .. s end\nwhile true do local t = s .. s end\n";

/**
 * 11 doublings of a kilobyte to 2 MB, then one join of 30 copies: some 80 instructions, fewer than the
 * hook's interval, but tens of megabytes of C work. Only the allocator can see the clock in it.
 */
std::string fewInstructionsMuchCopying()
{
	std::string text = "local s = '" + std::string(1024, 'x') + "' for i = 1, 11 do s = s .. s end\nlocal t = s";
	for (int i = 1; i < 30; ++i)
		text += " .. s";
	return text + "\n";
}

TEST(BareInterpreterTest, TextPastItsDeadlineIsStoppedAtItsFirstLooksPastIt)
{
	// Far more than the looks of the deadlines below let run: a run that misses its deadline meets this
	// budget in seconds, with another message.
	const long long manyInstructions = 100000000LL;
	const long long muchMemory = 256 * 1024 * 1024;
	// The hook never looks at this text: on a budget of one instruction it runs up to the join, where it
	// meets a memory cap below the join's size.
	const long long belowTheJoin = 32 * 1024 * 1024;
	const std::string belowMessage = runMessage(fewInstructionsMuchCopying(), {1, belowTheJoin, 60000});
	EXPECT_NE(std::string::npos, belowMessage.find("needs more than its 33554432 bytes")) << belowMessage;

	const struct
	{
		const char* name;
		std::string text;
		int deadlineMillis;
	} cases[] = {
		{"few instructions, much copying", fewInstructionsMuchCopying(), 1},
		{"concatenation loop", CONCATENATION_LOOP, 200},
		{"endless loop", "while true do end\n", 200},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::SteppingDeadlineClock clock(CLOCK_STEP);
		lua::BareInterpreter bare("hostile.lua", {manyInstructions, muchMemory, c.deadlineMillis});
		const std::string message = testsupport::thrownMessage<lua::LuaException>(
			[&] { bare.run(c.text.data(), static_cast<int>(c.text.size())); });
		EXPECT_NE(std::string::npos,
			message.find("hostile.lua ran past its deadline of " + std::to_string(c.deadlineMillis) + " ms"))
			<< message;
		// The run looked at the clock at its start, and stopped at its first look past the deadline.
		EXPECT_GT(clock.elapsedMillis(), c.deadlineMillis);
		EXPECT_LE(clock.elapsedMillis(), clock.latestStopMillis(std::chrono::milliseconds(c.deadlineMillis)));
	}
}

TEST(BareInterpreterTest, TheCopyKeepsADeadlineAsLongAsTheRunsFromItsOwnStart)
{
	// Some thousand values: the walks of the copy look at the clock every WALK_CLOCK_INTERVAL of them.
	const std::string text = "t = {} for i = 1, 5000 do t[i] = i end\n";
	const std::chrono::milliseconds deadline(100);
	const lua::BareLimits limits = {ROOMY.instructions, ROOMY.memoryBytes, static_cast<int>(deadline.count())};
	lua::LuaState state;
	// The clock stands still unless moved on: only the time between the run and the copy passes.
	testsupport::SteppingDeadlineClock clock(std::chrono::milliseconds(0));

	// A level's run may be copied long after it was made: the run's deadline is long past, the copy's not.
	lua::LuaTable late(&state);
	lua::BareInterpreter levelRun("level.lua", limits);
	levelRun.run(text.data(), static_cast<int>(text.size()));
	clock.advance(10 * deadline);
	EXPECT_NO_THROW(levelRun.copyData(&state, &late));
	ASSERT_TRUE(late.isTable("t"));
	EXPECT_EQ(5000, late.getTable("t").size());

	// A copy whose walks take longer than the deadline is stopped there.
	lua::LuaTable stopped(&state);
	lua::BareInterpreter slowCopy("slow.lua", limits);
	slowCopy.run(text.data(), static_cast<int>(text.size()));
	clock.setStep(deadline / 4);
	const std::string message =
		testsupport::thrownMessage<lua::LuaDeadlineException>([&] { slowCopy.copyData(&state, &stopped); });
	EXPECT_NE(std::string::npos, message.find("Lua data of slow.lua ran past its deadline of 100 ms")) << message;
	EXPECT_EQ(0, stopped.size());
	EXPECT_EQ(0, state.getTop());
}

TEST(BareInterpreterTest, DataOfExactlyTheBoundsValuesIsCopiedAndOneMoreIsRefused)
{
	// The global t is one value, each of its entries another.
	const auto listOf = [](int entries) {
		return "t = {} for i = 1, " + std::to_string(entries) + " do t[i] = true end\n";
	};
	const std::string atBound = listOf(lua::MAX_DATA_VALUES - 1);
	lua::LuaState state;
	lua::LuaTable target(&state);
	lua::BareInterpreter bare("bound.lua", ROOMY);
	bare.run(atBound.data(), static_cast<int>(atBound.size()));
	bare.copyData(&state, &target);
	EXPECT_EQ(lua::MAX_DATA_VALUES - 1, target.getTable("t").size());

	const std::string message = runMessage(listOf(lua::MAX_DATA_VALUES));
	EXPECT_NE(std::string::npos, message.find("hostile.lua holds more than 100000 values")) << message;
}

TEST(BareInterpreterTest, OnlyDataComesBackAndIsCopiedWhole)
{
	lua::LuaState state;
	lua::LuaTable target(&state);
	lua::BareInterpreter bare("data.lua", ROOMY);
	const std::string text = "n = 1.5 s = 'a\\0b' yes = true no = false\n"
							 "list = { 10, 20, { deep = 'x' } }\n"
							 "keys = { [2.5] = 'half', [true] = 'on', [{}] = 'table key', f = function() end }\n"
							 "f = function() return 1 end\n"
							 "shared = { 1 } twice = { a = shared, b = shared }\n" +
		nestedTables(lua::MAX_DATA_DEPTH);
	bare.run(text.data(), static_cast<int>(text.size()));
	bare.copyData(&state, &target);

	EXPECT_EQ(1.5f, target.getNumber("n"));
	target.pushValue("s");
	size_t length = 0;
	const char* bytes = lua_tolstring(state.getLua(), -1, &length);
	EXPECT_EQ(std::string("a\0b", 3), std::string(bytes, length)) << "strings keep their zero bytes";
	state.pop(1);
	EXPECT_TRUE(target.getBoolean("yes"));
	EXPECT_TRUE(target.isBoolean("no"));
	EXPECT_EQ(20.f, target.getTable("list").getNumber(2));
	EXPECT_EQ(std::string("x"), target.getTable("list").getTable(3).getString("deep").c_str());
	const lua::LuaTable keys = target.getTable("keys");
	EXPECT_EQ(2, keys.size()) << "the table key and the function are dropped";
	EXPECT_EQ(9, target.size()) << "the function f is dropped";
	EXPECT_EQ(1.f, target.getTable("twice").getTable("b").getNumber(1));
	EXPECT_TRUE(target.isTable("t"));
	EXPECT_EQ(0, state.getTop());

	// Nothing the text defined reaches the engine's interpreter, so nothing of it can run there later.
	state.getGlobals().setTable("copied", target);
	const char* const walk = "local function clean(t) for k, v in pairs(t) do "
							 "if type(v) == 'function' or (type(v) == 'table' and not clean(v)) then return false end "
							 "end return true end\nclean_copy = clean(copied)";
	state.compileAndRun(walk, static_cast<int>(strlen(walk)), "check", nullptr);
	EXPECT_TRUE(state.getGlobals().getBoolean("clean_copy"));
}

TEST(BareInterpreterTest, AFailedRunKeepsItsFirstGlobalsAndRefusedDataCopiesNothing)
{
	lua::LuaState state;
	lua::LuaTable target(&state);
	lua::BareInterpreter failing("broken.lua", ROOMY);
	const std::string broken = "a = 1 b = { 2 } c = b.missing.field d = 4";
	EXPECT_THROW(failing.run(broken.data(), static_cast<int>(broken.size())), lua::LuaException);
	failing.copyData(&state, &target);
	EXPECT_EQ(1.f, target.getNumber("a"));
	EXPECT_EQ(2.f, target.getTable("b").getNumber(1));
	EXPECT_EQ(2, target.size());

	lua::LuaTable untouched(&state);
	lua::BareInterpreter cyclic("cycle.lua", ROOMY);
	const std::string cycle = "a = 1 t = {} t.t = t";
	cyclic.run(cycle.data(), static_cast<int>(cycle.size()));
	EXPECT_THROW(cyclic.copyData(&state, &untouched), lua::LuaException);
	EXPECT_EQ(0, untouched.size());
	EXPECT_EQ(0, state.getTop());
}

TEST(BareInterpreterTest, ObjectsAreCountedAsTheTablesOfAGlobalTable)
{
	lua::BareInterpreter bare("level.lua", ROOMY);
	const std::string level = "world = { a = {}, b = {}, c = 3, d = 'x' } joints = 5";
	bare.run(level.data(), static_cast<int>(level.size()));
	EXPECT_EQ(2, bare.countTables("world"));
	EXPECT_EQ(0, bare.countTables("joints"));
	EXPECT_EQ(0, bare.countTables("absent"));
}

} // namespace
