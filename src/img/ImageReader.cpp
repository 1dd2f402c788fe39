// Reads BMP, TGA, PNG, NTX and PVR image files into surfaces of a requested pixel format, one level per call.
#include "img/ImageReader.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"
#include "lang/throwError.h"

#include <algorithm>
#include <cstring>

namespace img
{

namespace
{
// Rows of palette indices expanded per read on the NTX palette path.
const int NTX_ROWS_PER_READ = 16;
// The direct NTX path reads at most this many bytes per call.
const int64_t DIRECT_READ_CHUNK = 1 << 20;
// In a TGA run-length header the high bit marks a repeated value and the low seven bits hold the
// count minus one. For example, 0x83 is one value repeated 4 times.
const int RLE_PACKET_FLAG = 0x80;
const int RLE_COUNT_MASK = 0x7F;
// Pixels of up to 255 bits: the widest a TGA header can name.
const int RLE_MAX_PIXEL_BYTES = 32;
} // namespace

ImageReader::ImageReader(io::InputStream* in, int fileFormat) :
	m_in(in),
	m_width(0),
	m_height(0),
	m_bitsPerPixel(0),
	m_rowSize(0),
	m_mipLevels(1),
	m_surfaces(0),
	m_level(0),
	m_fileFormat(fileFormat),
	m_bottomUp(false),
	m_rle(false)
{
	// Palette entries a file does not fill read as zero.
	std::memset(m_palette, 0, sizeof(m_palette));
	switch (fileFormat)
	{
	case io::FILEFORMAT_BMP:
		readBMP();
		break;
	case io::FILEFORMAT_TGA:
		readTGA();
		break;
	case io::FILEFORMAT_PNG:
		readPNG();
		break;
	case io::FILEFORMAT_NTX:
		readNTX();
		break;
	case io::FILEFORMAT_PVR:
		readPVR();
		break;
	// An unknown format throws, so the constructor never finishes.
	default:
		throwIO("Unsupported image file format while reading {0}");
	}
}

ImageReader::~ImageReader()
{
}

// The stream's own description fills {0} of every message, and a second argument fills {1}.
void ImageReader::throwIO(const char* pattern) const
{
	lang::throwError(io::IOException(lang::Format(pattern, m_in->toString())));
}

void ImageReader::throwIO(const char* pattern, double arg) const
{
	lang::throwError(io::IOException(lang::Format(pattern, m_in->toString(), arg)));
}

void ImageReader::checkSize(int width, int height) const
{
	if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE)
		lang::throwError(io::IOException(
			lang::Format("Invalid image size ({1} x {2}) in {0}", m_in->toString(), width, height)));
}

void ImageReader::checkPixelBytes(int64_t bytes) const
{
	// A negative count is taken as an unknown length and skips the check.
	const int left = m_in->available();
	if (left >= 0 && bytes > left)
		lang::throwError(io::IOException(lang::Format("Image {0} has {1} bytes left, too few for {2} x {3} pixels",
			m_in->toString(), left, m_width, m_height)));
}

void ImageReader::readFully(io::InputStream* in, void* buffer, int bytes)
{
	// Makes a single read call. A short read throws rather than retrying.
	if (in->read(buffer, bytes) != bytes)
		lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", bytes, in->toString())));
}

void ImageReader::readPalette(io::InputStream* in, int entryBytes, int count, uint8_t* palette)
{
	if (entryBytes < 1 || entryBytes > MAX_PALETTE_ENTRY_BYTES)
		lang::throwError(io::IOException(lang::Format("Invalid color map entry size in {0}", in->toString())));
	for (int i = 0; i < count; ++i)
	{
		// Zeroed so that short entries leave the unread bytes at 0. A 3-byte entry gets a zero
		// fourth byte, and a 1-byte entry lands only in the third output byte.
		uint8_t b[MAX_PALETTE_ENTRY_BYTES] = {0, 0, 0, 0};
		readFully(in, b, entryBytes);
		uint8_t* entry = palette + MAX_PALETTE_ENTRY_BYTES * i;
		entry[0] = b[2];
		entry[1] = b[1];
		entry[2] = b[0];
		entry[3] = b[3];
	}
}

void ImageReader::readSurface(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	uint8_t* out = static_cast<uint8_t*>(dst);
	// PNG and PVR are delivered from levels held in memory, while every other format streams rows
	// from the input.
	switch (m_fileFormat)
	{
	case io::FILEFORMAT_PNG:
	case io::FILEFORMAT_PVR:
		readStored(out, pitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
		break;
	default:
		readStreamed(out, pitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
		break;
	}
}

void ImageReader::readStreamed(uint8_t* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	if (m_fileFormat == io::FILEFORMAT_NTX)
	{
		const int pixelBytes = m_bitsPerPixel / 8;
		// The first fast path copies NTX bytes straight into tightly packed rows of the same
		// format. The second turns P8 indices into palette entries when the destination asks for
		// the palette's format.
		if (dstFormat == m_format && dstPaletteFormat == gr::SurfaceFormat::UNKNOWN && pitch == width * pixelBytes)
		{
			readNTXDirect(dst, width, height);
			return;
		}
		if (dstFormat == m_paletteFormat && m_format == gr::SurfaceFormat::P8 &&
			pitch == width * (m_paletteFormat.bitsPerPixel() / 8))
		{
			expandNTXPalette(dst, pitch, width, height);
			return;
		}
	}

	// Twice the stored row: room for what a run-length packet may spill.
	lang::TempBuffer buffer(2 * m_rowSize);
	uint8_t* row = reinterpret_cast<uint8_t*>(buffer.data());
	// The bytes that hold pixels, without row padding. A width of 5 at 4 bits gives (20 + 7) / 8 =
	// 3 bytes.
	const int copyBytes = int((int64_t(m_width) * m_bitsPerPixel + 7) / 8);
	for (int r = 0; r < m_height; ++r)
	{
		if (m_rle)
			readRLERow(row);
		else
			readFully(m_in, row, m_rowSize);
		// Bottom-up files store the last image row first, so row r goes to line m_height - 1 - r.
		const int y = m_bottomUp ? m_height - 1 - r : r;
		uint8_t* out = dst + int64_t(pitch) * y;
		if (dstFormat == m_format)
			std::memcpy(out, row, size_t(copyBytes));
		else
			dstFormat.copyPixels(out, dstPaletteFormat, dstPalette, m_format, row, m_paletteFormat, m_palette,
				m_width);
	}
}

void ImageReader::readNTXDirect(uint8_t* dst, int width, int height)
{
	// Reads in chunks of at most 1 MiB. A 2048 x 2048 image at 4 bytes per pixel takes 16 reads.
	int64_t left = int64_t(width) * height * (m_bitsPerPixel / 8);
	while (left > 0)
	{
		const int bytes = int(std::min(left, DIRECT_READ_CHUNK));
		readFully(m_in, dst, bytes);
		dst += bytes;
		left -= bytes;
	}
}

void ImageReader::expandNTXPalette(uint8_t* dst, int pitch, int width, int height)
{
	if (width <= 0 || height <= 0)
		return;
	const int entryBytes = m_paletteFormat.bitsPerPixel() / 8;
	lang::TempBuffer buffer(width * NTX_ROWS_PER_READ);
	const uint8_t* indices = reinterpret_cast<const uint8_t*>(buffer.data());
	for (int y = 0; y < height; y += NTX_ROWS_PER_READ)
	{
		// Reads up to 16 rows of indices at a time, so a height of 40 goes in runs of 16, 16 and
		// 8. Each index selects one palette entry.
		const int rows = std::min(NTX_ROWS_PER_READ, height - y);
		readFully(m_in, buffer.data(), width * rows);
		uint8_t* out = dst;
		for (int i = 0; i < width * rows; ++i, out += entryBytes)
			std::memcpy(out, m_palette + indices[i] * entryBytes, size_t(entryBytes));
		dst += int64_t(pitch) * rows;
	}
}

void ImageReader::readRLERow(uint8_t* row)
{
	const int pixelBytes = m_bitsPerPixel / 8;
	uint8_t packet[RLE_MAX_PIXELS * RLE_MAX_PIXEL_BYTES];
	int written = 0;
	while (written < m_width)
	{
		uint8_t header;
		readFully(m_in, &header, 1);
		// The low seven bits give 1 to 128 pixels, which is why packet holds RLE_MAX_PIXELS
		// values.
		const int count = (header & RLE_COUNT_MASK) + 1;
		// fits caps the packet at the row's end, so written never passes m_width and the next row
		// starts with a fresh header.
		const int fits = std::min(count, m_width - written);
		uint8_t* out = row + written * pixelBytes;
		if (header & RLE_PACKET_FLAG)
		{
			// One value repeated; the part of the run beyond the row end is dropped.
			readFully(m_in, packet, pixelBytes);
			for (int i = 0; i < fits; ++i)
				std::memcpy(out + i * pixelBytes, packet, size_t(pixelBytes));
		}
		else
		{
			// Raw values; those beyond the row end are read and discarded.
			readFully(m_in, packet, count * pixelBytes);
			std::memcpy(out, packet, size_t(fits * pixelBytes));
		}
		written += fits;
	}
}

void ImageReader::readStored(uint8_t* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	// Once every stored level has been delivered, a further call throws.
	if (m_level >= m_levels.size())
		throwIO("No more surfaces to read from {0}");
	const Level& level = m_levels[m_level];

	// PVRTC data, and ETC1 requested as ETC1, is copied as the whole level's bytes with no
	// conversion.
	if (m_format.isPVRTC() ||
		(m_format == gr::SurfaceFormat::ETC1_RGB_4BPP && dstFormat == gr::SurfaceFormat::ETC1_RGB_4BPP))
	{
		std::memcpy(dst, level.data.m_a, size_t(level.data.size()));
	}
	else
	{
		// Never more than the level holds, whatever the caller asks for.
		const int w = std::min(width, level.width);
		const int h = std::min(height, level.height);
		// The pitch follows the format, not the header's bit count, so a bad header cannot push reads past the level.
		const int srcPitch = int(int64_t(level.width) * m_format.bitsPerPixel() / 8);
		dstFormat.decompressDXT(dst, pitch, dstPaletteFormat, dstPalette, m_format, level.data.m_a, srcPitch,
			m_paletteFormat, m_palette, w, h);
	}

	// Advancing the level updates m_width and m_height, so getWidth and getHeight describe the
	// next call's surface.
	++m_level;
	if (m_level < m_levels.size())
	{
		m_width = m_levels[m_level].width;
		m_height = m_levels[m_level].height;
	}
}

} // img
