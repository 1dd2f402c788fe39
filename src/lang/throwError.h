// Throwing helpers: one out-of-line throw per exception class, and the out-of-memory throw.
#pragma once

namespace lang
{

/**
 * Throws a copy of e with the static type E (the copy does not expand the
 * message again). Kept out of line and cold so throwing sites stay small.
 */
template <class E>
[[noreturn]] __attribute__((noinline, cold)) void throwError(const E& e)
{
	throw E(e);
}

/** Throws OutOfMemoryException with an empty message; called wherever an allocation failed. */
[[noreturn]] void throwOutOfMemory();

} // lang
