// A message pattern with numbered placeholders and up to ten arguments.
#pragma once

#include "lang/Formattable.h"
#include "lang/String.h"

namespace lang
{

/**
 * A message such as "Failed to open {0} for writing" with its arguments.
 *
 * Pattern grammar: a backslash makes the next character literal; an unescaped
 * '{' that is not the last character opens a placeholder of one argument
 * digit, an optional comma, number options and the first '}'. Everything else
 * is copied. A malformed placeholder raises FormatException when the
 * expansion reaches it.
 */
class Format
{
public:
	/** Number of argument slots. */
	static const int MAX_ARGS = 10;

	Format();
	Format(const String& pattern);
	Format(const String& pattern, const Formattable& arg0);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1,
		const Formattable& arg2);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1,
		const Formattable& arg2, const Formattable& arg3);

	/**
	 * Expands the message into buf of size bytes, always terminated when size
	 * is above 0. Returns the length needed plus 1: a result not above size
	 * means the whole text fitted; a larger one means it was cut.
	 */
	int format(char* buf, int size) const;

	/** The whole expanded message. */
	String format() const;

private:
	String m_pattern;
	int m_argc;
	Formattable m_args[MAX_ARGS];

	/**
	 * The expansion loop. With stopWhenFull it stops at the first character
	 * or argument that reaches size; otherwise it keeps counting to the end of
	 * the pattern so the result is always the full length plus 1.
	 */
	int expand(char* buf, int size, bool stopWhenFull) const;

	[[noreturn]] void throwMalformed(const char* problem, int position) const;
};

/** True for the ASCII digits only: not for other bytes, values above 127 or negative values. */
inline bool isDigit(int c)
{
	return c >= '0' && c <= '9';
}

} // lang
