// Delegate binding an object, one of its member functions and two stored arguments.
#pragma once

#include "lang/FuncBase.h"

namespace lang
{

/**
 * Calls (obj->*func)(a1, a2) when invoked, with fresh copies of both stored
 * arguments each time (destroyed after the call), so the stored values never
 * change. The object is not owned.
 */
template <class R, class F, class O, class A1, class A2>
class Func3 : public FuncBase
{
public:
	Func3(F func, O obj, const A1& a1, const A2& a2) : m_func(func), m_obj(obj), m_a1(a1), m_a2(a2) {}

	void operator()() override
	{
		A1 a1(m_a1);
		A2 a2(m_a2);
		(m_obj->*m_func)(a1, a2);
	}

	FuncBase* clone() const override { return new Func3(*this); }

private:
	F m_func;
	O m_obj;
	A1 m_a1;
	A2 m_a2;
};

} // lang
