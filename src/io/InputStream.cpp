// Default skip of the byte input interface: read and discard.
#include "io/InputStream.h"

namespace io
{

namespace
{
/** Scratch bytes the default skip reads at a time; kept on the stack so skipping needs no heap. */
const int SKIP_CHUNK_BYTES = 256;
}

InputStream::~InputStream() {}

int InputStream::skip(int n)
{
	if (n <= 0)
		return 0;

	char scratch[SKIP_CHUNK_BYTES];
	int total = 0;
	while (total < n)
	{
		const int want = n - total < SKIP_CHUNK_BYTES ? n - total : SKIP_CHUNK_BYTES;
		const int got = read(scratch, want);
		// 0 is the end; a negative count (a stream past its end) delivers nothing either
		if (got <= 0)
			break;
		total += got;
	}
	return total;
}

} // io
