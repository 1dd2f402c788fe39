// The out-of-memory throw and the rethrow with context.
#include "lang/throwError.h"

#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"

namespace lang
{

void throwOutOfMemory()
{
	// Default construction expands nothing, so this allocates nothing of its own.
	throwError(OutOfMemoryException());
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
		throwError(Exception(Format("{0}: {1}", context, e.getMessage().format())));
	}
}

} // lang
