// Motion keys made once and written raw from the stack.
#include "gameapp/MotionKeys.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

namespace gameapp
{

namespace
{

/** The texts of MotionKeys::Key, in its order. */
const char* const KEY_TEXTS[MotionKeys::KEY_COUNT] = {
	"x",
	"y",
	"frozen",
	"xVel",
	"yVel",
	"angle",
	"x1",
	"y1",
	"x2",
	"y2",
	"hasMovingObjects",
	"hasAwakeObjects",
	"hasMovingObjectsZeroTolerance",
};

/** Above the keys: the selected table, a key and a value. */
const int WRITER_STACK_SLOTS = MotionKeys::KEY_COUNT + 3;

} // namespace

// Builds the key strings only while the handle is empty, so every later writer reuses the one
// anchored table.
MotionKeys::Writer::Writer(MotionKeys& keys, lua::LuaState* state) : m_lua(state->getLua()), m_base(lua_gettop(m_lua))
{
	if (keys.m_strings.isEmpty())
	{
		lua::LuaTable strings(state);
		for (int i = 0; i < KEY_COUNT; ++i)
			strings.setString(i + 1, KEY_TEXTS[i]);
		keys.m_strings = strings;
	}
	// Checked before anything is pushed: 13 keys plus the selected table, a key copy and a value
	// make 16 slots, and a full stack throws rather than overrunning.
	if (!lua_checkstack(m_lua, WRITER_STACK_SLOTS))
	{
		lang::throwError(
			lua::LuaException(lang::Format("Lua stack has no room for {0} motion keys", static_cast<int>(KEY_COUNT))));
	}
	lua_rawgeti(m_lua, LUA_REGISTRYINDEX, keys.m_strings.getReference());
	const int strings = lua_gettop(m_lua);
	// After the strings table below them is removed, Key k (counted from 0) lies at m_base + 1 +
	// k.
	for (int i = 1; i <= KEY_COUNT; ++i)
		lua_rawgeti(m_lua, strings, i);
	lua_remove(m_lua, strings);
}

MotionKeys::Writer::~Writer()
{
	lua_settop(m_lua, m_base);
}

void MotionKeys::Writer::select(const lua::LuaTable& table)
{
	if (table.isEmpty())
		lang::throwError(lua::LuaException(lang::Format("Lua table handle is empty in {0}", "select")));
	// Drops any earlier table, key or value, so the newly selected table is always the one just
	// above the keys.
	lua_settop(m_lua, m_base + KEY_COUNT);
	lua_rawgeti(m_lua, LUA_REGISTRYINDEX, table.getReference());
}

void MotionKeys::Writer::setNumber(Key key, float value)
{
	lua_pushvalue(m_lua, m_base + 1 + key);
	lua_pushnumber(m_lua, value);
	// Index -3 is the selected table under the key copy and the value; rawset pops both and skips
	// any metamethod.
	lua_rawset(m_lua, -3);
}

void MotionKeys::Writer::setBoolean(Key key, bool value)
{
	lua_pushvalue(m_lua, m_base + 1 + key);
	lua_pushboolean(m_lua, value ? 1 : 0);
	lua_rawset(m_lua, -3);
}

} // gameapp
