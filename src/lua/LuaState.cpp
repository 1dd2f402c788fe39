// Interpreter creation and closing, the handle registry, protected calls and the kept engine exception.
#include "lua/LuaState.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"

#include "lauxlib.h"
#include "lualib.h"

#include <cstring>

namespace lua
{

namespace
{

/** Registry key of the owning LuaState, found from any thread of the interpreter. */
char s_ownerKey;
/** Registry key of the Lua error value that the kept exception stands for. */
char s_keptValueKey;

const char* const CALL_STACK_LOST = " (call stack not available)";

struct Library
{
	const char* name;
	lua_CFunction open;
};

// The base library also opens the coroutine library; the debug library stays closed.
const Library LIBRARIES[] = {
	{"", luaopen_base},
	{LUA_LOADLIBNAME, luaopen_package},
	{LUA_TABLIBNAME, luaopen_table},
	{LUA_IOLIBNAME, luaopen_io},
	{LUA_OSLIBNAME, luaopen_os},
	{LUA_STRLIBNAME, luaopen_string},
	{LUA_MATHLIBNAME, luaopen_math},
};

void setRegistry(lua_State* lua, void* key, void* value)
{
	lua_pushlightuserdata(lua, key);
	lua_pushlightuserdata(lua, value);
	lua_settable(lua, LUA_REGISTRYINDEX);
}

void* getRegistry(lua_State* lua, void* key)
{
	lua_pushlightuserdata(lua, key);
	lua_rawget(lua, LUA_REGISTRYINDEX);
	void* value = lua_touserdata(lua, -1);
	lua_pop(lua, 1);
	return value;
}

int absoluteIndex(lua_State* lua, int index)
{
	return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(lua) + 1 + index : index;
}

} // namespace

LuaStackGuard::LuaStackGuard(LuaState* state) : m_lua(state->getLua()), m_top(lua_gettop(m_lua))
{
}

LuaState::LuaState() :
	m_lua(nullptr),
	m_globals(),
	m_handles(nullptr),
	m_keptError(),
	m_mainThread(nullptr)
{
	lua_State* lua = luaL_newstate();
	if (!lua)
		lang::throwError(LuaException(lang::Format("Failed to initialized Lua interpreter")));
	m_lua = lua;
	m_mainThread = lua;
	lua_atpanic(lua, handleError);
	try
	{
		for (const Library& library : LIBRARIES)
		{
			lua_pushcfunction(lua, library.open);
			lua_pushstring(lua, library.name);
			lua_call(lua, 1, 0);
		}
		lua_pushstring(lua, "error");
		lua_pushcfunction(lua, handleError);
		lua_settable(lua, LUA_GLOBALSINDEX);
		setRegistry(lua, lua, this);
		setRegistry(lua, &s_ownerKey, this);
		lua_Alloc allocate = lua_getallocf(lua, nullptr);
		lua_setallocf(lua, allocate, this);
		m_globals = LuaTable(this, LUA_GLOBALSINDEX);
	}
	catch (...)
	{
		m_globals = LuaTable();
		lua_close(lua);
		throw;
	}
}

LuaState::~LuaState()
{
	m_globals = LuaTable();
	// Handles that outlive the interpreter become empty; their references go with it.
	while (m_handles)
	{
		LuaTable* handle = m_handles;
		unlinkHandle(handle);
		handle->m_state = nullptr;
		handle->m_ref = -1;
	}
	lua_close(m_mainThread);
}

LuaState* LuaState::find(lua_State* lua)
{
	// The allocator's user pointer is shared by every thread of the interpreter and costs no
	// table lookup; the registry entries serve interpreters whose allocator was set elsewhere.
	void* state = nullptr;
	lua_getallocf(lua, &state);
	if (state)
		return static_cast<LuaState*>(state);
	state = getRegistry(lua, lua);
	if (!state)
		state = getRegistry(lua, &s_ownerKey);
	return static_cast<LuaState*>(state);
}

void LuaState::call(int nargs, int nresults)
{
	// Anything kept earlier was caught by a script's own pcall and is stale now.
	m_keptError = nullptr;
	lua_State* lua = m_lua;
	const int status = lua_pcall(lua, nargs, nresults, 0);
	if (status != 0)
		throwCallError(lua, status);
}

void LuaState::throwCallError(lua_State* lua, int status)
{
	// The failed call consumes its function and arguments like a successful one; its error
	// value goes too, once read.
	std::exception_ptr kept = takeKeptError(lua, -1);
	if (kept)
	{
		lua_pop(lua, 1);
		std::rethrow_exception(kept);
	}

	// A Lua error of Lua's own: its message, without a call stack, since Lua has unwound it.
	char text[ERROR_TEXT_SIZE] = {};
	const bool luaError = status == LUA_ERRRUN || status == LUA_ERRMEM || status == LUA_ERRERR;
	const char* message = luaError ? lua_tolstring(lua, -1, nullptr) : nullptr;
	if (!message)
		message = luaError ? "" : "Lua call ended by an exception the engine could not keep";
	std::strncpy(text, message, ERROR_TEXT_SIZE - 1);
	lua_pop(lua, 1);
	const size_t length = std::strlen(text);
	std::strncat(text, CALL_STACK_LOST, ERROR_TEXT_SIZE - 1 - length);
	lang::throwError(LuaException(lang::Format("{0}", text)));
}

void LuaState::keepError(lua_State* lua, const std::exception_ptr& error, int valueIndex)
{
	valueIndex = absoluteIndex(lua, valueIndex);
	m_keptError = error;
	lua_pushlightuserdata(lua, &s_keptValueKey);
	lua_pushvalue(lua, valueIndex);
	lua_rawset(lua, LUA_REGISTRYINDEX);
}

std::exception_ptr LuaState::takeKeptError(lua_State* lua, int valueIndex)
{
	std::exception_ptr kept;
	kept.swap(m_keptError);
	if (!kept)
		return kept;
	valueIndex = absoluteIndex(lua, valueIndex);
	lua_pushlightuserdata(lua, &s_keptValueKey);
	lua_rawget(lua, LUA_REGISTRYINDEX);
	const bool same = lua_rawequal(lua, -1, valueIndex) != 0;
	lua_pop(lua, 1);
	lua_pushlightuserdata(lua, &s_keptValueKey);
	lua_pushnil(lua);
	lua_rawset(lua, LUA_REGISTRYINDEX);
	// A different value means Lua raised an error of its own after a script caught the kept one.
	return same ? kept : std::exception_ptr();
}

void LuaState::linkHandle(LuaTable* handle)
{
	handle->m_prevHandle = nullptr;
	handle->m_nextHandle = m_handles;
	if (m_handles)
		m_handles->m_prevHandle = handle;
	m_handles = handle;
}

void LuaState::unlinkHandle(LuaTable* handle)
{
	if (handle->m_prevHandle)
		handle->m_prevHandle->m_nextHandle = handle->m_nextHandle;
	else
		m_handles = handle->m_nextHandle;
	if (handle->m_nextHandle)
		handle->m_nextHandle->m_prevHandle = handle->m_prevHandle;
	handle->m_prevHandle = nullptr;
	handle->m_nextHandle = nullptr;
}

void throwLuaException(const lang::Throwable& t)
{
	lang::throwError(LuaException(t.getMessage()));
}

void pushTable(lua_State* lua, const LuaTable* table)
{
	if (table && !table->isEmpty())
		lua_rawgeti(lua, LUA_REGISTRYINDEX, table->getReference());
	else
		lua_pushnil(lua);
}

} // lua
