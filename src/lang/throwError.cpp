// The out-of-memory throw.
#include "lang/throwError.h"

#include "lang/OutOfMemoryException.h"

namespace lang
{

void throwOutOfMemory()
{
	// Default construction expands nothing, so this allocates nothing of its own.
	throwError(OutOfMemoryException());
}

} // lang
