// Rethrowing an error with the file or step it concerns named in front of its own words.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "lang/throwError.h"

namespace lang
{

/** The message context, ": " and the whole message of cause. */
Format contextMessage(const String& context, const Throwable& cause);

/**
 * Called inside a catch handler: rethrows the exception being handled as a
 * lang::Exception with contextMessage, so the place that knows which file or
 * resource failed names it around the original words.
 * OutOfMemoryException, and anything that is no lang::Exception, passes on
 * unchanged.
 */
[[noreturn]] void rethrowWithContext(const String& context);

/**
 * rethrowWithContext keeping the class of the exception when it is one of
 * E and Rest (the first that matches: list derived classes before their
 * bases), for callers that catch by those classes.
 */
template <class E, class... Rest>
[[noreturn]] void rethrowWithContextAs(const String& context)
{
	try
	{
		throw;
	}
	catch (const E& e)
	{
		throwError(E(contextMessage(context, e)));
	}
	catch (...)
	{
		if constexpr (sizeof...(Rest) > 0)
			rethrowWithContextAs<Rest...>(context);
		else
			rethrowWithContext(context);
	}
}

} // lang
