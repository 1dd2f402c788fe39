// Builders of image files for the reader tests: little-endian byte writing, PNG writing and Huffman coding.
#pragma once

#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "support/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imgtest
{

typedef std::vector<uint8_t> Bytes;

inline void put8(Bytes& b, uint32_t v)
{
	b.push_back(uint8_t(v));
}

inline void put16(Bytes& b, uint32_t v)
{
	b.push_back(uint8_t(v));
	b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
	put16(b, v & 0xFFFF);
	put16(b, v >> 16);
}

inline void append(Bytes& b, const Bytes& more)
{
	b.insert(b.end(), more.begin(), more.end());
}

/** A memory stream over a copy of the bytes. */
inline io::ByteArrayInputStream* streamOf(const Bytes& b)
{
	return new io::ByteArrayInputStream(b.data(), int(b.size()));
}

using testsupport::messageOf;

/** The message of the lang::Exception that opening the file in format throws, or "opened". */
inline std::string openFailure(const Bytes& file, int format)
{
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		img::ImageReader reader(in, format);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "opened";
}

/** Reads the next surface into a tightly packed buffer of the given format. */
inline Bytes readAll(img::ImageReader& reader, gr::SurfaceFormat format)
{
	const int w = reader.getWidth();
	const int h = reader.getHeight();
	Bytes out(size_t(format.getByteSize(w, h)), 0xCD);
	reader.readSurface(out.data(), w * format.bitsPerPixel() / 8, w, h, format, nullptr, gr::SurfaceFormat());
	return out;
}

inline uint32_t pixel32(const Bytes& b, int index)
{
	return uint32_t(b[size_t(4 * index)]) | uint32_t(b[size_t(4 * index + 1)]) << 8 |
		uint32_t(b[size_t(4 * index + 2)]) << 16 | uint32_t(b[size_t(4 * index + 3)]) << 24;
}

/** What a PNG file holds; rows are the raw samples (big-endian for 16 bits, packed for small depths). */
struct PngImage
{
	int width = 1;
	int height = 1;
	int bitDepth = 8;
	int colourType = 2;
	bool interlaced = false;
	std::vector<Bytes> rows;
	std::vector<uint8_t> paletteRGB; // 3 bytes per entry
	std::vector<uint8_t> transparency; // palette alphas, or the colour key as 16-bit big-endian samples
};

/** Encodes the image with libpng's writer. */
Bytes writePng(const PngImage& image);

/**
 * Codes the 16-bit units of data with a fixed-length canonical code in the
 * layout the Huffman decoder reads: table, bit count, bits.
 */
Bytes huffmanCode(const std::vector<uint16_t>& units);

} // imgtest
