// The keys the physics frame publishes motion under, each made into a Lua string once for the host's life.
#pragma once

#include "lua/LuaTable.h"

namespace lua
{
class LuaState;
}

namespace gameapp
{

/**
 * Pushing a key by its text makes Lua hash it and look it up among its
 * strings; the frame writes several keys into every awake object's table, so
 * the host keeps them made, anchored in a table of their own. A Writer puts
 * them on the stack for one pass, and each write copies one from there.
 */
class MotionKeys
{
public:
	enum Key
	{
		X,
		Y,
		FROZEN,
		X_VEL,
		Y_VEL,
		ANGLE,
		X1,
		Y1,
		X2,
		Y2,
		HAS_MOVING_OBJECTS,
		HAS_AWAKE_OBJECTS,
		HAS_MOVING_OBJECTS_ZERO_TOLERANCE,
		KEY_COUNT
	};

	/** Raw writes under the keys into one table at a time; the stack is as it was once the writer goes. */
	class Writer
	{
	public:
		/** Makes the keys on first use. */
		Writer(MotionKeys& keys, lua::LuaState* state);
		~Writer();

		Writer(const Writer&) = delete;
		Writer& operator=(const Writer&) = delete;

		/** The table the next writes go to; an empty handle throws. */
		void select(const lua::LuaTable& table);
		void setNumber(Key key, float value);
		void setBoolean(Key key, bool value);

	private:
		lua_State* m_lua;
		/** The stack top before the writer; the keys lie just above it. */
		int m_base;
	};

private:
	/** The key strings at 1 to KEY_COUNT, in the order of Key. */
	lua::LuaTable m_strings;
};

} // gameapp
