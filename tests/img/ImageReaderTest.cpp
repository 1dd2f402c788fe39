// Tests of the reader frame and the BMP and TGA readers, with files built byte by byte.
#include "ImageFixtures.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

using gr::SurfaceFormat;
using img::ImageReader;
using namespace imgtest;

namespace
{

TEST(ImageReaderTest, UnknownFileFormatsAndShortReads)
{
	EXPECT_EQ("Unsupported image file format while reading ByteArrayInputStream",
		openFailure(Bytes(64, 0), io::FILEFORMAT_JPG));
	EXPECT_EQ("Failed to read 14 bytes from ByteArrayInputStream", openFailure(Bytes(5, 0), io::FILEFORMAT_BMP));
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(Bytes(2, 0));
	uint8_t buffer[4];
	EXPECT_THROW(ImageReader::readFully(in, buffer, 4), io::IOException);
}

TEST(ImageReaderTest, PaletteEntriesAreStoredRedFirst)
{
	const Bytes file = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x41};
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	uint8_t palette[8];
	ImageReader::readPalette(in, 3, 1, palette);
	ImageReader::readPalette(in, 4, 1, palette + 4);
	const uint8_t expected[8] = {0x30, 0x20, 0x10, 0x00, 0x31, 0x21, 0x11, 0x41};
	EXPECT_EQ(0, memcmp(expected, palette, 8));
}

TEST(ImageReaderTest, TwentyFourBitBMPRowsArePaddedAndBottomUp)
{
	Bytes file = bmpHeader(3, 2, 24);
	// Bottom row: red, green, blue; top row: white, black, grey. Each row padded from 9 to 12 bytes.
	const Bytes bottom = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE};
	const Bytes top = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0xEE, 0xEE, 0xEE};
	append(file, bottom);
	append(file, top);
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_BMP);
	EXPECT_EQ(SurfaceFormat::R8G8B8, reader.getFormat().type());
	EXPECT_EQ(3, reader.getWidth());
	EXPECT_EQ(1, reader.getMipLevels());
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	const uint32_t expected[6] = {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(expected[i], pixel32(pixels, i)) << i;
}

TEST(ImageReaderTest, FourBitBMPWithPalette)
{
	// Width 9: 4.5 bytes per row, stored as 8.
	Bytes file = bmpHeader(9, 1, 4, 2, 2);
	append(file, {0x00, 0x00, 0xFF, 0x00}); // entry 0: red (blue, green, red, unused)
	append(file, {0xFF, 0x00, 0x00, 0x00}); // entry 1: blue
	append(file, {0x01, 0x10, 0x01, 0x10, 0x10, 0xEE, 0xEE, 0xEE});
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_BMP);
	EXPECT_EQ(SurfaceFormat::P4, reader.getFormat().type());
	EXPECT_EQ(SurfaceFormat::X8B8G8R8, reader.getPaletteFormat().type());
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
	const uint32_t expected[9] = {red, blue, blue, red, red, blue, blue, red, blue};
	for (int i = 0; i < 9; ++i)
		EXPECT_EQ(expected[i], pixel32(pixels, i)) << i;
}

TEST(ImageReaderTest, EightBitBMPPaletteCounts)
{
	Bytes full = bmpHeader(1, 1, 8, 0, 256);
	for (int i = 0; i < 256; ++i)
		append(full, {uint8_t(i), 0, 0, 0});
	append(full, {200, 0, 0, 0});
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(full);
	ImageReader reader(in, io::FILEFORMAT_BMP);
	EXPECT_EQ(SurfaceFormat::P8, reader.getFormat().type());
	EXPECT_EQ(200, reader.getPalette()[4 * 200 + 2]); // blue lands in the third byte
	EXPECT_EQ(0xFF0000C8u, pixel32(readAll(reader, SurfaceFormat::A8R8G8B8), 0));

	EXPECT_EQ("BMP ByteArrayInputStream header corrupted, invalid no of used colors (300)",
		openFailure(bmpHeader(1, 1, 8, 300), io::FILEFORMAT_BMP));
}

TEST(ImageReaderTest, BMPHeaderFailures)
{
	Bytes badId = bmpHeader(1, 1, 24);
	badId[0] = 'X';
	Bytes fifty = bmpHeader(1, 1, 24);
	fifty[14] = 52; // an info header size between the known ones
	append(fifty, Bytes(64, 0));
	Bytes huge = bmpHeader(1, 1, 24);
	huge[14] = 100;
	const struct
	{
		Bytes file;
		const char* message;
	} cases[] = {
		{badId, "BMP ByteArrayInputStream header corrupted, id invalid"},
		{huge, "BMP ByteArrayInputStream header corrupted, header wrong size"},
		{fifty, "BMP ByteArrayInputStream header corrupted, invalid compression (0)"},
		{bmpHeader(1, 1, 1), "BMP ByteArrayInputStream header corrupted, invalid bits per pixel (1)"},
		{bmpHeader(1, 1, 24, 0, 0, 0, 2), "BMP ByteArrayInputStream header corrupted, invalid planes (2)"},
		{bmpHeader(1, 1, 16, 0, 0, 3), "BMP ByteArrayInputStream header corrupted, invalid compression (3)"},
		{bmpHeader(0, 1, 24), "Invalid image size (0 x 1) in ByteArrayInputStream"},
		// A top-down BMP's negative height is taken as its low 16 bits, too tall to be real.
		{bmpHeader(4, -2, 24), "Invalid image size (4 x 65534) in ByteArrayInputStream"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, openFailure(c.file, io::FILEFORMAT_BMP));
}

TEST(ImageReaderTest, BMPCoreHeaderAnd32BitFormat)
{
	Bytes core;
	put16(core, 0x4D42);
	put32(core, 0);
	put32(core, 0);
	put32(core, 14 + 12);
	put32(core, 12);
	put16(core, 1);
	put16(core, 1);
	put16(core, 1);
	put16(core, 24);
	append(core, {0x10, 0x20, 0x30, 0});
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(core);
	ImageReader reader(in, io::FILEFORMAT_BMP);
	EXPECT_EQ(0xFF302010u, pixel32(readAll(reader, SurfaceFormat::A8R8G8B8), 0));

	Bytes wide = bmpHeader(1, 1, 32);
	append(wide, {1, 2, 3, 4});
	lang::Ptr<io::ByteArrayInputStream> in32 = streamOf(wide);
	ImageReader reader32(in32, io::FILEFORMAT_BMP);
	EXPECT_EQ(SurfaceFormat::X8R8G8B8, reader32.getFormat().type());
}

// A stream that cannot tell its length (as a download without one) opens a short file; the missing
// row fails when it is read.
TEST(ImageReaderTest, TruncatedRowsOfAStreamOfUnknownLengthFailOnRead)
{
	Bytes file = bmpHeader(3, 2, 24);
	append(file, Bytes(12, 0)); // only one of the two rows
	lang::Ptr<io::ByteArrayInputStream> bytes = streamOf(file);
	UnknownLengthStream in(bytes);
	ImageReader reader(&in, io::FILEFORMAT_BMP);
	try
	{
		readAll(reader, SurfaceFormat::R8G8B8);
		FAIL() << "a missing row must be reported";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Failed to read 12 bytes from ByteArrayInputStream", messageOf(e));
	}
}

TEST(ImageReaderTest, TGARowOrderFollowsTheDescriptor)
{
	for (int descriptor : {0x20, 0x00})
	{
		Bytes file = tgaHeader(2, 1, 2, 32, descriptor | 8);
		put32(file, 0x11223344);
		put32(file, 0x55667788);
		lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
		ImageReader reader(in, io::FILEFORMAT_TGA);
		EXPECT_EQ(SurfaceFormat::A8R8G8B8, reader.getFormat().type());
		const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
		const bool topFirst = descriptor == 0x20;
		EXPECT_EQ(topFirst ? 0x11223344u : 0x55667788u, pixel32(pixels, 0));
		EXPECT_EQ(topFirst ? 0x55667788u : 0x11223344u, pixel32(pixels, 1));
	}
}

TEST(ImageReaderTest, TGARunLengthPacketsStopAtTheRowEnd)
{
	// Two 100-pixel rows: a 128-pixel run fills row 0 and its last 28 are dropped;
	// row 1 is a raw packet of 101 values whose last one is read and discarded, then a run of one.
	Bytes file = tgaHeader(10, 100, 2, 24, 0x20);
	append(file, {0xFF, 1, 2, 3});
	put8(file, 100);
	for (int i = 0; i < 101; ++i)
		append(file, {uint8_t(i), 0, 0});
	append(file, {0x80, 9, 9, 9});
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_TGA);
	// The trailing run is never reached: the second row was full after the raw packet.
	const Bytes pixels = readAll(reader, SurfaceFormat::R8G8B8);
	EXPECT_EQ(1, pixels[0]);
	EXPECT_EQ(3, pixels[99 * 3 + 2]);
	EXPECT_EQ(0, pixels[300]);
	EXPECT_EQ(99, pixels[300 + 99 * 3]);
	EXPECT_EQ(4, in->available());
}

TEST(ImageReaderTest, TGAColourMapsAndGreyScale)
{
	Bytes mapped = tgaHeader(1, 2, 1, 8, 0x20, 1, 2, 24);
	append(mapped, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}); // red, green (stored blue first)
	append(mapped, {1, 0});
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(mapped);
	ImageReader reader(in, io::FILEFORMAT_TGA);
	EXPECT_EQ(SurfaceFormat::P8, reader.getFormat().type());
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	EXPECT_EQ(0xFF00FF00u, pixel32(pixels, 0));
	EXPECT_EQ(0xFFFF0000u, pixel32(pixels, 1));

	// Without a colour map an 8-bit image is grey-scale.
	Bytes grey = tgaHeader(3, 2, 1, 8, 0x20);
	append(grey, {0x40, 0xC0});
	lang::Ptr<io::ByteArrayInputStream> greyIn = streamOf(grey);
	ImageReader greyReader(greyIn, io::FILEFORMAT_TGA);
	EXPECT_EQ(SurfaceFormat::L8, greyReader.getFormat().type());
	EXPECT_EQ(0xFFC0C0C0u, pixel32(readAll(greyReader, SurfaceFormat::A8R8G8B8), 1));
}

TEST(ImageReaderTest, TGAHeaderFailures)
{
	const struct
	{
		Bytes file;
		const char* message;
	} cases[] = {
		{tgaHeader(2, 1, 1, 24, 0, 2), "Invalid bits per pixel in ByteArrayInputStream"},
		{tgaHeader(2, 1, 1, 12, 0), "Invalid bits per pixel in ByteArrayInputStream"},
		{tgaHeader(2, 1, 1, 24, 64), "Invalid bits per pixel in ByteArrayInputStream"},
		{tgaHeader(10, 1, 1, 0, 0), "RLE Targa (ByteArrayInputStream) not supported with 4-bit images"},
		{tgaHeader(1, 1, 1, 8, 0, 1, 300, 24), "Invalid color map length in ByteArrayInputStream"},
		{tgaHeader(1, 1, 1, 8, 0, 1, 2, 24, 1), "Invalid color map length in ByteArrayInputStream"},
		{tgaHeader(1, 1, 1, 8, 0, 1, 0, 24), "Invalid color map type in ByteArrayInputStream"},
		{tgaHeader(1, 1, 1, 8, 0, 1, 2, 40), "Invalid color map entry size in ByteArrayInputStream"},
		{tgaHeader(2, 20000, 1, 24, 0), "Invalid image size (20000 x 1) in ByteArrayInputStream"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, openFailure(c.file, io::FILEFORMAT_TGA));
}

} // namespace
