// The engine's own decimal number parser for property text, value domains and server replies.
#pragma once

namespace lang
{

class Double
{
public:
	// Error codes reported for malformed numbers.
	static constexpr int ERROR_POINT_WITHOUT_DIGITS = 623;
	static constexpr int ERROR_EXPONENT_WITHOUT_DIGITS = 648;

	// Parses one number from a NUL-terminated text and never throws. The error code is set to 0,
	// or to one of the codes above for a malformed number; text without a number gives 0.
	// The end rests on the first character after the number, or on the number's last character
	// when the number runs to the end of the text. Both out-pointers may be null.
	static double tryParse(const char* s, const char** end = nullptr, int* error = nullptr);

	// As tryParse; without an error pointer a malformed number raises FormatException.
	static double parse(const char* s, const char** end = nullptr, int* error = nullptr);
};

} // lang
