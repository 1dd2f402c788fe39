// The typed dispatch instances: strict argument reads by position, the member call and the pushed result.
#pragma once

#include "lang/String.h"
#include "lua/LuaMethodBinding.h"
#include "lua/LuaState.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lua
{

/** Reads Lua argument i as a parameter of type T; only strings, floats and booleans cross. */
template <class T>
struct LuaArgument;

template <>
struct LuaArgument<lang::String>
{
	/** A Lua string only (a number is refused), cut at its first zero byte. */
	static lang::String read(LuaState* state, int i) { return lang::String(state->toString(i)); }
};

template <>
struct LuaArgument<float>
{
	/** A Lua number only (a numeric string is refused). */
	static float read(LuaState* state, int i) { return state->toNumber(i); }
};

template <>
struct LuaArgument<bool>
{
	/** true or false only (nil is refused). */
	static bool read(LuaState* state, int i) { return state->toBoolean(i); }
};

/** Pushes a member's result and gives the number of Lua results. */
template <class R>
struct LuaResult
{
	template <class Call>
	static int push(LuaState* state, Call&& call)
	{
		pushValue(state, call());
		return 1;
	}

private:
	static void pushValue(LuaState* state, float value) { state->pushNumber(value); }
	static void pushValue(LuaState* state, bool value) { state->pushBoolean(value); }
	/** The whole byte length, zero bytes included. */
	static void pushValue(LuaState* state, const lang::String& value) { state->pushString(value); }
};

template <>
struct LuaResult<void>
{
	template <class Call>
	static int push(LuaState*, Call&& call)
	{
		call();
		return 0;
	}
};

/** One typed dispatch instance per member type M. */
template <class M>
struct LuaMethodCall;

template <class C, class R, class... A>
struct LuaMethodCallOf
{
	using Class = C;

	template <class M>
	static int invoke(LuaState* state, const LuaMethodBinding& binding)
	{
		return invokeWith<M>(state, binding, std::index_sequence_for<A...>());
	}

private:
	template <class M, std::size_t... I>
	static int invokeWith(LuaState* state, const LuaMethodBinding& binding, std::index_sequence<I...>)
	{
		// A braced list converts the arguments strictly left to right: the first failure stops
		// the reads, and the member is called only when all of them succeeded.
		std::tuple<std::decay_t<A>...> args{LuaArgument<std::decay_t<A>>::read(state, static_cast<int>(I) + 1)...};
		(void)args;
		C* object = static_cast<C*>(binding.object);
		const M method = binding.method<M>();
		return LuaResult<R>::push(state, [&]() -> R { return (object->*method)(std::get<I>(args)...); });
	}
};

template <class C, class R, class... A>
struct LuaMethodCall<R (C::*)(A...)> : LuaMethodCallOf<C, R, A...>
{
};

template <class C, class R, class... A>
struct LuaMethodCall<R (C::*)(A...) const> : LuaMethodCallOf<const C, R, A...>
{
};

/** Pushes one argument of a call from the engine into Lua. */
inline void pushArgument(LuaState* state, const lang::String& value)
{
	state->pushString(value);
}

inline void pushArgument(LuaState* state, const char* value)
{
	state->pushString(value);
}

inline void pushArgument(LuaState* state, float value)
{
	state->pushNumber(value);
}

inline void pushArgument(LuaState* state, bool value)
{
	state->pushBoolean(value);
}

} // lua
