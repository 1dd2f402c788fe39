// Lua's string table: long strings that differ in any byte spread over it, so interning many stays quick.
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"

#include "lstate.h"
#include "lstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

/** The most strings of one chain of the interpreter's string table. */
int longestChain(lua_State* lua)
{
	const stringtable& strings = G(lua)->strt;
	int longest = 0;
	for (int i = 0; i < strings.size; ++i)
	{
		int length = 0;
		for (GCObject* o = strings.hash[i]; o != nullptr; o = o->gch.next)
			++length;
		longest = std::max(longest, length);
	}
	return longest;
}

TEST(LuaStringHashTest, LongStringsThatDifferInAnyByteSpreadOverTheStringTable)
{
	const int count = 4096;
	lua::LuaState state;
	lua_State* lua = state.getLua();
	lua::LuaStackGuard guard(lua);
	for (const size_t length : {32, 64, 1000})
	{
		SCOPED_TRACE(length);
		// Each string differs from the others only in its second and third byte, which a hash that
		// samples long strings from their end skips.
		lua_newtable(lua);
		for (int i = 0; i < count; ++i)
		{
			std::string s(length, 'x');
			s[1] = static_cast<char>('a' + i % 64);
			s[2] = static_cast<char>('a' + i / 64);
			lua_pushlstring(lua, s.data(), s.size());
			lua_rawseti(lua, -2, i + 1);
		}
		// Evenly spread, a chain holds a few strings; all in one, it would hold every one of them.
		EXPECT_LT(longestChain(lua), 32);
		lua_pop(lua, 1);
		lua_gc(lua, LUA_GCCOLLECT, 0);
	}
}

} // namespace
