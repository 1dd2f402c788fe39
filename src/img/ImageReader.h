// Reads BMP, TGA, PNG, NTX and PVR image files into surfaces of a requested pixel format, one level per call.
#pragma once

#include "gr/SurfaceFormat.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "lang/Array.h"
#include "lang/Huffman.h"
#include "lang/Object.h"

#include <cstdint>

namespace io
{
class InputStream;
}

namespace img
{

/**
 * Opens an image over a stream and delivers its surfaces. BMP, TGA and NTX rows
 * are streamed from the input while readSurface converts them; PNG and PVR are
 * decoded whole when the reader opens and their levels kept in memory.
 *
 * Every size, count and code taken from a file is checked before use: a damaged
 * file ends in an exception naming the stream, never in a read or write outside
 * the reader's own buffers.
 */
class ImageReader : public lang::Object
{
public:
	/** Widths and heights a file may give: 1 to MAX_SIDE. */
	static const int MAX_SIDE = 16384;
	/** Room for 256 palette entries of up to 4 bytes. */
	static const int PALETTE_BYTES = 1024;
	static const int MAX_PALETTE_ENTRIES = 256;
	static const int MAX_PALETTE_ENTRY_BYTES = 4;
	/** Levels of a 16384-pixel mip chain. */
	static const int MAX_MIP_LEVELS = 15;
	/** Faces of a cube map. */
	static const int MAX_FACES = 6;
	/** Pixels one run-length packet of a TGA file covers at most. */
	static const int RLE_MAX_PIXELS = 128;

	/** Opens the stream (not owned) as the given io::FileFormat code; throws when it cannot be read. */
	ImageReader(io::InputStream* in, int fileFormat);
	~ImageReader() override;

	ImageReader(const ImageReader&) = delete;
	ImageReader& operator=(const ImageReader&) = delete;

	int getMipLevels() const { return m_mipLevels; }
	gr::SurfaceFormat getFormat() const { return m_format; }
	/** Width and height of the level the next readSurface delivers. */
	int getWidth() const { return m_width; }
	int getHeight() const { return m_height; }
	gr::SurfaceFormat getPaletteFormat() const { return m_paletteFormat; }
	const uint8_t* getPalette() const { return m_palette; }

	/**
	 * Writes the next surface into dst, rows pitch bytes apart, in dstFormat (with
	 * dstPalette and dstPaletteFormat when that is P4 or P8).
	 */
	void readSurface(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat, const void* dstPalette,
		gr::SurfaceFormat dstPaletteFormat);

	/** One read of exactly bytes bytes, or io::IOException "Failed to read {0} bytes from {1}". */
	static void readFully(io::InputStream* in, void* buffer, int bytes);

	/**
	 * Reads count entries of entryBytes (1 to 4) bytes stored blue, green, red
	 * (and a fourth byte) into 4-byte X8B8G8R8 entries.
	 */
	static void readPalette(io::InputStream* in, int entryBytes, int count, uint8_t* palette);

private:
	/** One stored level: its bytes and its size in pixels. */
	struct Level
	{
		lang::Array<uint8_t> data;
		int width;
		int height;

		Level() : width(0), height(0) {}
	};

	io::InputStream* m_in;
	int m_width;
	int m_height;
	int m_bitsPerPixel;
	int m_rowSize;
	int m_mipLevels;
	int m_surfaces;
	int m_level;
	uint8_t m_palette[PALETTE_BYTES];
	gr::SurfaceFormat m_format;
	gr::SurfaceFormat m_paletteFormat;
	io::FileFormat m_fileFormat;
	bool m_bottomUp;
	bool m_rle;
	lang::Array<Level> m_levels;
	io::ByteArrayInputStream m_ntxData;
	lang::Huffman m_huffman;

	void readBMP();
	void readTGA();
	void readPNG();
	void readNTX();
	void readPVR();

	void readStreamed(uint8_t* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);
	void readStored(uint8_t* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);
	void readNTXDirect(uint8_t* dst, int width, int height);
	void expandNTXPalette(uint8_t* dst, int pitch, int width, int height);
	void readRLERow(uint8_t* row);
	void decompressNTX(int bodyBytes);

	/** Throws unless both sides lie from 1 to MAX_SIDE. */
	void checkSize(int width, int height) const;
	/**
	 * Throws when the stream knows its length and fewer than bytes are left: a header may claim
	 * 16384 x 16384 pixels in a file of a few bytes, and callers size surfaces from the header.
	 */
	void checkPixelBytes(int64_t bytes) const;
	[[noreturn]] void throwIO(const char* pattern) const;
	[[noreturn]] void throwIO(const char* pattern, double arg) const;
};

} // img
