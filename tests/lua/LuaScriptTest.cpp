// Running scripts: compiling from streams and memory, environments, compile errors and precompiled chunks.
#include "lua/LuaState.h"

#include "io/IOException.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include "lauxlib.h"

#include <string>

using luatest::messageOf;
using luatest::TextInput;

namespace
{

class LuaScriptTest : public ::testing::Test
{
protected:
	lua::LuaState state;

	// The third argument takes the stream's own toString() in the slot where the in-memory calls
	// below pass a chunk name. acceptPrecompiled defaults to false, so a binary chunk given to
	// this helper is refused unless a test asks for it.
	void runStream(TextInput& in, lua::LuaTable* env, bool acceptPrecompiled = false)
	{
		state.compileAndRun(&in, in.available(), in.toString(), env, acceptPrecompiled);
	}
};

TEST_F(LuaScriptTest, EmptyChunksRunWithoutEffect)
{
	TextInput empty("");
	runStream(empty, nullptr);
	// reads counts the calls into the stream, so zero shows that an empty stream is never read.
	EXPECT_EQ(empty.reads, 0);
	// This is the in-memory form with a null pointer and a length of zero. It must compile an
	// empty chunk and leave nothing on the stack.
	state.compileAndRun(static_cast<const void*>(nullptr), 0, lang::String("empty"), nullptr);
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaScriptTest, StreamIsReadInBlocksOf2048Bytes)
{
	std::string source = "x = 1";
	// "x = 1" is 5 characters, so 2043 spaces make the source exactly 2048 bytes, which is one
	// full block and one read.
	source.append(2048 - source.size(), ' ');
	TextInput exact(source);
	runStream(exact, nullptr);
	EXPECT_EQ(exact.reads, 1);
	EXPECT_FLOAT_EQ(state.getGlobals().getNumber("x"), 1);

	std::string longer = "y = 2";
	// 5000 bytes split as 2048 + 2048 + 904, so the stream is read three times.
	longer.append(5000 - longer.size(), ' ');
	TextInput blocks(longer);
	runStream(blocks, nullptr);
	EXPECT_EQ(blocks.reads, 3);
	EXPECT_FLOAT_EQ(state.getGlobals().getNumber("y"), 2);
}

// A table running a script is that chunk's environment. print is nil there, so sawPrint = print
// stores nothing, size() stays 1 and the global x is never set.
TEST_F(LuaScriptTest, RunScriptAssignsIntoTheTableOnly)
{
	lua::LuaTable env(&state);
	TextInput in("x = 1 sawPrint = print");
	env.runScript(&in);
	EXPECT_FLOAT_EQ(env.getNumber("x"), 1);
	EXPECT_FALSE(env.isBoolean("sawPrint"));
	EXPECT_EQ(env.size(), 1);
	EXPECT_FALSE(state.getGlobals().isNumber("x"));
}

TEST_F(LuaScriptTest, FunctionsDefinedInAnObjectTableAreItsMethods)
{
	lua::LuaObject object(&state);
	// Inside the object's table the bare name print is nil, while _G still reaches the string
	// library. So greeting is filled and seen is "nil".
	TextInput in("function greet(name) greeting = _G.string.upper(name) local p = print; seen = _G.type(p) end");
	object.runScript(&in);
	object.callMethod("greet", lang::String("hi"));
	EXPECT_EQ(object.getString("greeting"), "HI");
	EXPECT_EQ(object.getString("seen"), "nil");
}

TEST_F(LuaScriptTest, SyntaxErrorsNameTheChunk)
{
	lua::LuaTable env(&state);
	// The second argument is the name that the compile message quotes in [string "..."].
	TextInput in("x = = 1", "levels/level1.lua");
	try
	{
		env.runScript(&in);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e),
			"Error while compiling Lua: [string \"levels/level1.lua\"]:1: unexpected symbol near '='");
	}
	// A failed compile runs nothing and leaves the stack at its starting height.
	EXPECT_EQ(env.size(), 0);
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaScriptTest, CompileMessageWithBracesStaysText)
{
	try
	{
		// Both the source and the chunk name hold braces. The expected text keeps them as they
		// are, so neither is read as a placeholder.
		luatest::run(state, "x = '{0}", nullptr, "{1}");
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Error while compiling Lua: [string \"{1}\"]:1: unfinished string near '<eof>'");
	}
}

TEST_F(LuaScriptTest, RuntimeErrorKeepsWhatWasAssignedBefore)
{
	lua::LuaTable env(&state);
	TextInput in("a = 1\nerror('stop')\nb = 2");
	EXPECT_THROW(env.runScript(&in), lua::LuaException);
	EXPECT_FLOAT_EQ(env.getNumber("a"), 1);
	EXPECT_FALSE(env.isNumber("b"));
}

TEST_F(LuaScriptTest, EmptyEnvironmentIsRefusedBeforeRunning)
{
	// A default-constructed table has no table behind it. Using it as the environment fails with
	// the type check at -1 (found NIL) before the chunk runs.
	lua::LuaTable empty;
	try
	{
		luatest::run(state, "ran = true", &empty);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type TABLE at stack position -1 but found NIL (call stack not available)");
	}
	EXPECT_FALSE(state.getGlobals().getBoolean("ran"));
	EXPECT_THROW(empty.runScript(nullptr), lua::LuaException);
}

TEST_F(LuaScriptTest, StreamFailureWhileCompilingIsRethrownAndNothingRuns)
{
	std::string source = "ran = true ";
	source.append(3000, ' ');
	// The third argument sets the stream up to fail a read. The 3011-byte source needs more than
	// one 2048-byte block.
	TextInput in(source, "broken.lua", 1);
	try
	{
		runStream(in, nullptr);
		FAIL();
	}
	catch (const io::IOException& e)
	{
		// The stream's own IOException passes through compileAndRun unchanged, not wrapped in a
		// LuaException.
		EXPECT_EQ(messageOf(e), "Failed to read 2048 bytes from broken.lua");
	}
	EXPECT_FALSE(state.getGlobals().getBoolean("ran"));
	EXPECT_EQ(state.getTop(), 0);
}

// This is a lua_Writer for lua_dump: it appends each block to the std::string given as out.
// Returning 0 tells lua_dump to go on.
int writeChunk(lua_State*, const void* p, size_t size, void* out)
{
	static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
	return 0;
}

TEST_F(LuaScriptTest, PrecompiledChunksOnlyWhenAsked)
{
	std::string binary;
	{
		lua_State* lua = state.getLua();
		ASSERT_EQ(luaL_loadstring(lua, "compiled = 5"), 0);
		lua_dump(lua, writeChunk, &binary);
		// lua_dump leaves the function on the stack, so it is popped to keep the stack balanced.
		lua_pop(lua, 1);
	}
	// Dumped Lua chunks begin with the escape byte of the binary signature, which is how a loader
	// tells them from source.
	ASSERT_EQ(binary[0], '\033');
	try
	{
		// Without the last argument set to true, the in-memory form refuses the binary chunk and
		// names it in the message.
		state.compileAndRun(binary.data(), static_cast<int>(binary.size()), lang::String("packed"), nullptr);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Precompiled Lua chunk refused: packed");
	}
	TextInput stream(binary, "packed.lua");
	EXPECT_THROW(runStream(stream, nullptr), lua::LuaException);
	EXPECT_FALSE(state.getGlobals().isNumber("compiled"));

	// With acceptPrecompiled true the same bytes load and run, setting the global compiled.
	state.compileAndRun(binary.data(), static_cast<int>(binary.size()), lang::String("packed"), nullptr, true);
	EXPECT_FLOAT_EQ(state.getGlobals().getNumber("compiled"), 5);
	TextInput again(binary, "packed.lua");
	lua::LuaTable env(&state);
	// runScript's second argument accepts binary chunks too, and the result lands in env rather
	// than in the globals.
	env.runScript(&again, true);
	EXPECT_FLOAT_EQ(env.getNumber("compiled"), 5);
}

} // namespace
