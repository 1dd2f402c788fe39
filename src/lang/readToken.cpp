// Token reading for the bundle index and value-domain descriptions.
#include "lang/readToken.h"

#include "lang/isAsciiSpace.h"

#include <cstddef>
#include <cstring>

namespace lang
{

int readToken(const char* s, char* buf, int bufSize, const char** end)
{
	while (isAsciiSpace(*s))
		++s;
	const char* tokenEnd = s;
	while (*tokenEnd != 0 && !isAsciiSpace(*tokenEnd))
		++tokenEnd;
	if (end)
		*end = tokenEnd;

	// Compared in the pointer width so that a word longer than an int can hold is still cut safely.
	ptrdiff_t length = tokenEnd - s;
	ptrdiff_t room = ptrdiff_t(bufSize) - 1;
	int copied = int(length < room ? length : room);
	std::memcpy(buf, s, size_t(copied));
	buf[copied] = 0;
	return copied;
}

} // lang
