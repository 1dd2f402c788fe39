// Splitting a string into the pieces between occurrences of a separator.
#include "lang/Array.h"
#include "lang/String.h"

namespace lang
{

Array<String> String::split(const String& separator) const
{
	Array<String> pieces;
	int begin = 0;
	if (m_size > 0 && separator.m_size > 0)
	{
		for (int at = indexOf(separator, 0); at >= 0; at = indexOf(separator, begin))
		{
			pieces.add(substring(begin, at));
			begin = at + separator.m_size;
		}
	}
	pieces.add(substring(begin, m_size));
	return pieces;
}

} // lang
