// Lua table handles: references and copies, raw typed access, counting, the visitor walk and empty handles.
#include "lua/LuaTable.h"

#include "lang/Array.h"
#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaTableVisitor.h"
#include "LuaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using luatest::messageOf;
using luatest::run;

namespace
{

class LuaTableTest : public ::testing::Test
{
protected:
	lua::LuaState state;

	/** Live registry references: each handle adds one. */
	int references()
	{
		// The guard drops whatever the lua_next walk leaves on the stack.
		lua::LuaStackGuard guard(&state);
		int count = 0;
		// A nil key starts the lua_next walk over the registry.
		lua_pushnil(state.getLua());
		while (lua_next(state.getLua(), LUA_REGISTRYINDEX))
		{
			// Only numeric keys with table values are counted. Tests compare counts against a base
			// taken first, so other registry entries of that form cancel out.
			if (lua_type(state.getLua(), -2) == LUA_TNUMBER && lua_type(state.getLua(), -1) == LUA_TTABLE)
				++count;
			// Only the value is popped: lua_next needs the key left on top to find the next entry.
			lua_pop(state.getLua(), 1);
		}
		return count;
	}

	lua::LuaTable global(const char* name) { return state.getGlobals().getTable(name); }
};

TEST_F(LuaTableTest, ReadsConvertAsLuaDoes)
{
	// The constructor stores 10 and 20 at 1 and 2, and [3] = 'x' at 3.
	run(state, "t = {n = 2.5, s = '3.5', word = 'abc', b = false, zero = 0, sub = {}, 10, 20, [3] = 'x'}");
	lua::LuaTable t = global("t");
	EXPECT_FLOAT_EQ(t.getNumber("n"), 2.5f);
	EXPECT_FLOAT_EQ(t.getNumber("s"), 3.5f);
	// Reads follow Lua's conversions. A missing key or a table reads as 0, and the string "3.5"
	// reads as 3.5.
	EXPECT_FLOAT_EQ(t.getNumber("missing"), 0);
	EXPECT_FLOAT_EQ(t.getNumber("sub"), 0);
	EXPECT_FLOAT_EQ(t.getNumber(2), 20);
	EXPECT_EQ(t.getString("n"), "2.5");
	EXPECT_EQ(t.getString(1), "10");
	// getString gives "" for booleans and tables. Numbers come back as text, such as "2.5" and
	// "10".
	EXPECT_EQ(t.getString("b"), "");
	EXPECT_EQ(t.getString("sub"), "");
	EXPECT_EQ(t.getString(3), "x");
	// Only nil and false read as false, so 0 reads as true.
	EXPECT_TRUE(t.getBoolean("zero"));
	EXPECT_FALSE(t.getBoolean("b"));
	EXPECT_FALSE(t.getBoolean("missing"));
	EXPECT_TRUE(t.isNumber("s"));
	EXPECT_FALSE(t.isNumber("word"));
	EXPECT_TRUE(t.isString("n"));
	EXPECT_TRUE(t.isBoolean("b"));
	EXPECT_TRUE(t.isTable(lang::String("sub")));
	EXPECT_FALSE(t.isTable(1));
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaTableTest, GetStringStopsAtTheFirstZeroByte)
{
	run(state, "t = {z = 'ab\\0cd'}");
	// 'ab\0cd' has five bytes, but getString stops at the zero, giving length 2.
	EXPECT_EQ(global("t").getString("z").length(), 2);
}

TEST_F(LuaTableTest, WritesAreRawAndVisibleToScripts)
{
	lua::LuaTable t(&state);
	state.getGlobals().setTable("t", t);
	t.setNumber("n", 1.5f);
	t.setNumber(1, 7);
	t.setBoolean("b", true);
	t.setBoolean(lang::String("c"), false);
	t.setString("s", "text");
	t.setString("bytes", lang::String("a\0b", 3));
	t.setString(2, lang::String("two"));
	lua::LuaTable sub(&state);
	t.setTable("sub", sub);
	t.setTable(lang::String("sub2"), sub);
	t.setTable(3, sub);
	// Storing an empty handle stores nil, so t.none stays nil.
	t.setTable("none", lua::LuaTable());
	run(state, "r = t.n .. t[1] .. tostring(t.b) .. tostring(t.c) .. t.s .. #t.bytes .. t[2]"
			   " .. tostring(t.sub == t.sub2 and t.sub == t[3]) .. tostring(t.none)");
	// 1.5 and 7 concatenate as "1.57". #t.bytes is 3 because the zero byte written through the
	// explicit length is kept.
	EXPECT_EQ(state.getGlobals().getString("r"), "1.57truefalsetext3twotruenil");

	// Writing a null C string stores nil, which removes s. Removing a key that is not there throws
	// nothing.
	t.setString("s", static_cast<const char*>(nullptr));
	t.remove(lang::String("n"));
	t.remove(lang::String("missing"));
	run(state, "r = tostring(t.s) .. tostring(t.n)");
	EXPECT_EQ(state.getGlobals().getString("r"), "nilnil");
}

// Text keys as engine strings and C strings name one entry, and indices name the array slots,
// for every kind of value read, written and removed.
TEST_F(LuaTableTest, EveryKeyFormReachesTheSameEntry)
{
	lua::LuaTable t(&state);
	state.getGlobals().setTable("t", t);
	const lang::String flag("flag"), count("count"), name("name");
	t.setBoolean(1, true);
	t.setBoolean(flag, true);
	t.setNumber(count, 4.5f);
	t.setString(name, lang::String("box"));
	// The script writes t[2] and t.off itself, so the C++ reads below see values that were not set
	// through the handle.
	run(state, "t[2] = 'two' t.off = false "
			   "r = tostring(t[1]) .. tostring(t.flag) .. t.count .. t.name");
	EXPECT_EQ(state.getGlobals().getString("r"), "truetrue4.5box");

	EXPECT_TRUE(t.isBoolean(flag));
	EXPECT_FALSE(t.isBoolean(name));
	EXPECT_TRUE(t.getBoolean(flag));
	EXPECT_FALSE(t.getBoolean(lang::String("off")));
	EXPECT_TRUE(t.getBoolean(1));
	EXPECT_TRUE(t.isString(name));
	// A number counts as a string, so count, holding 4.5, passes isString and reads back as "4.5".
	EXPECT_TRUE(t.isString(count));
	EXPECT_FALSE(t.isString(flag));
	EXPECT_TRUE(t.isString(2));
	EXPECT_FALSE(t.isString(1));
	EXPECT_EQ(t.getString(name), "box");
	EXPECT_EQ(t.getString(count), "4.5");
	EXPECT_EQ(t.getString(lang::String("missing")), "");

	t.remove("name");
	t.remove(1);
	t.remove(count);
	run(state, "r = tostring(t.name) .. tostring(t[1]) .. tostring(t.count) .. t[2] .. tostring(t.flag)");
	EXPECT_EQ(state.getGlobals().getString("r"), "nilnilniltwotrue");
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaTableTest, WritesIgnoreMetamethods)
{
	run(state, "log = {} t = setmetatable({}, {__newindex = function(t, k, v) log[k] = v end,"
			   " __index = function() return 99 end})");
	lua::LuaTable t = global("t");
	// Writes skip __newindex, so log stays empty. Reads skip __index, so the missing y reads 0,
	// not 99.
	t.setNumber("x", 1);
	EXPECT_FLOAT_EQ(t.getNumber("x"), 1);
	EXPECT_FLOAT_EQ(t.getNumber("y"), 0);
	EXPECT_EQ(global("log").size(), 0);
}

TEST_F(LuaTableTest, GetTableRefusesOtherValues)
{
	run(state, "t = {1, 2, 3, inner = {v = 5}}");
	lua::LuaTable t = global("t");
	EXPECT_FLOAT_EQ(t.getTable("inner").getNumber("v"), 5);
	try
	{
		t.getTable("missing");
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		// The message names the key and the type found there.
		EXPECT_EQ(messageOf(e), "Tried to get value missing from table, but type was NIL instead of TABLE");
	}
	try
	{
		t.getTable(3);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Tried to get value 3 from table, but type was NUMBER instead of TABLE");
	}
	EXPECT_EQ(state.getTop(), 0);
}

TEST_F(LuaTableTest, HandleFromStackIndexChecksTheType)
{
	lua::LuaStackGuard guard(&state);
	state.pushNumber(1);
	try
	{
		// Building a handle from a stack index checks that the value there is a table.
		lua::LuaTable t(&state, -1);
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_EQ(messageOf(e), "Excepted type TABLE at stack position -1 but found NUMBER (call stack not available)");
	}
	state.newTable();
	lua::LuaTable t(&state, -1);
	// The handle leaves the table it was built from on the stack: the number and the table make a
	// top of 2.
	EXPECT_EQ(state.getTop(), 2);
	EXPECT_FALSE(t.isEmpty());
}

TEST_F(LuaTableTest, EachHandleOwnsOneReference)
{
	const int base = references();
	lua::LuaTable a(&state);
	EXPECT_EQ(references(), base + 1);
	{
		// The copy takes a reference of its own, so there are two.
		lua::LuaTable b(a);
		EXPECT_EQ(references(), base + 2);
		b = b;
		EXPECT_EQ(references(), base + 2);
		b.setNumber("x", 4);
		EXPECT_FLOAT_EQ(a.getNumber("x"), 4);
		lua::LuaTable other(&state);
		// Assigning releases b's old reference and takes one for other, giving three: a, b and
		// other.
		b = other;
		EXPECT_EQ(references(), base + 3);
	}
	EXPECT_EQ(references(), base + 1);
	lua::LuaTable empty;
	lua::LuaTable copy(empty);
	EXPECT_TRUE(copy.isEmpty());
	// Assigning an empty handle releases a's reference, so a becomes empty with no state and the
	// count is back at base.
	a = empty;
	EXPECT_TRUE(a.isEmpty());
	EXPECT_EQ(a.getState(), nullptr);
	EXPECT_EQ(references(), base);
}

TEST_F(LuaTableTest, SelfAssignmentOfTheOnlyHandleKeepsTheTable)
{
	lua::LuaTable a(&state);
	a.setNumber("v", 3);
	// Self-assignment of the only handle must not release the table first. The full collection
	// below would then free it, and v could not be read back.
	a = a;
	lua_gc(state.getLua(), LUA_GCCOLLECT, 0);
	EXPECT_FLOAT_EQ(a.getNumber("v"), 3);
}

TEST_F(LuaTableTest, ArraysOfHandlesCopyAndReleaseTheirReferences)
{
	const int base = references();
	lang::Array<lua::LuaTable> tables;
	lua::LuaTable t(&state);
	t.setNumber("v", 9);
	tables.add(t);
	tables.add(t);
	// Each copy the array stores holds its own reference: t plus two entries make three.
	EXPECT_EQ(references(), base + 3);
	{
		lang::Array<lua::LuaTable> copy(tables);
		// Copying the array adds one reference per element.
		EXPECT_EQ(references(), base + 5);
		EXPECT_FLOAT_EQ(copy[1].getNumber("v"), 9);
	}
	EXPECT_EQ(references(), base + 3);
	// Shrinking to zero destroys both elements and releases their two references.
	tables.resize(0);
	EXPECT_EQ(references(), base + 1);
}

TEST_F(LuaTableTest, SizeCountsEveryKeyType)
{
	run(state, "t = {10, 20, x = 1, [true] = 2}");
	// size() counts every key: the two array slots, x and the boolean key make 4.
	EXPECT_EQ(global("t").size(), 4);
	EXPECT_EQ(lua::LuaTable(&state).size(), 0);
}

TEST_F(LuaTableTest, PushValueLeavesExactlyOneValue)
{
	run(state, "t = {f = 5}");
	lua::LuaTable t = global("t");
	t.pushValue("f");
	// A missing key still pushes exactly one value, nil.
	t.pushValue("missing");
	EXPECT_EQ(state.getTop(), 2);
	EXPECT_EQ(state.getType(-1), LUA_TNIL);
	EXPECT_FLOAT_EQ(state.toNumber(-2), 5);
	state.pop(2);
}

TEST_F(LuaTableTest, EmptyHandleRefusesTableOperations)
{
	lua::LuaTable empty;
	lua::LuaTable nullState(nullptr);
	EXPECT_TRUE(nullState.isEmpty());
	try
	{
		empty.getNumber("x");
		FAIL();
	}
	catch (const lua::LuaException& e)
	{
		// The message names the method that found the handle empty.
		EXPECT_EQ(messageOf(e), "Lua table handle is empty in getNumber");
	}
	EXPECT_THROW(empty.setNumber("x", 1), lua::LuaException);
	EXPECT_THROW(empty.size(), lua::LuaException);
	EXPECT_THROW(empty.pushValue("x"), lua::LuaException);
	EXPECT_THROW(empty.getTable(1), lua::LuaException);
	// A handle built from a null state is just as empty.
	EXPECT_THROW(nullState.isTable("x"), lua::LuaException);
}

TEST(LuaTableLifetime, HandlesOutlivingTheInterpreterBecomeEmpty)
{
	auto state = std::make_unique<lua::LuaState>();
	lua::LuaTable kept(state.get());
	kept.setNumber("x", 1);
	auto heldByArray = std::make_unique<lang::Array<lua::LuaTable>>();
	heldByArray->add(kept);
	// Destroying the interpreter empties every handle on it, including the one held inside the
	// array.
	state.reset();
	EXPECT_TRUE(kept.isEmpty());
	EXPECT_EQ(kept.getState(), nullptr);
	EXPECT_THROW(kept.getNumber("x"), lua::LuaException);
	lua::LuaTable copy(kept);
	EXPECT_TRUE(copy.isEmpty());
	// The array is destroyed after the interpreter, so its element's destructor runs on a handle
	// that is already empty.
	heldByArray.reset();
}

/** Records a walk as text. */
class RecordingVisitor : public lua::LuaTableVisitor
{
public:
	std::vector<std::string> events;

	// String keys arrive through the const char* overloads and numeric keys through the int ones.
	// Each event is recorded in a form the tests can look for.
	void visitString(const char* key, const char* value) override { add(std::string(key) + "=s:" + value); }
	void visitNumber(const char* key, double value) override { add(std::string(key) + "=n:" + number(value)); }
	void visitBoolean(const char* key, bool value) override { add(std::string(key) + "=b:" + (value ? "1" : "0")); }
	void visitNil(const char* key) override { add(std::string(key) + "=nil"); }
	void visitString(int index, const char* value) override { add("[" + number(index) + "]=s:" + value); }
	void visitNumber(int index, double value) override { add("[" + number(index) + "]=n:" + number(value)); }
	void visitBoolean(int index, bool value) override { add("[" + number(index) + "]=b:" + (value ? "1" : "0")); }
	void visitNil(int index) override { add("[" + number(index) + "]=nil"); }
	// A nested table under a numeric key is announced with a null key, which is recorded as
	// "(null)".
	void beginTable(const char* key) override { add(std::string("begin ") + (key ? key : "(null)")); }
	void endTable() override { add("end table"); }
	void begin() override { add("begin"); }
	void end() override { add("end"); }

	bool has(const std::string& e) const
	{
		for (const std::string& x : events)
		{
			if (x == e)
				return true;
		}
		return false;
	}

private:
	void add(const std::string& e) { events.push_back(e); }

	// %g keeps whole numbers short: 4 becomes "4", not "4.000000".
	static std::string number(double v)
	{
		char text[32];
		snprintf(text, sizeof(text), "%g", v);
		return text;
	}
};

TEST_F(LuaTableTest, VisitReportsEntriesByKeyKind)
{
	// The key 2.7 is reported as index 2. print and _G are values that are not data, so the walk
	// leaves them out.
	run(state, "t = {name = 'a', [2.7] = 4, flag = true, fn = print, list = {'x'}, _G = _G, [-3] = 'neg'}");
	RecordingVisitor v;
	global("t").visit(&v);
	EXPECT_EQ(v.events.front(), "begin");
	EXPECT_EQ(v.events.back(), "end");
	EXPECT_TRUE(v.has("name=s:a"));
	EXPECT_TRUE(v.has("[2]=n:4"));
	EXPECT_TRUE(v.has("flag=b:1"));
	EXPECT_TRUE(v.has("begin list"));
	EXPECT_TRUE(v.has("[1]=s:x"));
	EXPECT_TRUE(v.has("[-3]=s:neg"));
	// begin, five entries with the list's begin, its entry and end, and end: "_G" and the function are skipped.
	EXPECT_EQ(v.events.size(), 9u);
}

TEST_F(LuaTableTest, VisitMarksTablesUnderNumericKeysWithNullKey)
{
	run(state, "t = {{v = 1}}");
	RecordingVisitor v;
	global("t").visit(&v);
	const std::vector<std::string> expected = {"begin", "begin (null)", "v=n:1", "end table", "end"};
	EXPECT_EQ(v.events, expected);
}

// self and back lead back to t, so their tables are not entered. The shared table appears under
// both a and b and is entered each time.
TEST_F(LuaTableTest, VisitSkipsTablesThatReachThemselves)
{
	run(state, "t = {x = 1} t.self = t t.inner = {back = t, y = 2} shared = {z = 3} t.a = shared t.b = shared");
	RecordingVisitor v;
	global("t").visit(&v);
	EXPECT_FALSE(v.has("begin self"));
	EXPECT_TRUE(v.has("begin inner"));
	EXPECT_FALSE(v.has("begin back"));
	EXPECT_TRUE(v.has("y=n:2"));
	EXPECT_TRUE(v.has("begin a"));
	EXPECT_TRUE(v.has("begin b"));
}

TEST_F(LuaTableTest, VisitRefusesKeysThatAreNeitherStringsNorNumbers)
{
	run(state, "t = {[true] = 1}");
	RecordingVisitor v;
	// A boolean key makes the walk throw, and the stack is still restored to 0.
	EXPECT_THROW(global("t").visit(&v), lua::LuaException);
	EXPECT_EQ(state.getTop(), 0);
}

} // namespace
