// Fuzz target: WAVE sounds opened by the audio reader and their PCM data read.
// fuzz-libs: audio io lang
#include "io/FileFormat.h"
#include "support/AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::readSound(data, size, io::FILEFORMAT_WAV);
	return 0;
}
