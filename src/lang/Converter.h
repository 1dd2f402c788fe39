// Abstract text codec: decodes one code point from bytes and encodes one into bytes.
#pragma once

#include "lang/Object.h"

namespace lang
{

class Converter : public Object
{
public:
	~Converter() override;

	// Reads one code point from [src, srcEnd). On success sets *bytes and *code and returns true.
	// On failure returns false with *bytes set to the count the encoding reports for the bad input.
	virtual bool decode(const void* src, const void* srcEnd, int* bytes, int* code) const = 0;

	// Writes one code point into [dst, dstEnd). On success sets *bytes and returns true; returns false
	// with *bytes 0 when the code point cannot be represented or does not fit.
	virtual bool encode(void* dst, void* dstEnd, int* bytes, int code) const = 0;
};

} // lang
