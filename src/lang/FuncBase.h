// The abstract delegate: something that can be called and copied without knowing what it binds.
#pragma once

namespace lang
{

/**
 * A callable object that can clone itself. Thread bodies and callbacks are held
 * through this base so their owners need not know the bound object or member.
 */
class FuncBase
{
public:
	FuncBase() = default;
	FuncBase(const FuncBase&) = default;
	FuncBase& operator=(const FuncBase&) = default;

	/** Calls the bound function. */
	virtual void operator()() = 0;

	/** Returns a new heap copy of this delegate; the caller deletes it. */
	virtual FuncBase* clone() const = 0;

	// Declared after the call and the clone so the table of virtual operations lists them first.
	virtual ~FuncBase() = default;
};

} // lang
