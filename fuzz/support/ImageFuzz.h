// Shared body of the image fuzz targets: open the bytes as one file kind and read every level.
#pragma once

#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace fuzz
{

/** The harness's own buffers stay below this; larger levels are opened but not read. */
const int64_t MAX_HARNESS_PIXELS = 4 << 20;
/**
 * BMP, TGA and NTX files stream their rows, so a header must not claim more pixels than the file
 * can hold (a caller sizes its surface from it): at most one run-length packet of 128 per byte.
 */
const int64_t MAX_STREAMED_PIXELS_PER_BYTE = 128;

/**
 * Reads each level the way a texture loader does: into the file's own format, into its palette
 * format, or converted to 32-bit colour; which one follows the input's length, so mutations visit all.
 */
inline void readImage(const uint8_t* data, size_t size, int fileFormat)
{
	lang::Ptr<io::ByteArrayInputStream> in = new io::ByteArrayInputStream(data, static_cast<int>(size));
	try
	{
		img::ImageReader reader(in, fileFormat);
		for (int level = 0; level < reader.getMipLevels(); ++level)
		{
			const int w = reader.getWidth();
			const int h = reader.getHeight();
			const bool streamed = fileFormat == io::FILEFORMAT_BMP || fileFormat == io::FILEFORMAT_TGA ||
				fileFormat == io::FILEFORMAT_NTX;
			if (streamed && int64_t(w) * h > MAX_STREAMED_PIXELS_PER_BYTE * int64_t(size))
				__builtin_trap();
			if (int64_t(w) * h > MAX_HARNESS_PIXELS)
				return;
			gr::SurfaceFormat format(gr::SurfaceFormat::A8R8G8B8);
			if (size % 3 == 1)
				format = reader.getFormat();
			else if (size % 3 == 2 && reader.getPaletteFormat() != gr::SurfaceFormat::UNKNOWN)
				format = reader.getPaletteFormat();
			if (format.bitsPerPixel() <= 0)
				format = gr::SurfaceFormat::A8R8G8B8;
			// PVRTC levels are handed over as stored, so a loader always asks for them in their own format.
			if (reader.getFormat().isPVRTC())
				format = reader.getFormat();
			const int pitch = (w * format.bitsPerPixel() + 7) / 8;
			// Rows of pitch bytes, or whole blocks for compressed formats: the larger, and not a byte more,
			// so that the reader writing past what the caller gave shows.
			const int64_t bytes = std::max<int64_t>(int64_t(pitch) * h, format.getByteSize(w, h));
			// Left uninitialised: clearing megabytes for every input would slow the run down tenfold.
			std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(bytes)]);
			reader.readSurface(out.get(), pitch, w, h, format, nullptr, gr::SurfaceFormat());
		}
	}
	catch (const lang::Throwable&)
	{
	}
}

} // fuzz
