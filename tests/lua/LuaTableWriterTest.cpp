// The table writer: the text format of save files, and texts that read back as the same table.
#include "lua/LuaTable.h"

#include "io/IOException.h"
#include "lua/BareInterpreter.h"
#include "lua/LuaException.h"
#include "lua/LuaSourceText.h"
#include "lua/LuaStackGuard.h"
#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using luatest::messageOf;
using luatest::run;
using luatest::StringOutput;
using luatest::TextInput;

namespace
{

class LuaTableWriterTest : public ::testing::Test
{
protected:
	lua::LuaState state;

	/** The text written for the global table name. */
	std::string written(const char* name)
	{
		StringOutput out;
		state.getGlobals().getTable(name).write(&out, 0, false);
		EXPECT_EQ(out.writes, static_cast<int>(out.text.size()));
		return out.text;
	}

	/** Writes the global table name and reads the text back into a new table, published as "back". */
	std::string roundTrip(const char* name)
	{
		const std::string text = written(name);
		lua::LuaTable back(&state);
		TextInput in(text, "save.lua");
		back.runScript(&in);
		state.getGlobals().setTable("back", back);
		return text;
	}

	bool scriptTrue(const std::string& expression)
	{
		run(state, "result = (" + expression + ")");
		return state.getGlobals().getBoolean("result");
	}

	/** Writes the global table name and loads the text as a save loads, into "back"; "" or the failure. */
	std::string bareRoundTrip(const char* name)
	{
		const std::string text = written(name);
		const lua::BareLimits limits = {100000000, lua::MAX_DATA_MEMORY_BYTES, 600000};
		lua::BareInterpreter bare("save.lua", limits);
		lua::LuaTable back(&state);
		try
		{
			bare.run(text.data(), static_cast<int>(text.size()));
			bare.copyData(&state, &back);
		}
		catch (const lua::LuaException& e)
		{
			return messageOf(e);
		}
		state.getGlobals().setTable("back", back);
		return "";
	}
};

/**
 * Lua that builds t.top: depth tables, each holding the numbers 1 to 49
 * and then the next table, under 50 or, when keyed, under "next".
 */
std::string nestedLists(int depth, bool keyed)
{
	return "local function list(d) local l = {} for i = 1, 49 do l[i] = i end "
		   "if d > 1 then l[" + std::string(keyed ? "'next'" : "50") + "] = list(d - 1) end return l end "
		   "t = {top = list(" + std::to_string(depth) + ")}";
}

TEST_F(LuaTableWriterTest, WorkedExample)
{
	run(state, "t = {} t.level = 3 t.list = {10, 20} t.opts = {a = true}");
	const std::string text = written("t");
	// Lua's traversal order decides the order of the lines; each part is fixed.
	EXPECT_NE(text.find("level = 3\n"), std::string::npos);
	EXPECT_NE(text.find("list = {\n    10,20\n}\n"), std::string::npos);
	EXPECT_NE(text.find("opts = {\n    [\"a\"] = true,\n\n}\n"), std::string::npos);
	EXPECT_EQ(text.size(), std::string("level = 3\nlist = {\n    10,20\n}\nopts = {\n    [\"a\"] = true,\n\n}\n").size());
}

TEST_F(LuaTableWriterTest, SmallTablesByteForByte)
{
	struct Case
	{
		const char* table;
		const char* text;
	};
	const Case cases[] = {
		{"{}", ""},
		{"{done = false}", "done = false\n"},
		{"{list = {10, 20, 30}}", "list = {\n    10,20,30\n}\n"},
		{"{empty = {}}", "empty = {\n\n}\n"},
		// Entries that are not data are left out, and so need no source form for their keys.
		{"{fn = print, n = 1}", "n = 1\n"},
		{"{['not a name'] = print, [1] = print}", ""},
		{"{list = {1, print, 3}}", "list = {\n    1,\n    [3] = 3,\n\n}\n"},
		{"{_G = _G, x = 0.1}", "x = 0.1\n"},
		{"{inner = {_G = _G, v = 1}}", "inner = {\n    [\"v\"] = 1,\n\n}\n"},
		{"{nested = {inner = {1}}}", "nested = {\n    [\"inner\"] = {\n        1\n    },\n\n}\n"},
		{"{s = 'plain text'}", "s = \"plain text\"\n"},
		{"{big = 1234567}", "big = 1234567\n"},
		{"{small = 1e-07}", "small = 1e-07\n"},
	};
	for (const Case& c : cases)
	{
		run(state, std::string("t = ") + c.table);
		EXPECT_EQ(written("t"), c.text) << c.table;
	}
}

TEST_F(LuaTableWriterTest, TrickyStringsReadBackAsData)
{
	run(state, "t = {s1 = 'quote \" here', s2 = 'back\\\\slash', s3 = 'line\\nbreak\\r\\n',"
			   " s4 = 'zero\\0byte\\0001', s5 = '\" os.exit() --', s6 = ']] [[', s7 = 'caf\\195\\169',"
			   " nested = {['key \"with\" quote'] = 'v', ['a\\nb'] = 1, ['x\\0y'] = 2}}");
	roundTrip("t");
	for (const char* key : {"s1", "s2", "s3", "s4", "s5", "s6", "s7"})
		EXPECT_TRUE(scriptTrue(std::string("back.") + key + " == t." + key)) << key;
	EXPECT_TRUE(scriptTrue("back.nested['key \"with\" quote'] == 'v' and back.nested['a\\nb'] == 1"
						   " and back.nested['x\\0y'] == 2"));
}

TEST_F(LuaTableWriterTest, NumbersReadBackAsTheSameFloat)
{
	run(state, "t = {a = 1234567, b = 0.1, c = 16777216, d = -3.4028235e38, e = 1.17549435e-38, f = 1/3,"
			   " g = 1e-45, i = 123456.7, inf = 1/0, ninf = -1/0, nan = 0/0, zero = 0}");
	// Lua 5.1 keeps 0 and -0 as one constant of a chunk, so a written -0 would turn a later 1/0
	// into -1/0: negative zero is written as 0, which Lua compares equal to it.
	state.getGlobals().getTable("t").setNumber("h", -0.0f);
	const std::string text = roundTrip("t");
	for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "inf", "ninf", "zero"})
		EXPECT_TRUE(scriptTrue(std::string("back.") + key + " == t." + key)) << key << "\n" << text;
	EXPECT_TRUE(scriptTrue("back.nan ~= back.nan"));
	EXPECT_NE(text.find("inf = 1/0\n"), std::string::npos);
	EXPECT_NE(text.find("ninf = -1/0\n"), std::string::npos);
	EXPECT_NE(text.find("nan = 0/0\n"), std::string::npos);
	EXPECT_NE(text.find("b = 0.1\n"), std::string::npos);
	EXPECT_NE(text.find("h = 0\n"), std::string::npos);
	EXPECT_NE(text.find("a = 1234567\n"), std::string::npos);
}

TEST(LuaSourceText, ShortestTextThatReadsBack)
{
	struct Case
	{
		float value;
		const char* text;
	};
	const Case cases[] = {
		{3, "3"},
		{0.1f, "0.1"},
		{1234567, "1234567"},
		{1e6f, "1e+06"},
		{16777216.0f, "16777216"},
		{0.333333343f, "0.33333334"},
		{INFINITY, "1/0"},
		{-INFINITY, "-1/0"},
		{NAN, "0/0"},
		{-0.0f, "0"},
	};
	for (const Case& c : cases)
	{
		char text[lua::NUMBER_TEXT_SIZE];
		lua::formatNumber(c.value, text);
		EXPECT_STREQ(text, c.text);
	}
}

TEST(LuaSourceText, PlainNames)
{
	EXPECT_TRUE(lua::isPlainName("level_1", 7));
	EXPECT_TRUE(lua::isPlainName("_x", 2));
	EXPECT_FALSE(lua::isPlainName("1st", 3));
	EXPECT_FALSE(lua::isPlainName("a-b", 3));
	EXPECT_FALSE(lua::isPlainName("end", 3));
	EXPECT_FALSE(lua::isPlainName("", 0));
	EXPECT_FALSE(lua::isPlainName("a\0b", 3));
}

TEST_F(LuaTableWriterTest, NumberKeysKeepTheirKeys)
{
	run(state, "t = {list = {10, 20, 30}, sparse = {[1] = 'a', [5] = 'e', [2.5] = 'h', [-1] = 'm'},"
			   " mixed = {1, 2, x = 'y', [3] = 3}, flags = {[true] = 'yes', [false] = 'no'}, holes = {1, print, 3}}");
	const std::string text = roundTrip("t");
	EXPECT_NE(text.find("list = {\n    10,20,30\n}\n"), std::string::npos);
	EXPECT_TRUE(scriptTrue("back.sparse[1] == 'a' and back.sparse[5] == 'e' and back.sparse[2.5] == 'h'"
						   " and back.sparse[-1] == 'm' and back.sparse[2] == nil"));
	EXPECT_TRUE(scriptTrue("back.mixed[1] == 1 and back.mixed[2] == 2 and back.mixed[3] == 3 and back.mixed.x == 'y'"));
	EXPECT_TRUE(scriptTrue("back.flags[true] == 'yes' and back.flags[false] == 'no'"));
	EXPECT_TRUE(scriptTrue("back.holes[1] == 1 and back.holes[2] == nil and back.holes[3] == 3"));
}

TEST_F(LuaTableWriterTest, KeysAndRunsOfValuesShareTablesSafely)
{
	// In this constructor Lua's traversal meets the string key before the number key 1.
	run(state, "t = {after = {name = 'n', [1] = 'one'}}");
	std::string text = roundTrip("t");
	EXPECT_EQ(text, "after = {\n    [\"name\"] = \"n\",\n    [1] = \"one\",\n\n}\n");
	EXPECT_TRUE(scriptTrue("back.after.name == 'n' and back.after[1] == 'one'"));

	// Here the value under 1 comes first: its run ends with a comma and a line feed before the keyed line.
	run(state, "t = {} t.before = {} t.before.name = 'n' t.before[1] = 'one'");
	text = roundTrip("t");
	EXPECT_EQ(text, "before = {\n    \"one\",\n    [\"name\"] = \"n\",\n\n}\n");
	EXPECT_TRUE(scriptTrue("back.before.name == 'n' and back.before[1] == 'one'"));
}

TEST_F(LuaTableWriterTest, EveryShapeWithinTheDepthLimitCompilesAndLoadsBack)
{
	run(state, "function sameData(a, b) "
			   "  for k, v in pairs(a) do "
			   "    if type(v) == 'table' then "
			   "      if type(b[k]) ~= 'table' or not sameData(v, b[k]) then return false end "
			   "    elseif v ~= b[k] then return false end "
			   "  end "
			   "  for k in pairs(b) do if a[k] == nil then return false end end "
			   "  return true "
			   "end");
	// Lua's compiler holds a run's values in registers until fifty are stored, and a table's
	// constructor holds one more: runs ending in the next table pile up level by level.
	for (int depth = 1; depth <= lua::MAX_DATA_DEPTH; ++depth)
	{
		for (const bool keyed : {false, true})
		{
			SCOPED_TRACE(std::to_string(depth) + (keyed ? " lists ending in a keyed table" : " lists"));
			run(state, nestedLists(depth, keyed));
			EXPECT_EQ(bareRoundTrip("t"), "");
			EXPECT_TRUE(scriptTrue("sameData(t, back)"));
		}
	}
	// Past 256 constants a key takes a register of its own, and so do infinite numbers' operands.
	run(state, "t = {} for i = 1, 300 do t['s' .. i] = 'v' .. i end "
			   "local c = {} t.chain = c "
			   "for i = 2, 64 do c[1] = 1/0 c[2] = -1/0 c['name' .. i] = 'n' .. i c[1/0] = i "
			   "  local n = {} c['next' .. i] = n c = n end "
			   "c.leaf = 'end'");
	EXPECT_EQ(bareRoundTrip("t"), "");
	EXPECT_TRUE(scriptTrue("sameData(t, back)"));
}

TEST_F(LuaTableWriterTest, ValuesKeepTheirKeysOnlyWhereTheirRunWouldNotCompile)
{
	// Four nested full lists compile as runs; a fifth leaves too few registers for its own run,
	// which keeps its line with each value's key.
	run(state, nestedLists(4, false));
	EXPECT_EQ(written("t").find('['), std::string::npos);
	run(state, nestedLists(5, false));
	const std::string text = written("t");
	EXPECT_NE(text.find("\n    1,2,3,"), std::string::npos);
	EXPECT_NE(text.find("\n                    [1] = 1,[2] = 2,"), std::string::npos) << text;
	EXPECT_EQ(text.find("[50]"), std::string::npos);
}

TEST_F(LuaTableWriterTest, SharedTablesAreWrittenTwice)
{
	run(state, "shared = {v = 1} t = {a = shared, b = shared}");
	roundTrip("t");
	EXPECT_TRUE(scriptTrue("back.a.v == 1 and back.b.v == 1 and back.a ~= back.b"));
}

TEST_F(LuaTableWriterTest, TableContainingItselfIsRefused)
{
	run(state, "t = {x = 1} t.inner = {back = t}");
	StringOutput out;
	try
	{
		state.getGlobals().getTable("t").write(&out, 0, false);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Lua table to write contains itself");
	}
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaTableWriterTest, TopLevelKeysMustBeNames)
{
	struct Case
	{
		const char* table;
		const char* message;
	};
	const Case cases[] = {
		{"{['a b'] = 1}", "Lua table key \"a b\" cannot be written at the top level"},
		{"{['end'] = 1}", "Lua table key \"end\" cannot be written at the top level"},
		{"{x = 1, [1] = 2}", "Lua table key of type NUMBER cannot be written at the top level"},
		{"{[true] = 2}", "Lua table key of type BOOLEAN cannot be written at the top level"},
	};
	for (const Case& c : cases)
	{
		run(state, std::string("t = ") + c.table);
		StringOutput out;
		try
		{
			state.getGlobals().getTable("t").write(&out, 0, false);
			ADD_FAILURE() << c.table;
		}
		catch (const lua::LuaException& e)
		{
			EXPECT_EQ(messageOf(e), c.message);
		}
		EXPECT_EQ(out.text, "") << c.table;
	}
	run(state, "t = {[{}] = 1, [print] = 2, ok = 3}");
	EXPECT_EQ(written("t"), "ok = 3\n");
}

TEST_F(LuaTableWriterTest, StreamFailurePassesThroughAndTheStackIsRestored)
{
	run(state, "t = {a = {1, 2, 3}}");
	luatest::FailingOutput out(8);
	EXPECT_THROW(state.getGlobals().getTable("t").write(&out, 0, false), io::IOException);
	EXPECT_EQ(out.text, "a = {\n  ");
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaTableWriterTest, WriteValueWritesOneValue)
{
	lua::LuaStackGuard guard(&state);
	lua::LuaTable t(&state);
	StringOutput out;
	state.pushString("x\"y");
	t.writeValue(&out, -1, 0);
	run(state, "v = {1, {2}}");
	state.getGlobals().pushValue("v");
	t.writeValue(&out, -1, 4);
	EXPECT_EQ(out.text, "\"x\\\"y\"{\n        1,{\n            2\n        }\n    }");
}

} // namespace
