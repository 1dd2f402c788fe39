// The interpreter state: libraries, strict typed reads, error texts with call stacks, and protected calls.
#include "lua/LuaState.h"

#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"
#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using luatest::messageOf;
using luatest::run;

namespace
{

class LuaStateTest : public ::testing::Test
{
protected:
	lua::LuaState state;

	/** Calls the global function name without arguments and returns the message it fails with. */
	std::string failureOf(const char* name)
	{
		// The guard brings the stack back to its height at this point whether call returns or
		// throws. The many-errors test below checks exactly this.
		lua::LuaStackGuard guard(&state);
		// pushValue pushes the global's value, or nil for a missing name. Calling that nil fails
		// with "attempt to call a nil value".
		state.getGlobals().pushValue(name);
		try
		{
			state.call(0, 0);
		}
		catch (const lua::LuaException& e)
		{
			return messageOf(e);
		}
		// If the call returns normally, the test is marked failed and an empty string comes back.
		ADD_FAILURE() << name << " did not fail";
		return std::string();
	}

	// Going through c_str() means the result stops at the first zero byte of the value.
	std::string globalString(const char* name) { return state.getGlobals().getString(name).c_str(); }
};

TEST_F(LuaStateTest, OpensTheStandardLibrariesButNotDebug)
{
	run(state, "kinds = type(string.format) .. type(table.insert) .. type(math.floor) .. type(os.time)"
			   " .. type(io.write) .. type(package.path) .. type(coroutine.create) .. type(debug)");
	// package.path is a string, not a function, and debug is nil because the debug library is not
	// opened.
	EXPECT_EQ(globalString("kinds"), "functionfunctionfunctionfunctionfunctionstringfunctionnil");
}

TEST_F(LuaStateTest, TypeNamesFollowLuaTypeCodes)
{
	const char* names[] = {"NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE", "FUNCTION", "USERDATA",
		"THREAD"};
	// Codes 0 to 8 are Lua's type codes from LUA_TNIL to LUA_TTHREAD. Anything outside that range,
	// such as -1 or 9, gives "INVALID".
	for (int type = 0; type < 9; ++type)
		EXPECT_STREQ(lua::LuaState::getTypeName(type), names[type]);
	EXPECT_STREQ(lua::LuaState::getTypeName(-1), "INVALID");
	EXPECT_STREQ(lua::LuaState::getTypeName(9), "INVALID");
}

TEST_F(LuaStateTest, StackWrappersPushAndReadStrictly)
{
	lua::LuaStackGuard guard(&state);
	// A null C string is pushed as nil.
	state.pushString(static_cast<const char*>(nullptr));
	EXPECT_EQ(state.getType(-1), LUA_TNIL);
	// The explicit length keeps the embedded zero byte, so Lua sees 3 bytes.
	state.pushString(lang::String("a\0b", 3));
	size_t length = 0;
	lua_tolstring(state.getLua(), -1, &length);
	EXPECT_EQ(length, 3u);
	state.pushNumber(2.5f);
	// isString and isNumber follow Lua's conversions: a number counts as a string, and the string
	// "7" counts as a number.
	EXPECT_TRUE(state.isString(-1));
	EXPECT_FLOAT_EQ(state.toNumber(-1), 2.5f);
	state.pushString("7");
	EXPECT_TRUE(state.isNumber(-1));
	state.pushBoolean(false);
	EXPECT_FALSE(state.toBoolean(-1));
	EXPECT_EQ(state.getTop(), 5);
	state.pop(2);
	EXPECT_EQ(state.getTop(), 3);
	// Index 10 is past the top of the 3-value stack, so the type is -1 (LUA_TNONE).
	EXPECT_EQ(state.getType(10), -1);
}

TEST_F(LuaStateTest, StrictReadsRefuseConvertibleValues)
{
	lua::LuaStackGuard guard(&state);
	state.pushString("3.5");
	state.pushNumber(4);
	state.pushNil();
	try
	{
		// The to* reads are strict. The string "3.5" converts in Lua, yet toNumber refuses it and
		// reports the index exactly as it was given.
		state.toNumber(1);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type NUMBER at stack position 1 but found STRING (call stack not available)");
	}
	try
	{
		state.toString(-2);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type STRING at stack position -2 but found NUMBER (call stack not available)");
	}
	try
	{
		state.toBoolean(3);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type BOOLEAN at stack position 3 but found NIL (call stack not available)");
	}
	try
	{
		// Position 5 lies above the 3 values, so the found type is INVALID.
		state.checkType(5, LUA_TTABLE);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type TABLE at stack position 5 but found INVALID (call stack not available)");
	}
}

TEST_F(LuaStateTest, ScriptErrorCarriesItsTextAndCallStack)
{
	run(state, "function fail()\n  error('boom')\nend\n"
			   "function failAtLevel()\n  error('boom', 2)\nend\n"
			   "function outer()\n  fail()\nend\n");
	EXPECT_EQ(failureOf("fail"), "boom\nCall stack:\ntest(2)\n(end)\n");
	EXPECT_EQ(failureOf("failAtLevel"), "boom\nCall stack:\ntest(5)\n(end)\n");
	EXPECT_EQ(failureOf("outer"), "boom\nCall stack:\ntest(2)\ntest(8)\n(end)\n");
}

TEST_F(LuaStateTest, ErrorValuesWithoutTextGiveOnlyTheCallStack)
{
	run(state, "function withTable() error({}) end\n"
			   "function withNil() error(nil) end\n"
			   "function withNothing() error() end\n"
			   "function withNumber() error(42) end\n");
	// Errors whose value is a table, nil or nothing give empty text before the call stack. A
	// number is turned into its text, here "42".
	EXPECT_EQ(failureOf("withTable"), "\nCall stack:\ntest(1)\n(end)\n");
	EXPECT_EQ(failureOf("withNil"), "\nCall stack:\ntest(2)\n(end)\n");
	EXPECT_EQ(failureOf("withNothing"), "\nCall stack:\ntest(3)\n(end)\n");
	EXPECT_EQ(failureOf("withNumber"), "42\nCall stack:\ntest(4)\n(end)\n");
}

TEST_F(LuaStateTest, LongErrorTextIsCutWithoutCallStack)
{
	run(state, "function long() error(string.rep('x', 2500)) end\n"
			   "function exact() error(string.rep('y', 1999)) end\n");
	// The 2500 x's come back as the first 1999, with no call stack. A text of exactly 1999
	// characters also leaves no room for the stack.
	EXPECT_EQ(failureOf("long"), std::string(1999, 'x'));
	EXPECT_EQ(failureOf("exact"), std::string(1999, 'y'));
}

TEST_F(LuaStateTest, CallStackListsAtMostTenLevels)
{
	// deep(15) nests 16 calls of deep under start, yet only ten entries are listed: the error line
	// test(2) and nine recursive calls at test(3).
	run(state, "function deep(n)\n  if n == 0 then error('deep') end\n  deep(n - 1)\nend\n"
			   "function start() deep(15) end\n");
	const std::string text = failureOf("start");
	std::string expected = "deep\nCall stack:\ntest(2)\n";
	for (int i = 0; i < 9; ++i)
		expected += "test(3)\n";
	EXPECT_EQ(text, expected + "(end)\n");
}

TEST_F(LuaStateTest, LuaRuntimeErrorsHaveNoCallStack)
{
	run(state, "function arithmetic()\n  local x = nil\n  return x + 1\nend\n");
	// Errors raised by Lua itself keep Lua's own position prefix, and end with "(call stack not
	// available)" instead of a stack.
	EXPECT_EQ(failureOf("missing"), "attempt to call a nil value (call stack not available)");
	EXPECT_EQ(failureOf("arithmetic"),
		"[string \"test\"]:3: attempt to perform arithmetic on local 'x' (a nil value) (call stack not available)");
}

TEST_F(LuaStateTest, ScriptTextIsNeverAMessagePattern)
{
	// In the C++ literal, four backslashes become two in the Lua source and one in the error text.
	run(state, "function braces() error('{0} and {x} \\\\ {') end");
	EXPECT_EQ(failureOf("braces"), "{0} and {x} \\ {\nCall stack:\ntest(1)\n(end)\n");
}

TEST_F(LuaStateTest, ScriptPcallKeepsLuaBehaviour)
{
	// Inside scripts pcall still gets the bare error value: the string "x", the same table t, and
	// 42 as a number.
	run(state, "local ok, e = pcall(function() error('x') end)\n"
			   "r1 = tostring(ok) .. ':' .. e\n"
			   "local t = {}\n"
			   "local ok2, e2 = pcall(function() error(t) end)\n"
			   "r2 = tostring(e2 == t)\n"
			   "local ok3, e3 = pcall(error, 42)\n"
			   "r3 = type(e3)\n");
	EXPECT_EQ(globalString("r1"), "false:x");
	EXPECT_EQ(globalString("r2"), "true");
	EXPECT_EQ(globalString("r3"), "number");
}

TEST_F(LuaStateTest, ManyCaughtErrorsLeaveTheInterpreterSound)
{
	run(state, "function fail() error('again') end\n"
			   "function runtime() local t = nil; return t.x end\n"
			   "function ok(a, b) return a + b end\n");
	const int top = state.getTop();
	for (int i = 0; i < 1000; ++i)
	{
		lua::LuaStackGuard guard(&state);
		// The loop alternates between errors thrown by error() and errors from indexing nil, 1000
		// in all.
		state.getGlobals().pushValue(i % 2 ? "fail" : "runtime");
		EXPECT_THROW(state.call(0, 0), lua::LuaException);
	}
	// Each guard undid its own pushes, so 1000 thrown calls leave the stack where it started.
	EXPECT_EQ(state.getTop(), top);
	state.pushNumber(1);
	state.getGlobals().pushValue("fail");
	// Without a guard, the failed call removes the function but keeps the 1 pushed below it. That
	// leaves top + 1.
	EXPECT_THROW(state.call(0, 0), lua::LuaException);
	EXPECT_EQ(state.getTop(), top + 1);
	state.pop(1);
	lua::LuaStackGuard guard(&state);
	state.getGlobals().pushValue("ok");
	state.pushNumber(2);
	state.pushNumber(3);
	// A normal call still works afterwards: ok(2, 3) leaves 5 as its single result.
	state.call(2, 1);
	EXPECT_FLOAT_EQ(state.toNumber(-1), 5);
}

TEST_F(LuaStateTest, ErrorOfLuaItselfAfterACaughtScriptErrorIsReportedAsItself)
{
	run(state, "function f()\n  pcall(error, 'caught')\n  local t = nil\n  return t.x\nend\n");
	// A caught script error earlier in the same call does not change how a later Lua runtime error
	// is reported: Lua's text, with no call stack.
	EXPECT_EQ(failureOf("f"), "[string \"test\"]:4: attempt to index local 't' (a nil value) (call stack not available)");
}

TEST_F(LuaStateTest, ErrorOutsideAnyCallGoesThroughThePanicHandler)
{
	{
		lua::LuaStackGuard guard(&state);
		state.newTable();
		state.pushString("x");
		try
		{
			// lua_concat is called outside any protected call. The concatenation error reaches the
			// panic handler, which surfaces it as a LuaException.
			lua_concat(state.getLua(), 2);
			FAIL();
		}
		catch (const lua::LuaException& e)
		{
			EXPECT_EQ(messageOf(e), "attempt to concatenate a table value (call stack not available)");
		}
	}
	// The interpreter still runs chunks after the panic path.
	run(state, "after = 1 + 1");
	EXPECT_FLOAT_EQ(state.getGlobals().getNumber("after"), 2);
}

TEST(LuaStateDump, AppendsWithinTheBuffer)
{
	lua::LuaState state;
	char buffer[16] = "abc";
	// dumpCallStack appends after the existing text and stays inside the buffer. 16 bytes hold
	// "abc" plus 12 more characters and the terminating zero.
	lua::LuaState::dumpCallStack(buffer, sizeof(buffer), state.getLua());
	EXPECT_STREQ(buffer, "abc (call stack");
	char full[4] = "xyz";
	// A 4-byte buffer already holding "xyz" and its terminator has no room left, so it is
	// unchanged.
	lua::LuaState::dumpCallStack(full, sizeof(full), state.getLua());
	EXPECT_STREQ(full, "xyz");
}

} // namespace
