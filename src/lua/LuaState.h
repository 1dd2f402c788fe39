// The engine's one Lua interpreter: creation, typed stack access, strict type checks, error texts and calls.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include "lua.h"

#include <exception>

namespace lang
{
class Throwable;
}

namespace io
{
class InputStream;
}

namespace lua
{

/**
 * Owns the interpreter. Values cross between the engine and the scripts as
 * strings, floats and booleans, checked strictly by position through the
 * typed reads: a number is not a string here, a numeric string not a number,
 * nil not a boolean.
 *
 * The engine enters Lua only through protected calls. An engine exception
 * that ends a bound method, and the exception the error handler builds, are
 * kept here while Lua unwinds its own frames; the engine side of the
 * protected call then rethrows that very exception. A Lua error that has no
 * kept exception becomes a LuaException with Lua's message.
 */
class LuaState : public lang::Object
{
public:
	/** Size of the error handler's text buffer, the call stack included. */
	static const int ERROR_TEXT_SIZE = 2000;
	/** Size of the call-stack text of a failed type check. */
	static const int TYPE_CHECK_TEXT_SIZE = 1000;
	/** Size of one formatted call-stack line. */
	static const int CALL_STACK_LINE_SIZE = 512;
	/** Deepest call-stack level listed in error texts. */
	static const int MAX_CALL_STACK_LEVELS = 10;

	/** Creates the interpreter and opens the standard libraries except debug. */
	LuaState();
	~LuaState() override;

	LuaState(const LuaState&) = delete;
	LuaState& operator=(const LuaState&) = delete;

	LuaTable& getGlobals() { return m_globals; }

	/** The Lua thread the bridge works on: the main thread, or the coroutine running a bound method. */
	lua_State* getLua() const { return m_lua; }

	// Stack wrappers: one Lua API call each (the table ones after a type check).
	int getTop() const { return lua_gettop(m_lua); }
	void pop(int n) { lua_settop(m_lua, -n - 1); }
	int getType(int index) const { return lua_type(m_lua, index); }
	bool isBoolean(int index) const { return lua_type(m_lua, index) == LUA_TBOOLEAN; }
	bool isString(int index) const { return lua_isstring(m_lua, index) != 0; }
	bool isNumber(int index) const { return lua_isnumber(m_lua, index) != 0; }
	void pushNil() { lua_pushnil(m_lua); }
	void pushNumber(float value) { lua_pushnumber(m_lua, value); }
	void pushBoolean(bool value) { lua_pushboolean(m_lua, value ? 1 : 0); }
	void pushString(const char* s) { lua_pushstring(m_lua, s); }
	void pushString(const lang::String& s) { lua_pushlstring(m_lua, s.c_str(), s.length()); }
	void pushLightUserData(void* p) { lua_pushlightuserdata(m_lua, p); }
	void pushCClosure(lua_CFunction f, int n) { lua_pushcclosure(m_lua, f, n); }
	void pushValue(int index) { lua_pushvalue(m_lua, index); }
	void newTable() { lua_createtable(m_lua, 0, 0); }

	/**
	 * Calls the function below the nargs arguments on top, keeping nresults.
	 * Protected: a failure leaves the interpreter sound and is rethrown here
	 * (see the class comment). Either way the function and its arguments are
	 * taken off the stack.
	 */
	void call(int nargs, int nresults);

	bool next(int tableIndex)
	{
		checkType(tableIndex, LUA_TTABLE);
		return lua_next(m_lua, tableIndex) != 0;
	}

	void setTable(int tableIndex)
	{
		checkType(tableIndex, LUA_TTABLE);
		lua_settable(m_lua, tableIndex);
	}

	void rawSetI(int tableIndex, int n)
	{
		checkType(tableIndex, LUA_TTABLE);
		lua_rawseti(m_lua, tableIndex, n);
	}

	// Strict typed reads.
	const char* toString(int index)
	{
		checkType(index, LUA_TSTRING);
		return lua_tolstring(m_lua, index, nullptr);
	}

	float toNumber(int index)
	{
		checkType(index, LUA_TNUMBER);
		return lua_tonumber(m_lua, index);
	}

	bool toBoolean(int index)
	{
		checkType(index, LUA_TBOOLEAN);
		return lua_toboolean(m_lua, index) != 0;
	}

	/** Returns when the value at index has the type, else throws the type-check LuaException. */
	void checkType(int index, int type)
	{
		if (lua_type(m_lua, index) != type)
			throwTypeError(m_lua, index, type);
	}

	/** "NIL", "BOOLEAN", ... for Lua's type codes; "INVALID" for -1 and anything unknown. */
	static const char* getTypeName(int type);

	/**
	 * The global "error" and the panic function: builds a LuaException from
	 * the error value's text and the script call stack.
	 */
	static int handleError(lua_State* lua);

	/** Appends the script call stack (levels 1 to 10) to the text in buffer, never past size - 1 characters. */
	static void dumpCallStack(char* buffer, int size, lua_State* lua);

	/** The type-check error for the value at index of lua, expected type. */
	[[noreturn]] static void throwTypeError(lua_State* lua, int index, int type);

	/**
	 * Compiles size bytes of the stream and runs the chunk, with env as its
	 * environment when env is given. Precompiled chunks are refused unless
	 * acceptPrecompiled is set.
	 */
	void compileAndRun(io::InputStream* in, int size, const lang::String& chunkName, LuaTable* env,
		bool acceptPrecompiled = false);

	/** The same for a memory block of size bytes. */
	void compileAndRun(const void* data, int size, const lang::String& chunkName, LuaTable* env,
		bool acceptPrecompiled = false);

	/** The common second half of compileAndRun: reports a failed compile or runs the chunk on top. */
	void runChunk(int loadStatus, LuaTable* env);

	/** The LuaState that owns the interpreter lua belongs to (any of its threads), or null. */
	static LuaState* find(lua_State* lua);

	/**
	 * Keeps error as the exception that the Lua error value at index stands
	 * for, until the nearest protected call of the engine rethrows it.
	 */
	void keepError(lua_State* lua, const std::exception_ptr& error, int valueIndex);

private:
	friend class LuaTable;
	friend class LuaThreadScope;

	lua_State* m_lua;
	LuaTable m_globals;
	/** Every handle holding a reference into this interpreter, so closing can empty them. */
	LuaTable* m_handles;
	/** The exception standing for the Lua error now unwinding, if any. */
	std::exception_ptr m_keptError;
	/** The main thread, which closes the interpreter. */
	lua_State* m_mainThread;

	/** The kept exception when the error value at index is the one it was kept with; clears the keeping. */
	std::exception_ptr takeKeptError(lua_State* lua, int valueIndex);

	[[noreturn]] void throwCallError(lua_State* lua, int status);

	void linkHandle(LuaTable* handle);
	void unlinkHandle(LuaTable* handle);
};

/** Throws a LuaException with the message of t. */
[[noreturn]] void throwLuaException(const lang::Throwable& t);

/** Pushes the table of the handle, or nil for a null pointer or an empty handle. */
void pushTable(lua_State* lua, const LuaTable* table);

inline void pushString(lua_State* lua, const char* s)
{
	lua_pushstring(lua, s);
}

inline void pushString(lua_State* lua, const lang::String& s)
{
	lua_pushlstring(lua, s.c_str(), s.length());
}

} // lua
