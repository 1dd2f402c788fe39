// The NTX step of opening an image: header, optional Huffman-compressed body, palette and row layout.
#include "img/ImageReader.h"
#include "img/LittleEndian.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <algorithm>
#include <climits>
#include <new>

namespace img
{

namespace
{
const int HEADER_BYTES = 14;
const int MIN_VERSION = 259;
const int MAX_VERSION = 260;
const uint32_t FLAG_COMPRESSED = 2;
const int MIN_COMPRESSED_BUFFER = 32;
const int BITS_PER_BYTE = 8;

// The buffer of a compressed body, freed however decoding ends.
struct ByteBlock
{
	uint8_t* bytes;
	explicit ByteBlock(int size) : bytes(new (std::nothrow) uint8_t[size_t(size)]) {}
	~ByteBlock() { delete[] bytes; }
	ByteBlock(const ByteBlock&) = delete;
	ByteBlock& operator=(const ByteBlock&) = delete;
};
} // namespace

void ImageReader::readNTX()
{
	uint8_t h[HEADER_BYTES];
	readFully(m_in, h, HEADER_BYTES);
	const int version = int(readU16LE(h));
	if (version < MIN_VERSION || version > MAX_VERSION)
		lang::throwError(io::IOException(lang::Format("NTX file {0} has incorrect version ({1}, expected to be from {2} to {3}",
			m_in->toString(), version, MIN_VERSION, MAX_VERSION)));
	const int width = int(readU16LE(h + 2));
	const int height = int(readU16LE(h + 4));
	const uint32_t code = readU16LE(h + 6);
	const int entries = int(readU16LE(h + 8));
	const uint32_t flags = readU16LE(h + 10);

	// Rows hold whole bytes per pixel: codes outside the table, sub-byte and block formats cannot be stored.
	const gr::SurfaceFormat stored(static_cast<gr::SurfaceFormat::SurfaceFormatType>(code));
	const int storedBits = stored.bitsPerPixel();
	if (!stored.isValid() || stored.isBlock() || storedBits == 0 || storedBits % 8 != 0)
		throwIO("NTX file {0} has unsupported pixel format ({1})", code);
	const int paletteBytes = entries * (storedBits / 8);
	if (entries > 0 && (storedBits / 8 > MAX_PALETTE_ENTRY_BYTES || paletteBytes > PALETTE_BYTES))
		throwIO("NTX file {0} has too large a palette ({1} entries)", entries);
	checkSize(width, height);

	m_width = width;
	m_height = height;
	m_format = stored;
	m_paletteFormat = gr::SurfaceFormat::UNKNOWN;
	m_mipLevels = 1;
	m_surfaces = 1;
	if (entries > 0)
	{
		m_paletteFormat = stored;
		m_format = gr::SurfaceFormat::P8;
	}
	m_bitsPerPixel = m_format.bitsPerPixel();
	m_rowSize = width * (m_bitsPerPixel / 8);

	if (flags & FLAG_COMPRESSED)
		decompressNTX(int(std::min<int64_t>(int64_t(paletteBytes) + int64_t(m_rowSize) * height, INT_MAX)));

	// The body follows, straight from the file or from the decoded buffer.
	checkPixelBytes(int64_t(paletteBytes) + int64_t(m_rowSize) * height);
	if (entries > 0)
		readFully(m_in, m_palette, paletteBytes);
}

void ImageReader::decompressNTX(int bodyBytes)
{
	uint8_t countBytes[4];
	readFully(m_in, countBytes, 4);
	const uint32_t units = readU32LE(countBytes);
	// The count is of 16-bit units of the body; more than the body needs means a damaged header. Every
	// unit costs at least one code bit, so a count beyond the bits left is damaged too: refused before
	// the body's buffer is sized by it.
	const int available = std::max(m_in->available(), 0);
	if (units > uint32_t(bodyBytes / 2 + 1) || int64_t(units) > int64_t(available) * BITS_PER_BYTE)
		throwIO("NTX file {0} has invalid compressed size ({1})", units);

	ByteBlock compressed(std::max(available, MIN_COMPRESSED_BUFFER));
	if (!compressed.bytes)
		lang::throwOutOfMemory();
	readFully(m_in, compressed.bytes, available);

	m_ntxData.setData(nullptr, int(2 * units));
	m_huffman.decode(compressed.bytes, available, reinterpret_cast<int16_t*>(m_ntxData.getData()), int(units));
	m_in = &m_ntxData;
}

} // img
