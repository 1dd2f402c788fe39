// Fuzz target: 7z archives listed and every entry unpacked through the archive facade.
// fuzz-libs: io lang
#include "support/ArchiveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::readArchive(data, size, false);
	return 0;
}
