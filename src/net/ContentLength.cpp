// Finding and checking the announced body length in a reply header.
#include "net/ContentLength.h"

#include "lang/Format.h"

#include <climits>
#include <cstring>

namespace net
{

namespace
{

const char FIELD[] = "Content-Length: ";
const int FIELD_LENGTH = sizeof(FIELD) - 1;
const int NO_LENGTH = -1;

bool isBlank(char c)
{
	return c == ' ' || c == '\t';
}

} // namespace

// The first match wins, even inside the status line. The loop bound means the whole field name
// must fit inside size.
int parseContentLength(const char* header, int size)
{
	int at = -1;
	for (int i = 0; i + FIELD_LENGTH <= size; ++i)
	{
		if (header[i] == FIELD[0] && memcmp(header + i, FIELD, FIELD_LENGTH) == 0)
		{
			at = i + FIELD_LENGTH;
			break;
		}
	}
	if (at < 0)
		return NO_LENGTH;

	while (at < size && isBlank(header[at]))
		++at;
	const int digits = at;
	long long value = 0;
	// The value is kept in a long long and checked after each digit, so "2147483648" returns -1
	// before it can wrap.
	while (at < size && lang::isDigit(header[at]))
	{
		value = value * 10 + (header[at] - '0');
		if (value > INT_MAX)
			return NO_LENGTH;
		++at;
	}
	if (at == digits)
		return NO_LENGTH;
	while (at < size && isBlank(header[at]))
		++at;
	// The digits must end the line or the header: "12abc" and "12 3" both read as -1.
	if (at < size && header[at] != '\r' && header[at] != '\n')
		return NO_LENGTH;
	return static_cast<int>(value);
}

} // net
