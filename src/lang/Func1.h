// Delegate binding an object and one of its member functions taking no arguments.
#pragma once

#include "lang/FuncBase.h"

namespace lang
{

/**
 * Calls (obj->*func)() when invoked. R is the member's result type (discarded),
 * F the member-function pointer type and O the object pointer type. The object
 * is not owned.
 */
template <class R, class F, class O>
class Func1 : public FuncBase
{
public:
	Func1(F func, O obj) : m_func(func), m_obj(obj) {}

	void operator()() override { (m_obj->*m_func)(); }

	FuncBase* clone() const override { return new Func1(*this); }

private:
	F m_func;
	O m_obj;
};

} // lang
