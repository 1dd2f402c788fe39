// One argument of a message: empty, a number or a string.
#pragma once

#include "lang/String.h"

#include <type_traits>

namespace lang
{

/**
 * A message argument. Numbers of any arithmetic type are kept as double;
 * texts are copied. Formatting a number reads the placeholder's options
 * from the pattern (see format).
 */
class Formattable
{
public:
	enum Type
	{
		TYPE_EMPTY = 0,
		TYPE_NUMBER = 1,
		TYPE_STRING = 2
	};

	Formattable() : m_number(0), m_type(TYPE_EMPTY) {}

	/** Any arithmetic value (sizes, counts, positions, error codes) becomes a number argument. */
	template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
	Formattable(T number) : m_number(static_cast<double>(number)), m_type(TYPE_NUMBER) {}

	/** A text argument; s must not be null. */
	Formattable(const char* s) : m_text(s), m_type(TYPE_STRING) {}
	Formattable(const String& s) : m_text(s), m_type(TYPE_STRING) {}

	/**
	 * Writes the argument's text into dest, at most space bytes, with a
	 * terminator after it when it is shorter than space, otherwise on the last
	 * byte of the space. Returns the full length of the text.
	 * Number arguments take their options from pattern at optionsIndex up to
	 * the next '}': one of X, x, i, d prints the value as a 32-bit integer in
	 * that printf conversion; otherwise '.', '#' and '0' choose fixed-point
	 * decimals and a zero-padded width, and no such option gives "%g".
	 * An empty argument writes nothing and returns 0.
	 */
	int format(char* dest, int space, const String& pattern, int optionsIndex) const;

	Type type() const { return static_cast<Type>(m_type); }

private:
	double m_number;
	String m_text;
	int m_type;
};

} // lang
