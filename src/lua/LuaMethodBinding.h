// The three words that name a bound method: the object and the two words of its member-function pointer.
#pragma once

#include <cstring>

namespace lua
{

/**
 * Carried as the three light-userdata upvalues of a bound method's closure.
 * The member-function pointer's two words are copied as they are (code or
 * virtual-table slot, then the adjustment of the object pointer), so the
 * dispatcher that knows the member's type can rebuild it exactly.
 */
struct LuaMethodBinding
{
	void* object;
	void* code;
	void* adjustment;

	/** Number of upvalues of a bound method's closure. */
	static const int UPVALUES = 3;

	/** The binding of member method called on object (already cast to the member's class). */
	template <class C, class M>
	static LuaMethodBinding make(C* object, M method)
	{
		static_assert(sizeof(M) == 2 * sizeof(void*), "member-function pointers are two words");
		void* words[2];
		std::memcpy(words, &method, sizeof(M));
		LuaMethodBinding binding;
		binding.object = const_cast<void*>(static_cast<const void*>(object));
		binding.code = words[0];
		binding.adjustment = words[1];
		return binding;
	}

	/** The member-function pointer of type M that make stored. */
	template <class M>
	M method() const
	{
		static_assert(sizeof(M) == 2 * sizeof(void*), "member-function pointers are two words");
		void* words[2] = {code, adjustment};
		M m;
		std::memcpy(&m, words, sizeof(M));
		return m;
	}
};

} // lua
