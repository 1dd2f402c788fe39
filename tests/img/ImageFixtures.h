// Builders of image files for the reader tests: little-endian byte writing, PNG writing and Huffman coding.
#pragma once

#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FilterInputStream.h"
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

/** A stream over another that does not know how many bytes are left. */
class UnknownLengthStream : public io::FilterInputStream
{
public:
	explicit UnknownLengthStream(io::InputStream* in) : io::FilterInputStream(in) {}
	int available() override { return -1; }
};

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

// A BMP with a 40-byte info header; palette entries and rows are appended by the caller.
inline Bytes bmpHeader(int width, int height, int bits, uint32_t coloursUsed = 0, int paletteEntries = 0,
	uint32_t compression = 0, int planes = 1)
{
	Bytes b;
	put16(b, 0x4D42);
	put32(b, 0);
	put32(b, 0);
	put32(b, uint32_t(14 + 40 + 4 * paletteEntries));
	put32(b, 40);
	put32(b, uint32_t(width));
	put32(b, uint32_t(height));
	put16(b, uint32_t(planes));
	put16(b, uint32_t(bits));
	put32(b, compression);
	put32(b, 0);
	put32(b, 0);
	put32(b, 0);
	put32(b, coloursUsed);
	put32(b, 0);
	return b;
}

/** A TGA header; colour map and pixels are appended by the caller. */
inline Bytes tgaHeader(int imageType, int width, int height, int bits, int descriptor, int mapType = 0, int mapLength = 0,
	int entryBits = 0, int firstEntry = 0, int idLength = 0)
{
	Bytes b;
	put8(b, uint32_t(idLength));
	put8(b, uint32_t(mapType));
	put8(b, uint32_t(imageType));
	put16(b, uint32_t(firstEntry));
	put16(b, uint32_t(mapLength));
	put8(b, uint32_t(entryBits));
	put16(b, 0);
	put16(b, 0);
	put16(b, uint32_t(width));
	put16(b, uint32_t(height));
	put8(b, uint32_t(bits));
	put8(b, uint32_t(descriptor));
	return b;
}

/** An NTX header; palette and body are appended by the caller. */
inline Bytes ntxHeader(int version, int width, int height, int format, int entries, int flags)
{
	Bytes b;
	put16(b, uint32_t(version));
	put16(b, uint32_t(width));
	put16(b, uint32_t(height));
	put16(b, uint32_t(format));
	put16(b, uint32_t(entries));
	put16(b, uint32_t(flags));
	put16(b, 0);
	return b;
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
