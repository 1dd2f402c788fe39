// Lua's hashes: keys that differ spread over the chains of the string table and of tables.
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"

#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

/** Evenly spread, a chain holds a few keys; the keys below, all in one, would make it thousands long. */
const int FEW = 32;

/** The most strings of one chain of the interpreter's string table. */
int longestStringChain(lua_State* lua)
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

/** The most keys of one chain of the hash part of the table on top of the stack. */
int longestNodeChain(lua_State* lua)
{
	const Table* table = hvalue(lua->top - 1);
	const int size = sizenode(table);
	// A chain starts at a node no other node links to.
	std::vector<bool> linked(size, false);
	for (int i = 0; i < size; ++i)
	{
		if (const Node* next = gnext(gnode(table, i)))
			linked[next - table->node] = true;
	}
	int longest = 0;
	for (int i = 0; i < size; ++i)
	{
		if (linked[i] || ttisnil(gkey(gnode(table, i))))
			continue;
		int length = 0;
		for (const Node* n = gnode(table, i); n != nullptr; n = gnext(n))
			++length;
		longest = std::max(longest, length);
	}
	return longest;
}

TEST(LuaKeyHashTest, LongStringsThatDifferInAnyByteSpreadOverTheStringTable)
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
		EXPECT_LT(longestStringChain(lua), FEW);
		lua_pop(lua, 1);
		lua_gc(lua, LUA_GCCOLLECT, 0);
	}
}

TEST(LuaKeyHashTest, NumbersWhoseBitsStepByTheNodeCountSpreadOverATable)
{
	// 3,000 keys make a hash part of 4,096 nodes; Lua takes a number's bits modulo one less than that.
	const int keys = 3000;
	const unsigned int nodeModulus = 4095;
	lua::LuaState state;
	lua_State* lua = state.getLua();
	lua::LuaStackGuard guard(lua);
	lua_newtable(lua);
	unsigned int bits = 0x3f800000; // 1.0
	for (int i = 0; i < keys; ++i, bits += nodeModulus)
	{
		float key = 0;
		std::memcpy(&key, &bits, sizeof key);
		lua_pushnumber(lua, key);
		lua_pushboolean(lua, 1);
		lua_rawset(lua, -3);
	}
	ASSERT_EQ(4096, sizenode(hvalue(lua->top - 1)));
	EXPECT_LT(longestNodeChain(lua), FEW);
}

} // namespace
