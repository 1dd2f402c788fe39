// Image files found by fuzzing the image reader, kept so that each fault stays fixed.
#include "ImageFixtures.h"
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace imgtest;

// A 33-byte NTX file announcing a compressed body of 16384 x 16384 32-bit pixels once had the
// reader allocate and clear a gigabyte before decoding the eight code bits it holds.
TEST(ImageReaderRegressionTest, CompressedCountBeyondTheCodeBitsIsRefusedBeforeAllocating)
{
	const int side = img::ImageReader::MAX_SIDE;
	const uint32_t format = 3; // A8R8G8B8
	Bytes file;
	put16(file, 260);
	put16(file, uint32_t(side));
	put16(file, uint32_t(side));
	put16(file, format);
	put16(file, 0);  // no palette
	put16(file, 2);  // compressed
	put16(file, 0);
	put32(file, uint32_t(side) * uint32_t(side) * 2); // the units of the whole body
	const Bytes code = {1, 0, 1, 0, 7, 0}; // one symbol of one bit
	append(file, code);
	put32(file, 8);
	put8(file, 0);

	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		img::ImageReader reader(in, io::FILEFORMAT_NTX);
		FAIL() << "opened";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(0u, messageOf(e).find("NTX file ByteArrayInputStream has invalid compressed size")) << messageOf(e);
	}
}

// A 69-byte PNG claiming 16384 x 16384 colour pixels once had the reader allocate and clear a
// gigabyte of rows before libpng found that the data ends after a few bytes.
TEST(ImageReaderRegressionTest, PngRowsBeyondWhatTheDataCanUnpackToAreRefusedBeforeAllocating)
{
	const int side = img::ImageReader::MAX_SIDE;
	PngImage image;
	image.width = 1;
	image.height = 1;
	image.colourType = 6; // colour with alpha
	image.rows = {Bytes(4, 0x7F)};
	Bytes file = writePng(image);
	// The same file with its header's size raised and the header's check value made anew.
	const size_t typeAt = 12, widthAt = 16, heightAt = 20, crcAt = 29;
	for (size_t at : {widthAt, heightAt})
	{
		file[at] = 0;
		file[at + 1] = 0;
		file[at + 2] = uint8_t(side >> 8);
		file[at + 3] = uint8_t(side);
	}
	const uLong crc = crc32(crc32(0, nullptr, 0), file.data() + typeAt, uInt(crcAt - typeAt));
	for (int i = 0; i < 4; ++i)
		file[crcAt + size_t(i)] = uint8_t(crc >> (24 - 8 * i));

	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		img::ImageReader reader(in, io::FILEFORMAT_PNG);
		FAIL() << "opened";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Truncated PNG image data in ByteArrayInputStream", messageOf(e));
	}
}

// A 19-byte TGA of 0 bits per pixel once opened as 256 x 10499 pixels (any size would do) whose
// rows took no bytes, so reading it converted millions of pixels out of nothing.
TEST(ImageReaderRegressionTest, TgaOfNoBitsPerPixelIsRefused)
{
	const Bytes file = {0x68, 0x00, 0x01, 0x00, 0x13, 0x00, 0x00, 0x00, 0x7a, 0x00, 0x20, 0x02, 0x00, 0x01, 0x03,
		0x29, 0x00, 0x00, 0x32};
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		img::ImageReader reader(in, io::FILEFORMAT_TGA);
		FAIL() << "opened";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Invalid bits per pixel in ByteArrayInputStream", messageOf(e));
	}
}

// Headers of BMP, TGA and NTX files may claim up to 16384 x 16384 pixels; a caller sizes its
// surface from them, so a file of a few bytes once cost a gigabyte before its first row failed.
// A file must hold its pixel data (a run-length coded one at least a packet of a header byte and
// one pixel per 128 pixels of a row) when it is opened: exactly enough opens and reads, one byte
// less is refused.
TEST(ImageReaderRegressionTest, PixelDataBeyondTheFileIsRefusedWhenOpening)
{
	const int side = img::ImageReader::MAX_SIDE;
	Bytes bmp = bmpHeader(3, 2, 24);
	append(bmp, Bytes(24, 7)); // two rows of 9 bytes padded to 12
	Bytes tga = tgaHeader(2, 3, 2, 24, 0);
	append(tga, Bytes(18, 7));
	Bytes rle = tgaHeader(10, 200, 2, 24, 0); // rows of 200 pixels: two runs each
	for (int row = 0; row < 2; ++row)
		append(rle, {0xFF, 1, 2, 3, 0x80 + 71, 4, 5, 6});
	Bytes ntx = ntxHeader(260, 4, 2, gr::SurfaceFormat::R5G6B5, 16, 0);
	append(ntx, Bytes(32 + 8, 1)); // palette and indices
	const struct
	{
		const char* name;
		int format;
		Bytes file;
		int width;
		int height;
	} cases[] = {
		{"BMP", io::FILEFORMAT_BMP, bmp, 3, 2},
		{"TGA", io::FILEFORMAT_TGA, tga, 3, 2},
		{"run-length TGA", io::FILEFORMAT_TGA, rle, 200, 2},
		{"NTX", io::FILEFORMAT_NTX, ntx, 4, 2},
		{"huge BMP", io::FILEFORMAT_BMP, bmpHeader(side, side, 32), side, side},
		{"huge TGA", io::FILEFORMAT_TGA, tgaHeader(2, side, side, 32, 0), side, side},
		{"huge run-length TGA", io::FILEFORMAT_TGA, tgaHeader(10, side, side, 32, 0), side, side},
		{"huge NTX", io::FILEFORMAT_NTX, ntxHeader(260, side, side, gr::SurfaceFormat::A8R8G8B8, 0, 0), side, side},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const bool huge = c.width == side;
		if (!huge)
		{
			lang::Ptr<io::ByteArrayInputStream> in = streamOf(c.file);
			img::ImageReader reader(in, c.format);
			EXPECT_NO_THROW(readAll(reader, gr::SurfaceFormat::A8R8G8B8));
		}
		Bytes shorter = c.file;
		if (!huge)
			shorter.pop_back();
		const size_t headers = c.format == io::FILEFORMAT_BMP ? 54 : c.format == io::FILEFORMAT_TGA ? 18 : 14;
		const std::string left = std::to_string(shorter.size() - headers);
		EXPECT_EQ("Image ByteArrayInputStream has " + left + " bytes left, too few for " + std::to_string(c.width) +
				" x " + std::to_string(c.height) + " pixels",
			openFailure(shorter, c.format));
	}
}
