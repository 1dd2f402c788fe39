// Converter for ASCII, UTF-8, UTF-16 and UTF-32 in either byte order.
#pragma once

#include "lang/Converter.h"

namespace lang
{

class UTFConverter : public Converter
{
public:
	// Encoding codes accepted by the constructor. The native-order codes are stored as the
	// matching explicit-order code, so a converter only ever holds one of the others.
	enum Encoding
	{
		ENCODING_ASCII = 1,
		ENCODING_UTF8 = 2,
		ENCODING_UTF16 = 3,
		ENCODING_UTF16_BE = 4,
		ENCODING_UTF16_LE = 5,
		ENCODING_UTF32 = 6,
		ENCODING_UTF32_BE = 7,
		ENCODING_UTF32_LE = 8,
	};

	// Any code outside the table is kept as given; such a converter fails every call.
	explicit UTFConverter(int encoding);

	bool decode(const void* src, const void* srcEnd, int* bytes, int* code) const override;
	bool encode(void* dst, void* dstEnd, int* bytes, int code) const override;

	int encoding() const { return m_encoding; }

private:
	int m_encoding;
};

} // lang
