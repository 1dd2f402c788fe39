// Engine objects with a Lua table of their own: creation, method registration, detaching and error raising.
#include "lua/LuaObject.h"

#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"

#include <exception>

namespace lua
{

namespace
{

/** Text of an exception for the Lua error value a script's pcall would see. */
lang::String describe(const std::exception_ptr& error)
{
	// Rethrowing the captured exception lets each catch clause below pick its type; the first
	// clause that matches decides the text.
	try
	{
		std::rethrow_exception(error);
	}
	catch (const lang::Throwable& t)
	{
		// A message that itself fails to format falls through to the generic text, so nothing
		// escapes this helper while a dispatcher is already handling an error.
		try
		{
			return t.getMessage().format();
		}
		catch (...)
		{
		}
	}
	catch (const std::exception& e)
	{
		return lang::String(e.what());
	}
	catch (const lang::String& s)
	{
		return s;
	}
	catch (...)
	{
	}
	return lang::String("Unknown engine exception");
}

} // namespace

LuaObject::LuaObject(LuaState* state) : LuaTable(state)
{
	// A handle without an interpreter gets no fields.
	if (isEmpty())
		return;
	LuaStackGuard guard(state);
	pushSelf(state->getLua());
	const int table = state->getTop();
	state->pushLightUserData(this);
	// Field [0] holds the object's address as light userdata; "this" then makes the table refer to
	// itself.
	state->rawSetI(table, 0);
	state->pushString("_G");
	state->pushValue(LUA_GLOBALSINDEX);
	state->setTable(table);
	state->pushString("this");
	state->pushValue(table);
	state->setTable(table);
}

LuaObject::~LuaObject()
{
	if (isEmpty())
		return;
	// Closures that scripts still hold lose their object, so a later call raises an error
	// instead of reaching freed memory.
	lua_State* lua = getState()->getLua();
	LuaStackGuard guard(lua);
	lua_pushlightuserdata(lua, this);
	// The registry entry under this object's address is the list rememberClosure built. Each
	// element is a closure whose first upvalue is the object pointer.
	lua_rawget(lua, LUA_REGISTRYINDEX);
	if (lua_istable(lua, -1))
	{
		const int count = static_cast<int>(lua_objlen(lua, -1));
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(lua, -1, i);
			lua_pushnil(lua);
			// Upvalue 1 becomes nil, so getMethodBinding reads a null object and checkBound
			// refuses the call.
			lua_setupvalue(lua, -2, 1);
			lua_pop(lua, 1);
		}
	}
	lua_pushlightuserdata(lua, this);
	lua_pushnil(lua);
	lua_rawset(lua, LUA_REGISTRYINDEX);
}

void LuaObject::registerMethod(const char* name, const LuaMethodBinding& binding, lua_CFunction dispatcher)
{
	lua_State* lua = checkedLua("registerMethod");
	LuaState* state = getState();
	LuaStackGuard guard(lua);
	// The table's index is taken before the name and the closure are pushed above it.
	pushSelf(lua);
	const int table = state->getTop();
	state->pushString(name);
	state->pushLightUserData(binding.object);
	state->pushLightUserData(binding.code);
	state->pushLightUserData(binding.adjustment);
	// The upvalue order must match getMethodBinding: object, then code, then adjustment.
	state->pushCClosure(dispatcher, LuaMethodBinding::UPVALUES);
	// The closure stays on top afterwards, so setTable stores name to closure.
	rememberClosure(lua);
	state->setTable(table);
}

void LuaObject::rememberClosure(lua_State* lua)
{
	lua_pushlightuserdata(lua, this);
	lua_rawget(lua, LUA_REGISTRYINDEX);
	// The first closure of this object creates the list and registers it under the object's
	// address.
	if (!lua_istable(lua, -1))
	{
		lua_pop(lua, 1);
		lua_createtable(lua, 0, 0);
		lua_pushlightuserdata(lua, this);
		lua_pushvalue(lua, -2);
		lua_rawset(lua, LUA_REGISTRYINDEX);
	}
	lua_pushvalue(lua, -2);
	// Appends at length plus one, so the destructor can walk indices 1 to n. With two closures
	// kept, the new one goes at 3.
	lua_rawseti(lua, -2, static_cast<int>(lua_objlen(lua, -2)) + 1);
	lua_pop(lua, 1);
}

void LuaObject::getMethodBinding(lua_State* lua, LuaState** state, LuaMethodBinding* binding)
{
	*state = LuaState::find(lua);
	binding->object = lua_touserdata(lua, lua_upvalueindex(1));
	binding->code = lua_touserdata(lua, lua_upvalueindex(2));
	binding->adjustment = lua_touserdata(lua, lua_upvalueindex(3));
}

void LuaObject::checkBound(LuaState* state, const LuaMethodBinding& binding)
{
	if (!state)
		lang::throwError(LuaException(lang::Format("Bound method called in a Lua interpreter without its state")));
	if (!binding.object)
		lang::throwError(LuaException(lang::Format("Bound method called after its object was destroyed")));
}

int LuaObject::raiseEngineError(lua_State* lua, LuaState* state, const std::exception_ptr& error)
{
	const lang::String text = describe(error);
	// Room for the message plus keepError's key and its copy of the value.
	lua_checkstack(lua, 3);
	lua_pushlstring(lua, text.c_str(), text.length());
	if (state)
		state->keepError(lua, error, -1);
	return lua_error(lua);
}

void LuaObject::pushFunction(const char* name, const char* shownName)
{
	pushValue(name);
	lua_State* lua = getState()->getLua();
	// Without a script name, the value stays pushed, and the later call raises Lua's own error.
	if (m_scriptName.length() == 0 || lua_isfunction(lua, -1))
		return;
	lua_pop(lua, 1);
	lang::throwError(LuaException(
		lang::Format("{0} defines no function {1}", m_scriptName, lang::String(shownName ? shownName : name))));
}

void LuaObject::callMethod(const char* name)
{
	LuaState* state = getState();
	checkedLua("callMethod");
	LuaStackGuard guard(state);
	pushFunction(name);
	state->call(0, 0);
}

} // lua
