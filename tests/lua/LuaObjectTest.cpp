// Engine objects: bound typed and raw methods, strict argument checks, calls by name, coroutines and lifetimes.
#include "lua/LuaObject.h"

#include "io/IOException.h"
#include "lua/LuaException.h"
#include "LuaTestSupport.h"

#include "lauxlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using luatest::messageOf;
using luatest::run;

namespace
{

/** A base with a virtual member, bound through the base's member pointer. */
class Speaker
{
public:
	virtual ~Speaker() {}
	virtual lang::String speak() { return lang::String("base"); }
};

// Test object that binds typed methods, which get converted arguments, and raw methods, which read
// and push on the Lua stack themselves. Each void method appends to calls, so a test can see which
// bodies ran and in what order.
class Host : public lua::LuaObject, public Speaker
{
public:
	// Stays empty when an argument check fails, which shows that a refused call never reaches the
	// C++ body.
	std::vector<std::string> calls;
	// Written only by setTopLeft; the coroutine test reads it to see that the call before a
	// failing one ran.
	float lastX = 0;
	float lastY = 0;

	explicit Host(lua::LuaState* state) : lua::LuaObject(state)
	{
		registerMethod("setTopLeft", this, &Host::setTopLeft);
		registerMethod("setLevelLimits", this, &Host::setLevelLimits);
		registerMethod("setPhysicsEnabled", this, &Host::setPhysicsEnabled);
		registerMethod("loadLevel", this, &Host::loadLevel);
		registerMethod("getAngle", this, &Host::getAngle);
		registerMethod("isPhysicsEnabled", this, &Host::isPhysicsEnabled);
		registerMethod("getDeviceID", this, &Host::getDeviceID);
		registerMethod("setSleeping", this, &Host::setSleeping);
		registerMethod("setPosition", this, &Host::setPosition);
		registerMethod("requestExit", this, &Host::requestExit);
		registerMethod("add", this, &Host::add);
		// Binds the base's member pointer; the test expects "derived", so the call dispatches
		// virtually to Host's override.
		registerMethod("speak", this, &Speaker::speak);
		registerMethod("failIO", this, &Host::failIO);
		registerMethod("failStd", this, &Host::failStd);
		registerMethod("callBack", this, &Host::callBack);
		registerMethod("createBox", this, &Host::createBox);
		registerRawMethod("getWorldPoint", this, &Host::getWorldPoint);
		registerRawMethod("luaError", this, &Host::luaError);
	}

	void setTopLeft(float x, float y)
	{
		lastX = x;
		lastY = y;
		calls.push_back("setTopLeft");
	}

	void setLevelLimits(float, float, float, float) { calls.push_back("setLevelLimits"); }
	void setPhysicsEnabled(bool on) { calls.push_back(on ? "physics on" : "physics off"); }
	// For 'ab\0cd' the test expects "load ab:2": the argument arrives cut at its zero byte.
	// getDeviceID's seven-byte result, by contrast, keeps its zero byte in Lua (idLength is 7).
	void loadLevel(lang::String name) { calls.push_back(std::string("load ") + name.c_str() + ":" + std::to_string(name.length())); }
	float getAngle(lang::String) { return 1.5f; }
	bool isPhysicsEnabled() const { return true; }
	lang::String getDeviceID() { return lang::String("id\0tail", 7); }
	void setSleeping(lang::String, bool) { calls.push_back("setSleeping"); }
	void setPosition(const lang::String&, float, float) { calls.push_back("setPosition"); }
	void requestExit() { calls.push_back("requestExit"); }
	float add(float a, float b) { return a + b; }

	// Twelve parameters: the two bools are printed with %d, so true and false appear as 1 and 0,
	// as in "b wood 1 2 3 4 5 6 7 1 0 9".
	void createBox(lang::String name, lang::String material, float x, float y, float w, float h, float angle,
		float density, float friction, bool isStatic, bool isBullet, float restitution)
	{
		char text[256];
		snprintf(text, sizeof(text), "%s %s %g %g %g %g %g %g %g %d %d %g", name.c_str(), material.c_str(), x, y, w, h,
			angle, density, friction, isStatic, isBullet, restitution);
		calls.push_back(text);
	}

	// Engine exception thrown from inside a bound method; the tests expect it to reach the C++
	// caller with type and message intact, or to reach a script's pcall as a plain message.
	void failIO(lang::String name) { throw io::IOException(lang::Format("Failed to open {0} with errno {1}", name, 2)); }
	void failStd() { throw std::runtime_error("standard failure"); }
	// Re-enters Lua from inside a bound method, so an exception from the inner call has to cross
	// two levels of Lua frames.
	void callBack(lang::String name) { callMethod(name.c_str()); }

	// Raw method: it reads argument 1 itself, and the returned 2 is the number of values it
	// pushed. For x = 2 the script receives 4 and 6.
	int getWorldPoint(lua::LuaState* state)
	{
		const float x = state->toNumber(1);
		state->pushNumber(x * 2);
		state->pushNumber(x * 3);
		return 2;
	}

	// luaL_error raises a Lua error instead of returning. Outside pcall the message gains the
	// chunk position and "(call stack not available)".
	int luaError(lua::LuaState* state) { return luaL_error(state->getLua(), "raw %s", "failure"); }

	lang::String speak() override { return lang::String("derived"); }
};

class LuaObjectTest : public ::testing::Test
{
protected:
	// Declared before host, so the interpreter is built first and, members being destroyed in
	// reverse order, outlives the object.
	lua::LuaState state;
	Host host{&state};

	/** Runs source in the host's table and returns the message it fails with, or "" when it succeeds. */
	std::string failureOf(const std::string& source)
	{
		try
		{
			run(state, source, &host);
		}
		catch (const lua::LuaException& e)
		{
			return messageOf(e);
		}
		return std::string();
	}

	// Converts to std::string so EXPECT_EQ compares contents rather than pointers.
	std::string hostString(const char* name) { return host.getString(name).c_str(); }
};

TEST_F(LuaObjectTest, NewObjectTableHoldsItsAddressGlobalsAndItself)
{
	lua::LuaObject plain(&state);
	// Three entries: the object's address at index 0, _G and this.
	EXPECT_EQ(plain.size(), 3);
	// Restores the stack height when the test leaves, undoing the two pushes below.
	lua::LuaStackGuard guard(&state);
	lua::pushTable(state.getLua(), &plain);
	lua_rawgeti(state.getLua(), -1, 0);
	EXPECT_EQ(lua_touserdata(state.getLua(), -1), &plain);
	EXPECT_TRUE(plain.isTable("_G"));
	EXPECT_TRUE(plain.isTable("this"));
	// Inside the object's table, globals are reachable only through _G, so rawget must be called
	// as _G.rawget.
	run(state, "same = (this == _G.rawget(this, 'this')) and (_G == _G._G)", &plain);
	EXPECT_TRUE(plain.getBoolean("same"));
}

TEST_F(LuaObjectTest, TypedMethodsConvertArgumentsAndResults)
{
	// The extra 'extra' argument is ignored and -2 arrives as a float. select('#', ...) counts 0
	// results from the void setSleeping.
	run(state, "setTopLeft(1.5, -2, 'extra')\n"
			   "angle = getAngle('x')\n"
			   "enabled = isPhysicsEnabled()\n"
			   "id = getDeviceID()\n"
			   "idLength = #id\n"
			   "count = _G.select('#', setSleeping('a', true))\n"
			   "setPhysicsEnabled(false)\n"
			   "loadLevel('ab\\0cd')\n"
			   "sum = add(2, 3)\n",
		&host);
	EXPECT_FLOAT_EQ(host.lastX, 1.5f);
	EXPECT_FLOAT_EQ(host.lastY, -2);
	EXPECT_FLOAT_EQ(host.getNumber("angle"), 1.5f);
	EXPECT_TRUE(host.isBoolean("enabled"));
	EXPECT_TRUE(host.getBoolean("enabled"));
	EXPECT_FLOAT_EQ(host.getNumber("idLength"), 7);
	EXPECT_FLOAT_EQ(host.getNumber("count"), 0);
	EXPECT_FLOAT_EQ(host.getNumber("sum"), 5);
	const std::vector<std::string> expected = {"setTopLeft", "setSleeping", "physics off", "load ab:2"};
	EXPECT_EQ(host.calls, expected);
}

TEST_F(LuaObjectTest, ArgumentsAreCheckedStrictlyByPosition)
{
	struct Case
	{
		const char* call;
		const char* expected;
	};
	const Case cases[] = {
		{"setTopLeft(1)", "Excepted type NUMBER at stack position 2 but found INVALID"},
		{"setLevelLimits(1, 2, 3)", "Excepted type NUMBER at stack position 4 but found INVALID"},
		{"setPhysicsEnabled(nil)", "Excepted type BOOLEAN at stack position 1 but found NIL"},
		{"setPhysicsEnabled(1)", "Excepted type BOOLEAN at stack position 1 but found NUMBER"},
		{"loadLevel(5)", "Excepted type STRING at stack position 1 but found NUMBER"},
		{"setPosition('a', '1', 2)", "Excepted type NUMBER at stack position 2 but found STRING"},
		{"this:setTopLeft(1, 2)", "Excepted type NUMBER at stack position 1 but found TABLE"},
		// Two wrong arguments: the first position is the one reported, the second is never read.
		{"setTopLeft('a', nil)", "Excepted type NUMBER at stack position 1 but found STRING"},
	};
	for (const Case& c : cases)
	{
		const std::string message = failureOf(std::string("\n") + c.call);
		EXPECT_EQ(message, std::string(c.expected) + "\nCall stack:\ntest(2)\n(end)\n") << c.call;
	}
	EXPECT_TRUE(host.calls.empty());
	// Surplus arguments are ignored: five for a four-parameter method, and the table a colon call
	// adds to requestExit.
	run(state, "setLevelLimits(1, 2, 3, 4, 5) this:requestExit()", &host);
	const std::vector<std::string> expected = {"setLevelLimits", "requestExit"};
	EXPECT_EQ(host.calls, expected);
}

TEST_F(LuaObjectTest, TwelveArgumentsArriveInOrderOrNotAtAll)
{
	// isStatic is the tenth parameter, so the number 8 fails there. No newline is prepended, so
	// the stack reads test(1), and calls stays empty because createBox never ran.
	EXPECT_EQ(failureOf("createBox('b', 'wood', 1, 2, 3, 4, 5, 6, 7, 8, true, 9)"),
		"Excepted type BOOLEAN at stack position 10 but found NUMBER\nCall stack:\ntest(1)\n(end)\n");
	EXPECT_TRUE(host.calls.empty());
	run(state, "createBox('b', 'wood', 1, 2, 3, 4, 5, 6, 7, true, false, 9)", &host);
	ASSERT_EQ(host.calls.size(), 1u);
	EXPECT_EQ(host.calls[0], "b wood 1 2 3 4 5 6 7 1 0 9");
}

TEST_F(LuaObjectTest, ObjectPublishedAsAGlobalIsCalledWithADot)
{
	// Published as a global, its methods are called with a dot: they take no self, and a colon
	// would pass the table as argument 1.
	state.getGlobals().setObject("host", &host);
	luatest::run(state, "published = host.add(2, 5)");
	EXPECT_FLOAT_EQ(state.getGlobals().getNumber("published"), 7);
	// Publishing nullptr, or an object made without a state, leaves no table under that name.
	state.getGlobals().setObject("host", nullptr);
	EXPECT_FALSE(state.getGlobals().isTable("host"));
	lua::LuaObject gone(nullptr);
	state.getGlobals().setObject("gone", &gone);
	EXPECT_FALSE(state.getGlobals().isTable("gone"));
}

TEST_F(LuaObjectTest, VirtualMemberOfASecondBaseRunsTheOverride)
{
	run(state, "said = speak()", &host);
	EXPECT_EQ(hostString("said"), "derived");
}

TEST_F(LuaObjectTest, RawMethodReturnsTwoResults)
{
	run(state, "x, y = getWorldPoint(2)", &host);
	EXPECT_FLOAT_EQ(host.getNumber("x"), 4);
	EXPECT_FLOAT_EQ(host.getNumber("y"), 6);
}

TEST_F(LuaObjectTest, EngineExceptionsReachTheEngineUnchanged)
{
	try
	{
		// The IOException thrown in failIO reaches this catch with its own type and message, not
		// wrapped in a LuaException.
		run(state, "failIO('save.lua')", &host);
		FAIL();
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to open save.lua with errno 2");
	}
	EXPECT_THROW(run(state, "failStd()", &host), std::runtime_error);
	// A Lua error raised in C becomes a LuaException carrying the chunk position, and the stack is
	// back at 0 afterwards.
	EXPECT_EQ(failureOf("luaError()"), "[string \"test\"]:1: raw failure (call stack not available)");
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaObjectTest, ScriptPcallCatchesEngineExceptionsAsErrors)
{
	// Inside a script, pcall receives the engine exception's message as the error value, and
	// luaError's message without the position prefix.
	run(state, "local ok, e = _G.pcall(failIO, 'x')\n"
			   "caught = _G.tostring(ok) .. ' ' .. e\n"
			   "local ok2, e2 = _G.pcall(luaError)\n"
			   "caught2 = e2\n",
		&host);
	EXPECT_EQ(hostString("caught"), "false Failed to open x with errno 2");
	EXPECT_EQ(hostString("caught2"), "raw failure");
}

TEST_F(LuaObjectTest, CallMethodFindsFunctionsOfTheObjectTableOnly)
{
	// Functions defined while running in the host's table live there; globalOnly is defined in the
	// global table, where callMethod does not look.
	run(state, "function update(a, b) got = a + b end\n"
			   "function onEvent(name, other, x, flag) event = name .. other .. x .. _G.tostring(flag) end\n",
		&host);
	run(state, "function globalOnly() end");
	host.callMethod("update", 1.5f, 2.0f);
	EXPECT_FLOAT_EQ(host.getNumber("got"), 3.5f);
	host.callMethod("onEvent", lang::String("a"), lang::String("b"), 2.0f, true);
	EXPECT_EQ(hostString("event"), "ab2true");
	EXPECT_EQ(state.getTop(), 0);
	try
	{
		// Looking up a name missing from the object's table yields nil, and calling it gives the
		// plain Lua error.
		host.callMethod("globalOnly");
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "attempt to call a nil value (call stack not available)");
	}
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaObjectTest, AMissingFunctionIsNamedWithTheScriptThatShouldDefineIt)
{
	run(state, "count = 3", &host);
	run(state, "function globalOnly() end");
	// With a script name set, an absent name, a non-function value and a function that exists only
	// as a global are all reported as undefined in game.lua.
	host.setScriptName("game.lua");
	for (const char* name : {"absent", "count", "globalOnly"})
	{
		SCOPED_TRACE(name);
		EXPECT_EQ(std::string("game.lua defines no function ") + name,
			testsupport::thrownMessage<lua::LuaException>([&] { host.callMethod(name, 1.0f); }));
		EXPECT_EQ(state.getTop(), 0);
	}
	EXPECT_EQ("game.lua defines no function assets.absent",
		testsupport::thrownMessage<lua::LuaException>([&] { host.pushFunction("absent", "assets.absent"); }));
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaObjectTest, CallMethodLeavesTheStackAsFoundWhenTheScriptFails)
{
	run(state, "function update(a, b) error('bad update') end", &host);
	// A value pushed by the caller below the call must still be the only value on the stack after
	// the failure.
	state.pushNumber(1);
	EXPECT_THROW(host.callMethod("update", 1.0f, 2.0f), lua::LuaException);
	EXPECT_EQ(state.getTop(), 1);
	state.pop(1);
}

TEST_F(LuaObjectTest, NestedEngineCallsKeepTheInnermostException)
{
	run(state, "function inner() failIO('deep.lua') end\n"
			   "function start() callBack('inner') end\n",
		&host);
	try
	{
		// start calls back into inner, which throws: the innermost IOException arrives here
		// unchanged through both Lua levels.
		host.callMethod("start");
		FAIL();
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Failed to open deep.lua with errno 2");
	}
}

// What only a protected call gives: a failed call leaves the caller's values below it in place and
// the stack at its height, and the interpreter works on after an engine exception crossed Lua frames.
TEST_F(LuaObjectTest, FailedCallsKeepTheCallersStackAndTheInterpreterSound)
{
	run(state, "function scriptError() error('bad') end\n"
			   "function engineError(n) failIO('deep.lua') return n end\n"
			   "function throughLua(n) local r = engineError(n + 1) return r end\n"
			   "function nested() callBack('throughLua') end\n"
			   "function sum(a, b) return add(a, b) end\n",
		&host);
	state.pushString("below");
	state.pushNumber(7);
	// "missing" pushes an undefined value, so calling it fails without any script running.
	for (const char* name : {"scriptError", "engineError", "throughLua", "nested", "missing"})
	{
		SCOPED_TRACE(name);
		// Three hundred rounds per function: a leaked slot per failure would break the ASSERT on
		// the stack height or exhaust the stack.
		for (int round = 0; round < 300; ++round)
		{
			host.pushValue(name);
			state.pushNumber(1);
			// Throwable covers both the LuaException of script errors and the IOException of
			// failIO.
			EXPECT_THROW(state.call(1, 0), lang::Throwable);
			ASSERT_EQ(state.getTop(), 2);
		}
		EXPECT_STREQ(lua_tostring(state.getLua(), 1), "below");
		EXPECT_FLOAT_EQ(state.toNumber(2), 7);
	}
	host.pushValue("sum");
	state.pushNumber(2);
	state.pushNumber(3);
	state.call(2, 1);
	EXPECT_FLOAT_EQ(state.toNumber(-1), 5);
	// Pops the result 5 and the two values pushed before the loop.
	state.pop(3);
	run(state, "local ok, e = _G.pcall(throughLua, 1)\ncaught = e", &host);
	EXPECT_EQ(hostString("caught"), "Failed to open deep.lua with errno 2");
}

TEST_F(LuaObjectTest, ManyCaughtBoundMethodFailuresLeaveTheInterpreterSound)
{
	for (int i = 0; i < 1000; ++i)
		EXPECT_THROW(run(state, "setTopLeft('a')", &host), lua::LuaException);
	run(state, "sum = add(1, 2)", &host);
	EXPECT_FLOAT_EQ(host.getNumber("sum"), 3);
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaObjectTest, BoundMethodsWorkInsideCoroutines)
{
	lua_State* mainThread = state.getLua();
	// First resume: add(1, 1) is 2, getWorldPoint(2) gives 4 and 6, and the coroutine yields 10.
	// The second resume runs setTopLeft(7, 8), then fails on 'bad', so resume returns false and
	// the message.
	run(state, "local co = _G.coroutine.create(function(a)\n"
			   "  local s = add(a, 1)\n"
			   "  local x, y = getWorldPoint(s)\n"
			   "  _G.coroutine.yield(x + y)\n"
			   "  setTopLeft(7, 8)\n"
			   "  setTopLeft('bad')\n"
			   "end)\n"
			   "ok1, first = _G.coroutine.resume(co, 1)\n"
			   "ok2, second = _G.coroutine.resume(co)\n",
		&host);
	EXPECT_TRUE(host.getBoolean("ok1"));
	EXPECT_FLOAT_EQ(host.getNumber("first"), 10);
	EXPECT_FALSE(host.getBoolean("ok2"));
	// rfind at position 0 returns 0 only when the message starts with the check text.
	EXPECT_EQ(hostString("second").rfind("Excepted type NUMBER at stack position 1 but found STRING", 0), 0u);
	EXPECT_FLOAT_EQ(host.lastX, 7);
	// Calls made inside the coroutine thread leave the state's main thread in place.
	EXPECT_EQ(state.getLua(), mainThread);
	run(state, "after = add(2, 2)", &host);
	EXPECT_FLOAT_EQ(host.getNumber("after"), 4);
}

TEST(LuaObjectLifetime, MethodsOfADestroyedObjectRaiseAnError)
{
	lua::LuaState state;
	auto host = std::make_unique<Host>(&state);
	run(state, "kept = add kept2 = getWorldPoint", host.get());
	lua::LuaTable table = *host;
	// Published as a global, the table's methods stay reachable from scripts after host is
	// destroyed.
	state.getGlobals().setTable("old", table);
	host.reset();
	try
	{
		run(state, "x = old.kept(1, 2)");
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Bound method called after its object was destroyed");
	}
	// The raw method fails the same way, and pcall gets the bare message with no call stack
	// appended.
	run(state, "ok, e = pcall(old.kept2, 1)");
	EXPECT_FALSE(state.getGlobals().getBoolean("ok"));
	EXPECT_EQ(state.getGlobals().getString("e"), "Bound method called after its object was destroyed");
}

TEST(LuaObjectLifetime, ObjectOutlivingTheInterpreterIsHarmless)
{
	auto state = std::make_unique<lua::LuaState>();
	Host host(state.get());
	state.reset();
	// Once the interpreter is gone, the object is empty and callMethod throws a LuaException.
	EXPECT_TRUE(host.isEmpty());
	EXPECT_THROW(host.callMethod("update"), lua::LuaException);
}

} // namespace
