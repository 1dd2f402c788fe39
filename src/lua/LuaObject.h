// An engine object with a Lua table of its own, whose registered member functions become Lua functions.
#pragma once

#include "lua/LuaMethodBinding.h"
#include "lua/LuaMethodCall.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaThreadScope.h"

#include <exception>

namespace lua
{

/**
 * The object's table holds [0] (the object's address), "_G" (the globals),
 * "this" (the table itself), one native closure per registered method, and
 * whatever scripts run into it define. A bound method is a closure of a
 * dispatcher with three light-userdata upvalues: the binding's words.
 *
 * Every dispatcher catches what the member throws, hands it to the state to
 * keep while Lua unwinds, and raises a Lua error with the exception's text,
 * so a script's pcall sees an ordinary error and the engine's protected call
 * rethrows the original exception. When the object is destroyed its closures
 * lose their object; calling one later raises a LuaException.
 */
class LuaObject : public LuaTable
{
public:
	explicit LuaObject(LuaState* state);
	~LuaObject() override;

	LuaObject(const LuaObject&) = delete;
	LuaObject& operator=(const LuaObject&) = delete;

	/** Stores a closure of dispatcher over binding under name (replacing an earlier one). */
	void registerMethod(const char* name, const LuaMethodBinding& binding, lua_CFunction dispatcher);

	/** Binds a typed member (string, float and bool parameters; void, float, bool or string result). */
	template <class T, class M>
	void registerMethod(const char* name, T* object, M method)
	{
		using Class = typename LuaMethodCall<M>::Class;
		registerMethod(name, LuaMethodBinding::make(static_cast<Class*>(object), method), &dispatchMethod<M>);
	}

	/** Binds a raw member, which reads its arguments and pushes its results itself. */
	template <class T, class C>
	void registerRawMethod(const char* name, T* object, int (C::*method)(LuaState*))
	{
		registerMethod(name, LuaMethodBinding::make(static_cast<C*>(object), method), &dispatchRawMethod<C>);
	}

	/**
	 * The state (found from the registry, for coroutines too) and the binding
	 * words of the running closure.
	 */
	static void getMethodBinding(lua_State* lua, LuaState** state, LuaMethodBinding* binding);

	/**
	 * Names the script that defines the functions the engine calls in this
	 * table, so that a missing one is reported as "<script> defines no
	 * function <name>". Without a name a missing function raises Lua's own
	 * error for calling that value.
	 */
	void setScriptName(const lang::String& scriptName) { m_scriptName = scriptName; }

	/**
	 * Pushes the function stored under name in this object's table. When the
	 * object names its script and the field holds no function, pushes nothing
	 * and throws the LuaException naming the script and shownName (name when
	 * null).
	 */
	void pushFunction(const char* name, const char* shownName = nullptr);

	/** Calls the Lua function stored under name in this object's table, without results. */
	void callMethod(const char* name);

	/** The same with arguments: lang::String (or C strings), float and bool, pushed in order. */
	template <class... Args>
	void callMethod(const char* name, const Args&... args)
	{
		LuaState* state = getState();
		checkedLua("callMethod");
		LuaStackGuard guard(state);
		pushFunction(name);
		(pushArgument(state, args), ...);
		state->call(static_cast<int>(sizeof...(Args)), 0);
	}

	/** The dispatcher of typed members of type M. */
	template <class M>
	static int dispatchMethod(lua_State* lua)
	{
		return runBound(lua, [](LuaState* state, const LuaMethodBinding& binding) {
			return LuaMethodCall<M>::template invoke<M>(state, binding);
		});
	}

	/** The dispatcher of raw members of class C: the member's result is the number of results. */
	template <class C>
	static int dispatchRawMethod(lua_State* lua)
	{
		return runBound(lua, [](LuaState* state, const LuaMethodBinding& binding) {
			using M = int (C::*)(LuaState*);
			C* object = static_cast<C*>(binding.object);
			const M method = binding.method<M>();
			return (object->*method)(state);
		});
	}

private:
	/**
	 * Runs one bound call. Lua's own errors (thrown as a pointer) pass on
	 * untouched; any other exception becomes a Lua error of this call.
	 */
	template <class Body>
	static int runBound(lua_State* lua, Body body)
	{
		LuaState* state = nullptr;
		std::exception_ptr error;
		try
		{
			LuaMethodBinding binding;
			getMethodBinding(lua, &state, &binding);
			checkBound(state, binding);
			LuaThreadScope scope(state, lua);
			return body(state, binding);
		}
		catch (void*)
		{
			throw;
		}
		catch (...)
		{
			error = std::current_exception();
		}
		return raiseEngineError(lua, state, error);
	}

	/** Throws LuaException when no state owns lua or the object is gone. */
	static void checkBound(LuaState* state, const LuaMethodBinding& binding);

	/** Raises error as a Lua error of the running call, kept by state for the engine; never returns. */
	static int raiseEngineError(lua_State* lua, LuaState* state, const std::exception_ptr& error);

	/** Remembers a closure of this object (on top of the stack) so destruction can detach it. */
	void rememberClosure(lua_State* lua);

	/** The script that defines the functions the engine calls here; empty when not named. */
	lang::String m_scriptName;
};

} // lua
