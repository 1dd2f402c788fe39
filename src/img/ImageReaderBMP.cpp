// The BMP step of opening an image: file and info headers, palette, and the layout of the stored rows.
#include "img/ImageReader.h"
#include "img/LittleEndian.h"
#include "io/InputStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace img
{

namespace
{
// The file's first two bytes, read little-endian.
const uint32_t BMP_ID = 0x4D42; // "BM"
const int FILE_HEADER_BYTES = 14;
// Offset of the field in the file header that gives where the pixel data starts.
const int PIXEL_OFFSET_AT = 10;
const int CORE_HEADER_BYTES = 12;
const int INFO_HEADER_BYTES = 40;
const int MAX_INFO_HEADER_BYTES = 64;
const int CORE_PALETTE_ENTRIES = 256;
const int CORE_ENTRY_BYTES = 3;
const int INFO_ENTRY_BYTES = 4;
const int ROW_ALIGNMENT = 4;
} // namespace

void ImageReader::readBMP()
{
	uint8_t fileHeader[FILE_HEADER_BYTES];
	readFully(m_in, fileHeader, FILE_HEADER_BYTES);
	if (readU16LE(fileHeader) != BMP_ID)
		throwIO("BMP {0} header corrupted, id invalid");
	const uint32_t pixelOffset = readU32LE(fileHeader + PIXEL_OFFSET_AT);

	uint8_t info[MAX_INFO_HEADER_BYTES];
	std::memset(info, 0, sizeof(info));
	// The size field is read first, and the rest of the header only once that size is known to fit
	// info.
	readFully(m_in, info, 4);
	const uint32_t headerSize = readU32LE(info);
	if (headerSize < CORE_HEADER_BYTES || headerSize > MAX_INFO_HEADER_BYTES)
		throwIO("BMP {0} header corrupted, header wrong size");
	readFully(m_in, info + 4, int(headerSize) - 4);

	int width = 0;
	int height = 0;
	int bits = 0;
	int entryBytes = 0;
	int entries = 0;
	// The 12-byte header has 16-bit width and height fields, and only 8 or 24 bits per pixel are
	// accepted.
	if (headerSize == CORE_HEADER_BYTES)
	{
		width = int(readU16LE(info + 4));
		height = int(readU16LE(info + 6));
		bits = int(readU16LE(info + 10));
		if (bits == 8)
		{
			entryBytes = CORE_ENTRY_BYTES;
			entries = CORE_PALETTE_ENTRIES;
		}
		else if (bits != 24)
			throwIO("BMP {0} header corrupted, invalid bits per pixel ({1})", bits);
	}
	else if (headerSize == INFO_HEADER_BYTES || headerSize == MAX_INFO_HEADER_BYTES)
	{
		// Only the low 16 bits of width and height are kept, and checkSize then limits them to 1
		// to 16384.
		width = int(readU32LE(info + 4) & 0xFFFF);
		height = int(readU32LE(info + 8) & 0xFFFF);
		const uint32_t planes = readU16LE(info + 12);
		bits = int(readU16LE(info + 14));
		const uint32_t compression = readU32LE(info + 16);
		const uint32_t coloursUsed = readU32LE(info + 32);
		if (bits == 4 || bits == 8)
			entryBytes = INFO_ENTRY_BYTES;
		else if (bits != 16 && bits != 24 && bits != 32)
			throwIO("BMP {0} header corrupted, invalid bits per pixel ({1})", bits);
		if (planes != 1)
			throwIO("BMP {0} header corrupted, invalid planes ({1})", planes);
		if (compression != 0)
			throwIO("BMP {0} header corrupted, invalid compression ({1})", compression);
		if (entryBytes)
		{
			// A colours-used count of zero means the full palette: 16 entries for 4 bits and 256
			// for 8 bits.
			const uint32_t count = coloursUsed ? coloursUsed : (1u << bits);
			if (count > uint32_t(MAX_PALETTE_ENTRIES))
				throwIO("BMP {0} header corrupted, invalid no of used colors ({1})", count);
			entries = int(count);
		}
	}
	else
		throwIO("BMP {0} header corrupted, invalid compression ({1})", 0);

	if (entries > 0)
	{
		// Cleared first so that entries past count stay zero.
		std::memset(m_palette, 0, sizeof(m_palette));
		readPalette(m_in, entryBytes, entries, m_palette);
	}

	// Bytes read so far. Any gap up to the pixel offset is skipped, and an offset at or below this
	// skips nothing.
	const int64_t consumed = FILE_HEADER_BYTES + int64_t(headerSize) + int64_t(entries) * entryBytes;
	if (int64_t(pixelOffset) > consumed)
		m_in->skip(int(std::min<int64_t>(int64_t(pixelOffset) - consumed, INT_MAX)));

	checkSize(width, height);
	m_width = width;
	m_height = height;
	m_bitsPerPixel = bits;
	m_surfaces = 1;
	m_bottomUp = true;
	// Rows are padded to 4 bytes. For example, width 3 at 24 bits gives 9 bytes, rounded up to 12.
	m_rowSize = ((width * bits + 7) / 8 + ROW_ALIGNMENT - 1) & ~(ROW_ALIGNMENT - 1);
	// Checked against the stream before any caller sizes a surface from this header.
	checkPixelBytes(int64_t(m_rowSize) * height);

	// 4-bit and 8-bit images are indexed, with X8B8G8R8 palettes from readPalette. The other
	// depths map to direct formats.
	switch (bits)
	{
	case 4:
		m_format = gr::SurfaceFormat::P4;
		m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
		break;
	case 8:
		m_format = gr::SurfaceFormat::P8;
		m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
		break;
	case 16:
		m_format = gr::SurfaceFormat::R5G5B5;
		break;
	case 24:
		m_format = gr::SurfaceFormat::R8G8B8;
		break;
	default:
		m_format = gr::SurfaceFormat::X8R8G8B8; // a fourth byte is never alpha
		break;
	}
}

} // img
