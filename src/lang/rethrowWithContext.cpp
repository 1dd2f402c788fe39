// Rethrowing an error with context in front of its message.
#include "lang/rethrowWithContext.h"

#include "lang/Exception.h"
#include "lang/OutOfMemoryException.h"

namespace lang
{

Format contextMessage(const String& context, const Throwable& cause)
{
	return Format("{0}: {1}", context, cause.getMessage().format());
}

void rethrowWithContext(const String& context)
{
	try
	{
		throw;
	}
	catch (const OutOfMemoryException&)
	{
		throw;
	}
	catch (const Exception& e)
	{
		throwError(Exception(contextMessage(context, e)));
	}
}

} // lang
