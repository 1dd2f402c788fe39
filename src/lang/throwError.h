// Throwing helpers: one out-of-line throw per exception class, the out-of-memory throw, and context for a rethrow.
#pragma once

#include "lang/String.h"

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

/**
 * Called inside a catch handler: rethrows the exception being handled as a
 * lang::Exception whose message is context, ": " and the original message,
 * which stays whole. The place that knows which file or resource failed
 * names it this way. OutOfMemoryException, and anything that is no
 * lang::Exception, passes on unchanged.
 */
[[noreturn]] void rethrowWithContext(const String& context);

} // lang
