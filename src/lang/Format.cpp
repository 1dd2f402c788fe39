// Expanding a message pattern with its arguments into a buffer or a string.
#include "lang/Format.h"

#include "lang/FormatException.h"
#include "lang/newArray.h"
#include "lang/throwError.h"

#include <memory>

namespace lang
{

namespace
{

// Stack buffer of the expansion to a string; longer messages take one more pass into a heap block.
const int STRING_BUFFER_SIZE = 512;

// Each message is itself a pattern: {0} receives the failing pattern and {1} the index of the
// character after its '{'.
const char* const MISSING_CLOSE = "Failed to format \"{0}\", '}' not found after {1}";
const char* const MISSING_INDEX = "Failed to format \"{0}\", argument index not found at {1}";
const char* const DIGIT_EXPECTED = "Failed to format \"{0}\", digit expected at {1}";
const char* const INVALID_INDEX = "Failed to format \"{0}\", invalid argument index at {1}";

} // namespace

Format::Format() :
	m_argc(0)
{
}

Format::Format(const String& pattern) :
	m_pattern(pattern),
	m_argc(0)
{
}

Format::Format(const String& pattern, const Formattable& arg0) :
	m_pattern(pattern),
	m_argc(1),
	m_args{arg0}
{
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1) :
	m_pattern(pattern),
	m_argc(2),
	m_args{arg0, arg1}
{
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1,
	const Formattable& arg2) :
	m_pattern(pattern),
	m_argc(3),
	m_args{arg0, arg1, arg2}
{
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1,
	const Formattable& arg2, const Formattable& arg3) :
	m_pattern(pattern),
	m_argc(4),
	m_args{arg0, arg1, arg2, arg3}
{
}

void Format::throwMalformed(const char* problem, int position) const
{
	throwError(FormatException(Format(problem, m_pattern, position)));
}

int Format::expand(char* buf, int size, bool stopWhenFull) const
{
	const char* pattern = m_pattern.c_str();
	const int length = m_pattern.length();
	int count = 0;
	int i = 0;
	while (i < length)
	{
		const char c = pattern[i];
		// A '{' that is the pattern's last character takes the literal branch and is copied.
		if (c == '{' && i + 1 < length)
		{
			const int start = i + 1;
			int close = start;
			// The first '}' closes the placeholder; braces do not nest.
			while (close < length && pattern[close] != '}')
				++close;
			if (close == length)
				throwMalformed(MISSING_CLOSE, start);
			if (close == start)
				throwMalformed(MISSING_INDEX, start);
			if (!isDigit(pattern[start]))
				throwMalformed(DIGIT_EXPECTED, start);
			// The index is one digit, so "{12}" selects argument 1 and '2' is passed on as option
			// text.
			const int index = pattern[start] - '0';
			if (index >= m_argc)
				throwMalformed(INVALID_INDEX, start);

			int options = start + 1;
			if (options < close && pattern[options] == ',')
				++options;
			// Once the buffer is full the argument gets no space but still returns its full
			// length, so count keeps tracking the needed size.
			const int space = count < size ? size - count : 0;
			count += m_args[index].format(space > 0 ? buf + count : nullptr, space, m_pattern, options);
			i = close + 1;
		}
		else
		{
			char literal = c;
			if (c == '\\')
			{
				// An escape makes the next character literal; a trailing one produces nothing.
				if (i + 1 == length)
					break;
				literal = pattern[++i];
			}
			if (count < size)
				buf[count] = literal;
			++count;
			++i;
		}

		if (count >= size && stopWhenFull)
		{
			// With size 4 and text "hello", count reaches 4 after "hell", the last byte becomes
			// the terminator ("hel") and 5 is returned, which tells the caller the text was cut.
			buf[size - 1] = 0;
			return count + 1;
		}
	}

	if (size > 0)
		buf[count < size ? count : size - 1] = 0;
	return count + 1;
}

int Format::format(char* buf, int size) const
{
	// A size of 0 or less returns 1 and never touches buf.
	if (size <= 0)
		return 1;
	return expand(buf, size, true);
}

String Format::format() const
{
	// The first pass counts the whole text even when it is cut, so a second pass always fits.
	char stackBuf[STRING_BUFFER_SIZE];
	const int needed = expand(stackBuf, STRING_BUFFER_SIZE, false);
	// A 600-byte message counts 600 on the first pass, so the heap block of 600 holds 599
	// characters and the terminator.
	if (needed <= STRING_BUFFER_SIZE)
		return String(stackBuf);

	std::unique_ptr<char[]> block(newArray<char>(needed));
	expand(block.get(), needed, false);
	return String(block.get());
}

} // lang
