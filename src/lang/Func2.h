// Delegate binding an object, one of its member functions and one stored argument.
#pragma once

#include "lang/FuncBase.h"

namespace lang
{

/**
 * Calls (obj->*func)(a1) when invoked, with a fresh copy of the stored argument
 * each time, so whatever the member does to its parameter never reaches the
 * stored value. The object is not owned.
 */
template <class R, class F, class O, class A1>
class Func2 : public FuncBase
{
public:
	Func2(F func, O obj, const A1& a1) : m_func(func), m_obj(obj), m_a1(a1) {}

	void operator()() override
	{
		A1 a1(m_a1);
		(m_obj->*m_func)(a1);
	}

	FuncBase* clone() const override { return new Func2(*this); }

private:
	F m_func;
	O m_obj;
	A1 m_a1;
};

} // lang
