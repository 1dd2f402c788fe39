// The TGA step of opening an image: header, colour map, and the layout and order of the stored rows.
#include "img/ImageReader.h"
#include "img/LittleEndian.h"
#include "io/InputStream.h"

namespace img
{

namespace
{
const int HEADER_BYTES = 18;
const int MAX_COLOUR_MAP_TYPE = 1;
const int MAX_DESCRIPTOR = 63; // higher values set the interleaving bits
const int LAST_RAW_IMAGE_TYPE = 8; // types above are run-length encoded
const int TOP_DOWN_FLAG = 0x20;
const int MAX_COLOUR_MAP_ENTRY_BITS = 32;
} // namespace

void ImageReader::readTGA()
{
	uint8_t h[HEADER_BYTES];
	readFully(m_in, h, HEADER_BYTES);
	const int idLength = h[0];
	const int colourMapType = h[1];
	const int imageType = h[2];
	const int firstEntry = int(readU16LE(h + 3));
	const int mapLength = int(readU16LE(h + 5));
	const int entryBits = h[7];
	const int width = int(readU16LE(h + 12));
	const int height = int(readU16LE(h + 14));
	const int bits = h[16];
	const int descriptor = h[17];

	if (colourMapType > MAX_COLOUR_MAP_TYPE || bits % 8 != 0 || descriptor > MAX_DESCRIPTOR)
		throwIO("Invalid bits per pixel in {0}");
	if (imageType > LAST_RAW_IMAGE_TYPE && bits < 8)
		throwIO("RLE Targa ({0}) not supported with 4-bit images");
	// A depth of 0 would make rows of no bytes: an image of any size from a header alone.
	if (bits == 0)
		throwIO("Invalid bits per pixel in {0}");

	m_in->skip(idLength);

	if (mapLength > 0)
	{
		if (mapLength > MAX_PALETTE_ENTRIES || firstEntry != 0)
			throwIO("Invalid color map length in {0}");
		// 15- and 16-bit entries take two bytes each.
		if (entryBits < 1 || entryBits > MAX_COLOUR_MAP_ENTRY_BITS)
			throwIO("Invalid color map entry size in {0}");
		readPalette(m_in, (entryBits + 7) / 8, mapLength, m_palette);
	}
	else if (colourMapType == 1)
		throwIO("Invalid color map type in {0}");

	checkSize(width, height);
	m_width = width;
	m_height = height;
	m_bitsPerPixel = bits;
	m_surfaces = 1;
	m_rowSize = width * ((bits + 7) / 8);
	m_bottomUp = !(descriptor & TOP_DOWN_FLAG);
	m_rle = imageType > LAST_RAW_IMAGE_TYPE;
	// A coded row is at least one packet per 128 pixels, each a header byte and one pixel value.
	const int pixelBytes = bits / 8;
	const int64_t packetsPerRow = (width + RLE_MAX_PIXELS - 1) / RLE_MAX_PIXELS;
	checkPixelBytes(m_rle ? packetsPerRow * (1 + pixelBytes) * height : int64_t(m_rowSize) * height);

	switch (bits)
	{
	case 8:
		if (mapLength > 0)
		{
			m_format = gr::SurfaceFormat::P8;
			m_paletteFormat = gr::SurfaceFormat::X8B8G8R8;
		}
		else
			m_format = gr::SurfaceFormat::L8; // grey-scale: no colour map to look indices up in
		break;
	case 16:
		m_format = gr::SurfaceFormat::R5G5B5;
		break;
	case 24:
		m_format = gr::SurfaceFormat::R8G8B8;
		break;
	case 32:
		m_format = gr::SurfaceFormat::A8R8G8B8;
		break;
	default:
		break; // other depths leave the format unknown
	}
}

} // img
