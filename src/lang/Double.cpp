// Decimal number scanning with error codes for malformed numbers and infinity on overflow.
#include "lang/Double.h"

#include "lang/Format.h"
#include "lang/FormatException.h"
#include "lang/isAsciiSpace.h"
#include "lang/throwError.h"

#include <cfloat>
#include <cmath>

namespace lang
{

namespace
{

// Powers 10^-1 .. 10^-18 taken exactly from literals; deeper fraction digits scale by 0.1 each.
const int FRACTION_TABLE_SIZE = 18;
// Fraction digit k (counting from 0 after the point) adds digit × FRACTION_FACTORS[k], so ".25"
// gives 2 × 0.1 + 5 × 0.01.
const double FRACTION_FACTORS[FRACTION_TABLE_SIZE] = {
	1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
	1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18,
};

bool isExponentLetter(char c)
{
	return c == 'D' || c == 'd' || c == 'E' || c == 'e';
}

double signedInfinity(bool negative)
{
	return negative ? -HUGE_VAL : HUGE_VAL;
}

// Tracks the scan position and publishes it as the end pointer when the scan stops.
class Scanner
{
public:
	Scanner(const char* text, const char** end) :
		m_text(text), m_end(end), m_p(text)
	{
	}

	char peek() const { return *m_p; }
	void next() { ++m_p; }

	// A number that runs to the terminator leaves the end on its last character.
	double stop(double result) const
	{
		if (m_end)
			*m_end = (*m_p == 0 && m_p > m_text) ? m_p - 1 : m_p;
		return result;
	}

private:
	const char* m_text;
	const char** m_end;
	const char* m_p;
};

} // namespace

double Double::tryParse(const char* s, const char** end, int* error)
{
	int ignoredError;
	// Pointing a missing error pointer at a local lets every later step assign *error without a
	// null check.
	if (!error)
		error = &ignoredError;
	*error = 0;

	Scanner scan(s, end);
	while (isAsciiSpace(scan.peek()))
		scan.next();
	// Blank or all-space text returns 0 with error code 0.
	if (scan.peek() == 0)
		return scan.stop(0.0);

	bool negative = false;
	if (scan.peek() == '+' || scan.peek() == '-')
	{
		negative = scan.peek() == '-';
		scan.next();
		if (scan.peek() == 0)
			return scan.stop(0.0);
	}

	double value = 0.0;
	bool haveDigits = false;
	while (isDigit(scan.peek()))
	{
		// The check runs before the multiply, so once the digits reach DBL_MAX the scan returns
		// signed infinity with error 0, and the end rests on the first digit not taken.
		if (value * 10.0 >= DBL_MAX)
			return scan.stop(signedInfinity(negative));
		value = value * 10.0 + (scan.peek() - '0');
		haveDigits = true;
		scan.next();
	}

	bool havePoint = false;
	if (scan.peek() == '.')
	{
		havePoint = true;
		scan.next();
		// "5." at the end of the text returns 5 with the end on the point; a lone "." returns 0
		// with no error.
		if (scan.peek() == 0)
			return scan.stop(negative ? -value : value);
		if (isDigit(scan.peek()))
		{
			double factor = 1.0;
			for (int k = 0; isDigit(scan.peek()); ++k)
			{
				factor = k < FRACTION_TABLE_SIZE ? FRACTION_FACTORS[k] : factor * 0.1;
				value += (scan.peek() - '0') * factor;
				scan.next();
			}
		}
		else if (!haveDigits)
		{
			*error = ERROR_POINT_WITHOUT_DIGITS;
			// Reached only when the point has no digits on either side, as in ".x"; "5.x" instead
			// gives 5 with the end on 'x'.
			return scan.stop(0.0);
		}
	}

	double exponent = 0.0;
	if (isExponentLetter(scan.peek()))
	{
		scan.next();
		if (scan.peek() == 0)
			return scan.stop(0.0);
		bool negativeExponent = false;
		if (scan.peek() == '+' || scan.peek() == '-')
		{
			negativeExponent = scan.peek() == '-';
			scan.next();
			if (scan.peek() == 0)
				return scan.stop(0.0);
		}
		if (!isDigit(scan.peek()))
		{
			*error = ERROR_EXPONENT_WITHOUT_DIGITS;
			return scan.stop(0.0);
		}
		while (isDigit(scan.peek()))
		{
			exponent = exponent * 10.0 + (scan.peek() - '0');
			scan.next();
		}
		if (negativeExponent)
			exponent = -exponent;
	}

	// Text with no mantissa, such as "abc", returns 0 with no error and the end on its first
	// character.
	if (!haveDigits && !havePoint)
		return scan.stop(0.0);

	double scale = std::pow(10.0, exponent);
	// An exponent large enough that the power itself reaches DBL_MAX returns signed infinity
	// before the multiply.
	if (std::fabs(scale) >= DBL_MAX)
		return scan.stop(signedInfinity(negative));
	double result = value * scale;
	// "20e307" gives value 20 and scale 1e307, so the product 2e308 overflows and returns
	// infinity.
	if (std::fabs(result) >= DBL_MAX)
		return scan.stop(signedInfinity(negative));
	return scan.stop(negative ? -result : result);
}

double Double::parse(const char* s, const char** end, int* error)
{
	// When the caller passes an error pointer, parse never throws and behaves exactly as tryParse.
	if (error)
		return tryParse(s, end, error);
	int code = 0;
	double value = tryParse(s, end, &code);
	if (code != 0)
		throwError(FormatException(Format("Double::parse({0}) failed", Formattable(s))));
	return value;
}

} // lang
