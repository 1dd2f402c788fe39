// Builders of image files for the reader tests: little-endian byte writing, PNG writing and Huffman coding.
#include "ImageFixtures.h"

#include <png.h>

#include <algorithm>

namespace imgtest
{

namespace
{
// This libpng write callback appends each block to the Bytes that png_set_write_fn registered as
// the io pointer.
void writeToVector(png_structp png, png_bytep data, size_t length)
{
	Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

// Output stays in memory, so there is nothing to flush.
void flushNothing(png_structp)
{
}
} // namespace

Bytes writePng(const PngImage& image)
{
	Bytes out;
	// With no error callbacks given, libpng reports errors by a longjmp back to the setjmp below.
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	std::vector<png_bytep> rows;
	for (const Bytes& row : image.rows)
		rows.push_back(const_cast<png_bytep>(row.data()));
	// Any libpng error lands here, frees both structs and yields an empty Bytes.
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		return Bytes();
	}
	png_set_write_fn(png, &out, writeToVector, flushNothing);
	png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bitDepth, image.colourType,
		image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	std::vector<png_color> palette;
	// A trailing entry with fewer than three bytes is ignored.
	for (size_t i = 0; i + 2 < image.paletteRGB.size(); i += 3)
		palette.push_back(png_color{image.paletteRGB[i], image.paletteRGB[i + 1], image.paletteRGB[i + 2]});
	if (!palette.empty())
		png_set_PLTE(png, info, palette.data(), int(palette.size()));
	if (!image.transparency.empty())
	{
		if (image.colourType == PNG_COLOR_TYPE_PALETTE)
			png_set_tRNS(png, info, image.transparency.data(), int(image.transparency.size()), nullptr);
		else
		{
			png_color_16 key = {};
			// Each sample is two big-endian bytes, so {0x01, 0x02} gives 0x0102.
			const auto sample = [&](size_t i) { return png_uint_16(image.transparency[2 * i] << 8 | image.transparency[2 * i + 1]); };
			if (image.colourType == PNG_COLOR_TYPE_GRAY)
				key.gray = sample(0);
			else
			{
				key.red = sample(0);
				key.green = sample(1);
				key.blue = sample(2);
			}
			png_set_tRNS(png, info, nullptr, 0, &key);
		}
	}
	png_write_info(png, info);
	png_write_image(png, rows.data());
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

Bytes huffmanCode(const std::vector<uint16_t>& units)
{
	std::vector<uint16_t> symbols(units);
	std::sort(symbols.begin(), symbols.end());
	symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
	// This finds the smallest length for which 2^length covers the distinct symbols, never below
	// 1: five symbols need 3 bits.
	int length = 1;
	while ((size_t(1) << length) < symbols.size())
		++length;

	Bytes out;
	// The header is the byte 1, the code length, the symbol count, then the symbols in ascending
	// order.
	put8(out, 1);
	put8(out, uint32_t(length));
	put16(out, uint32_t(symbols.size()));
	for (uint16_t s : symbols)
		put16(out, s);

	// Canonical codes of one length are the symbols' ranks, read most significant bit first.
	std::vector<uint8_t> bits;
	for (uint16_t u : units)
	{
		const int code = int(std::lower_bound(symbols.begin(), symbols.end(), u) - symbols.begin());
		for (int i = length - 1; i >= 0; --i)
			bits.push_back(uint8_t((code >> i) & 1));
	}
	put32(out, uint32_t(bits.size()));
	Bytes packed((bits.size() + 7) / 8, 0);
	for (size_t k = 0; k < bits.size(); ++k)
		packed[k / 8] |= uint8_t(bits[k] << (k % 8));
	append(out, packed);
	return out;
}

} // imgtest
