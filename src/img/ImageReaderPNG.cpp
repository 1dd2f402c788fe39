// The PNG step of opening an image: libpng decodes the whole image into one stored level.
#include "img/ImageReader.h"
#include "img/PngSession.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace img
{

namespace
{
const int SIGNATURE_BYTES = 8;
const int PALETTE_ENTRY_BYTES = 4;
const uint8_t OPAQUE_WHITE = 255;
// The most bytes one compressed byte of a PNG's deflate stream can unpack to.
const int64_t MAX_DEFLATE_EXPANSION = 1032;

// Row pointers into the level, freed however decoding ends.
struct RowPointers
{
	uint8_t** rows;
	explicit RowPointers(int count) : rows(new (std::nothrow) uint8_t*[size_t(count)]) {}
	~RowPointers() { delete[] rows; }
	RowPointers(const RowPointers&) = delete;
	RowPointers& operator=(const RowPointers&) = delete;
};

gr::SurfaceFormat formatOfColourType(int colourType)
{
	switch (colourType)
	{
	case PngSession::COLOUR_GREY:
		return gr::SurfaceFormat::L8;
	case PngSession::COLOUR_RGB:
		return gr::SurfaceFormat::B8G8R8;
	case PngSession::COLOUR_PALETTE:
		return gr::SurfaceFormat::P8;
	case PngSession::COLOUR_GREY_ALPHA:
		return gr::SurfaceFormat::A8L8;
	case PngSession::COLOUR_RGB_ALPHA:
		return gr::SurfaceFormat::A8B8G8R8;
	default:
		return gr::SurfaceFormat::UNKNOWN;
	}
}
} // namespace

void ImageReader::readPNG()
{
	uint8_t signature[SIGNATURE_BYTES];
	std::memset(signature, 0, sizeof(signature));
	m_in->read(signature, SIGNATURE_BYTES);
	if (!PngSession::isSignature(signature, SIGNATURE_BYTES))
		throwIO("png_check_sig failed while loading \"{0}\". File is not png?");

	PngSession png(m_in, SIGNATURE_BYTES);
	if (!png.hasReadStruct())
		throwIO("png_create_read_struct failed while loading \"{0}\"");
	if (!png.hasInfoStruct())
		throwIO("png_create_info_struct failed while loading \"{0}\"");

	PngSession::Header header;
	if (!png.readHeader(header))
		png.throwFailure(m_in);
	checkSize(int(std::min<uint32_t>(header.width, MAX_SIDE + 1)), int(std::min<uint32_t>(header.height, MAX_SIDE + 1)));

	const gr::SurfaceFormat format = formatOfColourType(header.colourType);
	if (format == gr::SurfaceFormat::UNKNOWN)
		throwIO("Unsupported PNG colour type {1} in {0}", header.colourType);

	if (format == gr::SurfaceFormat::P8)
	{
		std::memset(m_palette, OPAQUE_WHITE, sizeof(m_palette));
		for (int i = 0; i < header.paletteEntries; ++i)
		{
			uint8_t* entry = m_palette + PALETTE_ENTRY_BYTES * i;
			entry[0] = header.palette[i].blue;
			entry[1] = header.palette[i].green;
			entry[2] = header.palette[i].red;
		}
		for (int i = 0; i < header.transparentEntries; ++i)
			m_palette[PALETTE_ENTRY_BYTES * i + 3] = header.transparency[i];
		m_paletteFormat = gr::SurfaceFormat::A8R8G8B8;
	}

	m_width = int(header.width);
	m_height = int(header.height);
	m_format = format;
	m_bitsPerPixel = format.bitsPerPixel();
	m_rowSize = format.getByteSize(m_width, 1);
	m_mipLevels = 1;
	m_surfaces = 1;
	// libpng's rows after its transformations must be what the format stores, or the rows would overrun.
	if (header.rowBytes != size_t(m_rowSize))
		throwIO("Unsupported PNG row layout in {0}");

	// A header can claim a gigabyte in a few bytes: the data left must be able to unpack to the rows
	// before they are allocated. A stream that does not know its length (-1) is taken on trust.
	const int left = m_in->available();
	if (left >= 0 && int64_t(m_rowSize) * m_height > int64_t(left) * MAX_DEFLATE_EXPANSION)
		throwIO("Truncated PNG image data in {0}");

	m_levels.resize(1);
	Level& level = m_levels[0];
	level.width = m_width;
	level.height = m_height;
	level.data.resize(int(std::min<int64_t>(int64_t(m_rowSize) * m_height, INT_MAX)), 0);
	if (int64_t(level.data.size()) != int64_t(m_rowSize) * m_height)
		lang::throwOutOfMemory();

	RowPointers rows(m_height);
	if (!rows.rows)
		lang::throwOutOfMemory();
	for (int y = 0; y < m_height; ++y)
		rows.rows[y] = level.data.m_a + int64_t(y) * m_rowSize;
	if (!png.readImage(rows.rows))
		png.throwFailure(m_in);
}

} // img
