// Writing one message argument as text, numbers under the placeholder's options.
#include "lang/Formattable.h"

#include "lang/newArray.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lang
{

namespace
{

// Most numbers print within this much stack space; longer texts are printed again into a heap block.
const int NUMBER_SCRATCH_SIZE = 32;
// Room for "%0<width>.<decimals>f" with two full-size ints.
const int NUMBER_FORMAT_SIZE = 32;

// Copies len bytes of text into the space; terminates after it, or on the space's last byte when cut.
int copyText(char* dest, int space, const char* text, int len)
{
	const int count = len < space ? len : space;
	if (count > 0)
		memcpy(dest, text, count);
	if (len < space)
		dest[len] = 0;
	else if (space > 0)
		dest[space - 1] = 0;
	return len;
}

// Truncation toward zero with the 32-bit range saturated (NaN gives 0), as the hardware conversion does.
int toInt32(double value)
{
	if (std::isnan(value))
		return 0;
	if (value >= static_cast<double>(INT_MAX))
		return INT_MAX;
	if (value <= static_cast<double>(INT_MIN))
		return INT_MIN;
	return static_cast<int>(value);
}

// The printf conversion chosen by the options; returns whether the value prints as an integer.
bool numberFormat(const String& pattern, int optionsIndex, char* format)
{
	bool afterPoint = false;
	bool fixed = false;
	int width = 0;
	int decimals = 0;
	const int end = pattern.length();
	for (int i = optionsIndex; i < end; ++i)
	{
		const char c = pattern.charAt(i);
		if (c == '}')
			break;
		if (c == 'X' || c == 'x' || c == 'i' || c == 'd')
		{
			snprintf(format, NUMBER_FORMAT_SIZE, "%%%c", c);
			return true;
		}
		if (c == '.')
		{
			afterPoint = true;
		}
		else if (c == '#' || c == '0')
		{
			if (afterPoint)
			{
				++decimals;
			}
			else
			{
				fixed = true;
				if (c == '0')
					++width;
			}
		}
	}

	if (!fixed && decimals == 0)
		snprintf(format, NUMBER_FORMAT_SIZE, "%%g");
	else if (width == 0)
		snprintf(format, NUMBER_FORMAT_SIZE, "%%.%if", decimals);
	else
		snprintf(format, NUMBER_FORMAT_SIZE, "%%0%i.%if", width, decimals);
	return false;
}

int printNumber(char* dest, int size, const char* format, bool asInteger, double value)
{
	if (!asInteger)
		return snprintf(dest, size, format, value);
	const int integer = toInt32(value);
	// Hexadecimal digits show the 32-bit pattern of negative values.
	if (format[1] == 'x' || format[1] == 'X')
		return snprintf(dest, size, format, static_cast<unsigned>(integer));
	return snprintf(dest, size, format, integer);
}

} // namespace

int Formattable::format(char* dest, int space, const String& pattern, int optionsIndex) const
{
	if (m_type == TYPE_STRING)
		return copyText(dest, space, m_text.c_str(), m_text.length());
	if (m_type != TYPE_NUMBER)
		return 0;

	char format[NUMBER_FORMAT_SIZE];
	const bool asInteger = numberFormat(pattern, optionsIndex, format);

	char scratch[NUMBER_SCRATCH_SIZE];
	const int len = printNumber(scratch, NUMBER_SCRATCH_SIZE, format, asInteger, m_number);
	if (len < NUMBER_SCRATCH_SIZE)
		return copyText(dest, space, scratch, len);

	// Wide fields and huge fixed-point values: print the whole text into a block of its size.
	std::unique_ptr<char[]> block(newArray<char>(len + 1));
	printNumber(block.get(), len + 1, format, asInteger, m_number);
	return copyText(dest, space, block.get(), len);
}

} // lang
