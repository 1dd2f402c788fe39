// Shared body of the sound fuzz targets: open the bytes as one file kind and read its PCM data.
#pragma once

#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <cstdint>

namespace fuzz
{

/** Reads per input at most; a sound that decodes longer is cut off here, not by the reader. */
const int MAX_HARNESS_READS = 2048;
const int HARNESS_READ_BYTES = 4096;

/** Reads the data from the start in blocks, as a sound buffer fill does, then once more from the middle. */
inline void readSound(const uint8_t* data, size_t size, int fileFormat)
{
	io::ByteArrayInputStream in(data, static_cast<int>(size));
	try
	{
		audio::AudioReader reader(&in, fileFormat);
		static char block[HARNESS_READ_BYTES];
		int offset = 0;
		for (int i = 0; i < MAX_HARNESS_READS; ++i)
		{
			const int got = reader.read(block, offset, HARNESS_READ_BYTES);
			if (got <= 0)
				break;
			offset += got;
		}
		reader.read(block, offset / 2, HARNESS_READ_BYTES);
	}
	catch (const lang::Throwable&)
	{
	}
}

} // fuzz
