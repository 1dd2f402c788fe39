// Fuzz target: Huffman-coded texture data decoded into a caller-sized buffer, as the NTX reader does.
// fuzz-libs: lang io
#include "lang/Huffman.h"
#include "lang/Throwable.h"
#include "support/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The first two bytes size the output as the texture's value count would; the rest is the coded block.
	fuzz::ByteCursor in(data, size);
	const int capacity = in.takeU16();
	std::vector<int16_t> out(static_cast<size_t>(capacity) + 1);
	lang::Huffman decoder;
	try
	{
		decoder.decode(in.rest(), in.restSize(), out.data(), capacity);
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
