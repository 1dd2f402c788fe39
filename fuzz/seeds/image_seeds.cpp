// Seeds of the image targets: small BMP, TGA, NTX, PVR and PNG files of several layouts.
#include "seeds/SeedMaker.h"

#include <png.h>

namespace
{

using fuzz::Bytes;
using fuzz::putU16LE;
using fuzz::putU32LE;

// Pixel layout codes as the engine's surface formats number them.
const int FORMAT_R8G8B8 = 1;
const int FORMAT_A8R8G8B8 = 3;
const int FORMAT_R5G6B5 = 7;
const int FORMAT_L8 = 12;

/** Bytes 0, step, 2*step, ... wrapping: a pattern the mutator can still recognise. */
void putPattern(Bytes& out, int count, int step)
{
	// The product wraps to a byte, so step 7 gives 0, 7, ..., 252 and then 3, since 37 * 7 = 259
	// is 3 mod 256.
	for (int i = 0; i < count; ++i)
		out.push_back(uint8_t(i * step));
}

// Writes a BMP with the 14-byte file header, then either a 12-byte core header with 16-bit sides
// or a 40-byte info header with 32-bit sides. A palette of paletteEntries entries follows, 3 or 4
// bytes each, and then height rows of pattern bytes.
Bytes bmp(int width, int height, int bits, int paletteEntries, int compression, bool coreHeader)
{
	const int headerBytes = coreHeader ? 12 : 40;
	const int entryBytes = coreHeader ? 3 : 4;
	Bytes b;
	putU16LE(b, 0x4D42);
	// The file size and the reserved field stay 0.
	putU32LE(b, 0);
	putU32LE(b, 0);
	// This is the offset of the pixel data; for the p8 seed it is 14 + 40 + 4 * 16 = 118.
	putU32LE(b, uint32_t(14 + headerBytes + entryBytes * paletteEntries));
	putU32LE(b, uint32_t(headerBytes));
	if (coreHeader)
	{
		putU16LE(b, width);
		putU16LE(b, height);
		putU16LE(b, 1);
		putU16LE(b, bits);
	}
	else
	{
		putU32LE(b, uint32_t(width));
		putU32LE(b, uint32_t(height));
		putU16LE(b, 1);
		putU16LE(b, bits);
		putU32LE(b, uint32_t(compression));
		// Image size and both resolutions are 0, colours used is paletteEntries, and important
		// colours is 0.
		for (int i = 0; i < 3; ++i)
			putU32LE(b, 0);
		putU32LE(b, uint32_t(paletteEntries));
		putU32LE(b, 0);
	}
	putPattern(b, entryBytes * paletteEntries, 7);
	// Rows pad to a multiple of 4 bytes: width 7 at 4 bits takes (28 + 31) / 32 * 4 = 4 bytes, and
	// width 5 at 24 bits takes 16.
	const int rowBytes = ((width * bits + 31) / 32) * 4;
	putPattern(b, rowBytes * height, 13);
	return b;
}

// Writes the 18-byte TGA header, a two-byte image id, a colour map of mapLength entries, then the
// pixels, either raw or run-length coded.
Bytes tga(int imageType, int width, int height, int bits, int descriptor, int mapLength, int entryBits)
{
	Bytes b;
	b.push_back(2); // an image id of two bytes
	b.push_back(mapLength > 0 ? 1 : 0);
	b.push_back(uint8_t(imageType));
	putU16LE(b, 0);
	putU16LE(b, mapLength);
	b.push_back(uint8_t(entryBits));
	putU16LE(b, 0);
	putU16LE(b, 0);
	putU16LE(b, width);
	putU16LE(b, height);
	b.push_back(uint8_t(bits));
	b.push_back(uint8_t(descriptor));
	b.push_back('i');
	b.push_back('d');
	// Each map entry takes whole bytes, so 16 entries of 24 bits give 48 bytes.
	putPattern(b, mapLength * ((entryBits + 7) / 8), 11);
	const int pixelBytes = (bits + 7) / 8;
	// Image types 9 to 11 are the run-length forms of types 1 to 3.
	if (imageType > 8)
	{
		// Run-length rows: a run of three, then literal packets for the rest of each row.
		for (int y = 0; y < height; ++y)
		{
			int left = width;
			// 0x80 marks a run packet and the low bits hold the count minus one, so this is three
			// copies of the one pixel that follows.
			b.push_back(0x80 | 2);
			putPattern(b, pixelBytes, 5);
			left -= 3;
			while (left > 0)
			{
				// Literal packets hold at most 128 pixels. Width 6 leaves 3 pixels after the run,
				// written as header byte 2 and three pixels. A width below 3 writes no literal
				// packet.
				const int n = left > 128 ? 128 : left;
				b.push_back(uint8_t(n - 1));
				putPattern(b, n * pixelBytes, 3);
				left -= n;
			}
		}
	}
	else
		putPattern(b, width * height * pixelBytes, 9);
	return b;
}

// Writes seven 16-bit little-endian fields; width sits at offset 2 and height at offset 4, where
// the huge-header seeds overwrite them.
Bytes ntxHeader(int width, int height, int format, int entries, int flags)
{
	Bytes b;
	putU16LE(b, 260);
	putU16LE(b, width);
	putU16LE(b, height);
	putU16LE(b, format);
	putU16LE(b, entries);
	putU16LE(b, flags);
	putU16LE(b, 0);
	return b;
}

/** A body of 16-bit units coded with a flat 4-bit canonical code over units 0..15. */
Bytes ntxCompressed(int width, int height)
{
	const int units = width * height; // R5G6B5: one unit per pixel
	Bytes b = ntxHeader(width, height, FORMAT_R5G6B5, 0, 2);
	// After the unit count come the bytes 1 and 4, the symbol count 16, and 16 symbol units of
	// four equal nibbles: 0x0000, 0x1111, up to 0xFFFF.
	putU32LE(b, uint32_t(units));
	b.push_back(1);
	b.push_back(4);
	putU16LE(b, 16);
	for (int s = 0; s < 16; ++s)
		putU16LE(b, s * 0x1111);
	// This is the length of the coded body in bits, four per unit; the 4 x 4 seed gives 64.
	putU32LE(b, uint32_t(4 * units));
	// Two codes go in each byte, low nibble first, cycling through symbols 0..15; an even unit
	// count fills exactly 4 * units bits.
	for (int i = 0; i < units; i += 2)
		b.push_back(uint8_t((i % 16) | (((i + 1) % 16) << 4)));
	return b;
}

// Writes fourteen 32-bit words, with height before width, then pattern data for every level of
// every face.
Bytes pvr(int width, int height, int mips, uint32_t pixelType, int bits, int faces)
{
	Bytes b;
	putU32LE(b, 52);
	putU32LE(b, uint32_t(height));
	putU32LE(b, uint32_t(width));
	putU32LE(b, uint32_t(mips));
	putU32LE(b, pixelType);
	putU32LE(b, 0);
	putU32LE(b, uint32_t(bits));
	for (int i = 0; i < 5; ++i)
		putU32LE(b, 0);
	putU32LE(b, 0x21525650u); // "PVR!"
	putU32LE(b, uint32_t(faces));
	int bytes = 0;
	// There are mips + 1 levels, counting level 0, and each side is halved per level but kept at
	// least 1.
	for (int level = 0; level <= mips; ++level)
	{
		const int w = width >> level > 0 ? width >> level : 1;
		const int h = height >> level > 0 ? height >> level : 1;
		// At 16 bits, 4 x 4 with mips 2 gives 32 + 8 + 2 = 42 bytes. Below 8 bits, 32 + w * h
		// exceeds w * h * bits / 8.
		bytes += bits >= 8 ? w * h * bits / 8 : 32 + w * h; // generous for block formats
	}
	// Every face repeats the level data, so the cube seed writes six times as many bytes.
	putPattern(b, bytes * faces, 17);
	return b;
}

/** The file with its header claiming 16384 x 16384 pixels (16-bit little-endian sides at the offsets). */
Bytes claimingLargestSize(Bytes file, size_t widthAt, size_t heightAt)
{
	// 0x4000 = 16384 goes into the two low bytes of each side. In a BMP info header the upper two
	// bytes are already 0 for these small seeds, so the 32-bit sides also read 16384.
	for (size_t at : {widthAt, heightAt})
	{
		file[at] = 0x00;
		file[at + 1] = 0x40;
	}
	return file;
}

// This is the libpng write callback; it appends each block to the Bytes that png() registers as
// the io pointer.
void appendToBytes(png_structp png, png_bytep data, size_t length)
{
	Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

// Output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp)
{
}

// Encodes a PNG in memory through libpng and returns an empty Bytes when libpng reports an error.
Bytes png(int width, int height, int bitDepth, int colourType, bool interlaced)
{
	Bytes out;
	png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(writer);
	// Grey and palette images have one sample per pixel.
	int channels = 1;
	if (colourType == PNG_COLOR_TYPE_RGB)
		channels = 3;
	else if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
		channels = 4;
	else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
		channels = 2;
	// For example, 7 pixels of 4-bit indices take (28 + 7) / 8 = 4 bytes.
	const size_t rowBytes = (size_t(width) * channels * bitDepth + 7) / 8;
	std::vector<Bytes> rows(size_t(height), Bytes(rowBytes, 0));
	std::vector<png_bytep> rowPointers;
	for (int y = 0; y < height; ++y)
	{
		for (size_t x = 0; x < rowBytes; ++x)
			rows[size_t(y)][x] = uint8_t(x * 29 + size_t(y) * 7);
		rowPointers.push_back(rows[size_t(y)].data());
	}
	// libpng long-jumps back here on any later error; the writer is then destroyed and no bytes
	// are returned.
	if (setjmp(png_jmpbuf(writer)))
	{
		png_destroy_write_struct(&writer, &info);
		return Bytes();
	}
	png_set_write_fn(writer, &out, appendToBytes, flushNothing);
	// With Adam7 set, png_write_image writes the seven passes itself from the full rows.
	png_set_IHDR(writer, info, uint32_t(width), uint32_t(height), bitDepth, colourType,
		interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (colourType == PNG_COLOR_TYPE_PALETTE)
	{
		png_color palette[16];
		for (int i = 0; i < 16; ++i)
			palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 5)};
		png_set_PLTE(writer, info, palette, 16);
		// These alphas cover only the first four palette entries.
		png_byte alphas[4] = {0, 64, 128, 192};
		png_set_tRNS(writer, info, alphas, 4, nullptr);
	}
	png_write_info(writer, info);
	png_write_image(writer, rowPointers.data());
	png_write_end(writer, info);
	png_destroy_write_struct(&writer, &info);
	return out;
}

} // namespace

FUZZ_SEEDS(image_bmp_fuzz)
{
	// Each name becomes the file seed-<name> in the output folder.
	sink.add("rgb24", bmp(5, 3, 24, 0, 0, false));
	sink.add("argb32", bmp(4, 2, 32, 0, 0, false));
	sink.add("p8", bmp(6, 4, 8, 16, 0, false));
	sink.add("p4", bmp(7, 3, 4, 16, 0, false));
	sink.add("p1", bmp(9, 2, 1, 2, 0, false));
	sink.add("core8", bmp(3, 3, 8, 256, 0, true));
	// The sides are at info-header offsets 18 and 22, so 16384 x 16384 = 268435456 pixels are
	// claimed from a 102-byte file.
	sink.add("huge-header", claimingLargestSize(bmp(5, 3, 24, 0, 0, false), 18, 22));
}

FUZZ_SEEDS(image_tga_fuzz)
{
	// Descriptor 0x20 puts the origin at the top left, and 0x08 gives 8 alpha bits.
	sink.add("rgb24", tga(2, 5, 3, 24, 0x20, 0, 0));
	sink.add("argb32", tga(2, 4, 2, 32, 0x08, 0, 0));
	sink.add("grey", tga(3, 4, 4, 8, 0, 0, 0));
	sink.add("mapped", tga(1, 4, 3, 8, 0x20, 16, 24));
	sink.add("rle24", tga(10, 6, 3, 24, 0x20, 0, 0));
	sink.add("rle16", tga(10, 5, 2, 16, 0, 0, 0));
	sink.add("rlemapped", tga(9, 4, 2, 8, 0, 8, 32));
	// Width and height sit at offsets 12 and 14 of the TGA header.
	sink.add("huge-header", claimingLargestSize(tga(2, 5, 3, 24, 0x20, 0, 0), 12, 14));
	sink.add("huge-header-rle", claimingLargestSize(tga(10, 6, 3, 24, 0x20, 0, 0), 12, 14));
}

FUZZ_SEEDS(image_ntx_fuzz)
{
	Bytes plain = ntxHeader(4, 3, FORMAT_R5G6B5, 0, 0);
	putPattern(plain, 4 * 3 * 2, 3);
	sink.add("r5g6b5", plain);
	Bytes rgb = ntxHeader(3, 2, FORMAT_R8G8B8, 0, 1);
	putPattern(rgb, 3 * 2 * 3, 5);
	sink.add("rgb", rgb);
	// Eight 4-byte palette entries follow, then 16 one-byte indices cycling 0..7, so every index
	// is in range.
	Bytes paletted = ntxHeader(4, 4, FORMAT_A8R8G8B8, 8, 0);
	putPattern(paletted, 8 * 4, 9);
	for (int i = 0; i < 16; ++i)
		paletted.push_back(uint8_t(i % 8));
	sink.add("palette", paletted);
	Bytes grey = ntxHeader(8, 1, FORMAT_L8, 0, 0);
	putPattern(grey, 8, 31);
	sink.add("grey", grey);
	sink.add("compressed", ntxCompressed(4, 4));
	// Width and height sit at NTX offsets 2 and 4.
	sink.add("huge-header", claimingLargestSize(plain, 2, 4));
	sink.add("huge-header-palette", claimingLargestSize(paletted, 2, 4));
}

FUZZ_SEEDS(image_pvr_fuzz)
{
	// Mip counts from 0 to 3 and a six-face seed vary how many levels and faces of data follow the
	// header.
	sink.add("rgb565", pvr(4, 4, 2, 0x13, 16, 1));
	sink.add("rgba8888", pvr(8, 2, 3, 0x1A, 32, 1));
	sink.add("pvrtc4", pvr(8, 8, 0, 0x8019, 4, 1));
	sink.add("pvrtc2", pvr(16, 8, 1, 0x18, 2, 1));
	sink.add("etc1", pvr(8, 8, 1, 0x36, 4, 1));
	sink.add("cube", pvr(2, 2, 1, 0x16, 8, 6));
}

FUZZ_SEEDS(image_png_fuzz)
{
	// These cover depths 1, 4, 8 and 16, every colour type png() counts channels for, and two
	// Adam7 seeds.
	sink.add("rgb8", png(5, 3, 8, PNG_COLOR_TYPE_RGB, false));
	sink.add("rgba8", png(4, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA, true));
	sink.add("grey16", png(3, 2, 16, PNG_COLOR_TYPE_GRAY, false));
	sink.add("greyalpha", png(3, 3, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false));
	sink.add("palette4", png(7, 3, 4, PNG_COLOR_TYPE_PALETTE, false));
	sink.add("grey1", png(9, 2, 1, PNG_COLOR_TYPE_GRAY, true));
}
