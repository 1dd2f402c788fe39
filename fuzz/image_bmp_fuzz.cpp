// Fuzz target: BMP image files opened by the image reader and every level read.
// fuzz-libs: img gr io lang
#include "io/FileFormat.h"
#include "support/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::readImage(data, size, io::FILEFORMAT_BMP);
	return 0;
}
