// Tests of the PNG reader: formats chosen per colour type, palettes, 16-bit and interlaced files, damaged files.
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

// A 2 x 2 image of one sample pattern per colour type.
PngImage image(int colourType, int bitDepth, const std::vector<Bytes>& rows)
{
	// Width defaults to 2, and height is the number of rows. Callers may override width, as the
	// oversized test does. Each row holds the raw samples of one PNG row.
	PngImage png;
	png.width = 2;
	png.height = int(rows.size());
	png.colourType = colourType;
	png.bitDepth = bitDepth;
	png.rows = rows;
	return png;
}

// Fixes the format to PNG. It catches lang::Exception rather than only io::IOException, so any
// library failure shows up as its message.
std::string openFailure(const Bytes& file)
{
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	try
	{
		ImageReader reader(in, io::FILEFORMAT_PNG);
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "opened";
}

// in is declared before reader, so it is initialized first and the stream exists when the reader
// is constructed from it.
struct Opened
{
	lang::Ptr<io::ByteArrayInputStream> in;
	ImageReader reader;
	explicit Opened(const Bytes& file) : in(streamOf(file)), reader(in, io::FILEFORMAT_PNG) {}
};

TEST(PngReaderTest, RGBAndRGBAKeepTheirByteOrder)
{
	// Colour type 2 reads as B8G8R8, and reading into the same format returns the file's bytes
	// unchanged, in R, G, B order.
	const PngImage rgb = image(2, 8, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 10, 20, 30}});
	Opened a(writePng(rgb));
	EXPECT_EQ(SurfaceFormat::B8G8R8, a.reader.getFormat().type());
	EXPECT_EQ(2, a.reader.getWidth());
	const Bytes stored = readAll(a.reader, SurfaceFormat::B8G8R8);
	EXPECT_EQ((Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}), stored);

	const PngImage rgba = image(6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}});
	// For RGBA, reading into A8R8G8B8 moves alpha to the top: the pixel with bytes 1, 2, 3, 4
	// becomes 0x04010203.
	Opened b(writePng(rgba));
	EXPECT_EQ(SurfaceFormat::A8B8G8R8, b.reader.getFormat().type());
	const Bytes argb = readAll(b.reader, SurfaceFormat::A8R8G8B8);
	EXPECT_EQ(0x04010203u, pixel32(argb, 0));
	EXPECT_EQ(0x08050607u, pixel32(argb, 1));
}

TEST(PngReaderTest, EightBitPalettesKeepIndicesAndTransparency)
{
	PngImage png = image(3, 8, {{0, 1}, {2, 255}});
	png.paletteRGB = {255, 0, 0, 0, 255, 0, 0, 0, 255};
	// tRNS gives entry 0 alpha 128 and entry 1 alpha 0. Entry 2 has no value and stays opaque.
	png.transparency = {128, 0};
	Opened o(writePng(png));
	EXPECT_EQ(SurfaceFormat::P8, o.reader.getFormat().type());
	EXPECT_EQ(SurfaceFormat::A8R8G8B8, o.reader.getPaletteFormat().type());
	const uint8_t* palette = o.reader.getPalette();
	// Entries are stored as blue, green, red, alpha bytes. Entry 255, at bytes 1020 to 1023, was
	// never in PLTE and reads as opaque white.
	EXPECT_EQ((Bytes{0, 0, 255, 128}), Bytes(palette, palette + 4));
	EXPECT_EQ((Bytes{0, 255, 0, 0}), Bytes(palette + 4, palette + 8));
	EXPECT_EQ((Bytes{255, 0, 0, 255}), Bytes(palette + 8, palette + 12));
	EXPECT_EQ((Bytes{255, 255, 255, 255}), Bytes(palette + 1020, palette + 1024));

	const Bytes abgr = readAll(o.reader, SurfaceFormat::A8B8G8R8);
	EXPECT_EQ(0x800000FFu, pixel32(abgr, 0));
	EXPECT_EQ(0x0000FF00u, pixel32(abgr, 1));
	EXPECT_EQ(0xFFFF0000u, pixel32(abgr, 2));
	// Index 255 is beyond the three PLTE entries.
	EXPECT_EQ(0xFFFFFFFFu, pixel32(abgr, 3)); // index 255: beyond the PLTE entries
}

TEST(PngReaderTest, SmallDepthsExpandToEightBits)
{
	// 4-bit palette indices 1 and 0 packed in one byte.
	PngImage small = image(3, 4, {{0x10}});
	small.paletteRGB = {10, 20, 30, 40, 50, 60};
	Opened a(writePng(small));
	// A 4-bit palette without tRNS is expanded to colours rather than kept as P8. Byte 0x10 gives
	// index 1 (40, 50, 60) first.
	EXPECT_EQ(SurfaceFormat::B8G8R8, a.reader.getFormat().type());
	EXPECT_EQ((Bytes{40, 50, 60, 10, 20, 30}), readAll(a.reader, SurfaceFormat::B8G8R8));

	small.transparency = {7};
	// A single transparency value gives entry 0 alpha 7. Entry 1 keeps alpha 255, and the format
	// gains an alpha channel.
	Opened b(writePng(small));
	EXPECT_EQ(SurfaceFormat::A8B8G8R8, b.reader.getFormat().type());
	EXPECT_EQ((Bytes{40, 50, 60, 255, 10, 20, 30, 7}), readAll(b.reader, SurfaceFormat::A8B8G8R8));

	// 2-bit grey 3 and 1 scale up to 255 and 85.
	Opened c(writePng(image(0, 2, {{0xD0}})));
	EXPECT_EQ(SurfaceFormat::L8, c.reader.getFormat().type());
	// 0xD0 packs 3, 1, 0, 0. With width 2 only 3 and 1 are used, and each is multiplied by 85.
	EXPECT_EQ((Bytes{255, 85}), readAll(c.reader, SurfaceFormat::L8));

	// Colour type 4, grey with alpha, reads as A8L8.
	Opened d(writePng(image(4, 8, {{9, 200, 10, 100}})));
	EXPECT_EQ(SurfaceFormat::A8L8, d.reader.getFormat().type());
}

TEST(PngReaderTest, SixteenBitSamplesAreCutToEightBits)
{
	Opened a(writePng(image(2, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}})));
	EXPECT_EQ(SurfaceFormat::B8G8R8, a.reader.getFormat().type());
	// Only the high byte of each 16-bit sample is kept, so 0x1234 becomes 0x12.
	EXPECT_EQ((Bytes{0x12, 0x56, 0x9A, 0xFF, 0x00, 0x80}), readAll(a.reader, SurfaceFormat::B8G8R8));

	// A colour key in a 16-bit file becomes alpha.
	PngImage keyed = image(2, 16, {{0, 0, 0, 0, 0, 0, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00}});
	// The key matches the first pixel, which gets alpha 0, while the second pixel keeps alpha 255.
	keyed.transparency = {0, 0, 0, 0, 0, 0};
	Opened b(writePng(keyed));
	EXPECT_EQ(SurfaceFormat::A8B8G8R8, b.reader.getFormat().type());
	EXPECT_EQ((Bytes{0, 0, 0, 0, 0x10, 0x20, 0x30, 255}), readAll(b.reader, SurfaceFormat::A8B8G8R8));
}

TEST(PngReaderTest, InterlacedImagesReadLikePlainOnes)
{
	PngImage png;
	png.width = 13;
	// Odd sizes of 13 x 11 leave the interlace passes with partial blocks at the edges.
	png.height = 11;
	png.colourType = 2;
	for (int y = 0; y < png.height; ++y)
	{
		Bytes row;
		for (int x = 0; x < png.width; ++x)
			append(row, {uint8_t(x * 10), uint8_t(y * 20), uint8_t(x + y)});
		png.rows.push_back(row);
	}
	png.interlaced = true;
	Opened interlaced(writePng(png));
	png.interlaced = false;
	Opened plain(writePng(png));
	const Bytes a = readAll(interlaced.reader, SurfaceFormat::B8G8R8);
	EXPECT_EQ(readAll(plain.reader, SurfaceFormat::B8G8R8), a);
	// Pixel (6, 10) has red 6 * 10 = 60 and green 10 * 20 = 200.
	EXPECT_EQ(60, a[size_t((10 * 13 + 6) * 3)]);
	EXPECT_EQ(200, a[size_t((10 * 13 + 6) * 3 + 1)]);
}

TEST(PngReaderTest, DamagedFilesFailCleanly)
{
	EXPECT_EQ("png_check_sig failed while loading \"ByteArrayInputStream\". File is not png?",
		openFailure(Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}));

	PngImage png = image(2, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
	const Bytes whole = writePng(png);

	// Cut inside the image data: the stream comes up short.
	const Bytes truncated(whole.begin(), whole.begin() + 50);
	EXPECT_EQ("Failed to read", openFailure(truncated).substr(0, 14));

	// A flipped byte in the header chunk fails its CRC check inside libpng.
	Bytes corrupt = whole;
	// Byte 17 lies in the header's width field, so the stored CRC no longer matches.
	corrupt[17] ^= 0xFF;
	const std::string message = openFailure(corrupt);
	EXPECT_EQ(0u, message.find("libpng failed while loading \"ByteArrayInputStream\": ")) << message;
	EXPECT_NE(std::string::npos, message.find("CRC")) << message;
}

TEST(PngReaderTest, OversizedImagesAreRefusedBeforeTheirRowsAreAllocated)
{
	// One column over the 16384 limit. The row holds 16385 grey samples.
	PngImage wide = image(0, 8, {Bytes(16385, 7)});
	wide.width = 16385;
	EXPECT_EQ("Invalid image size (16385 x 1) in ByteArrayInputStream", openFailure(writePng(wide)));
}

// A stream that fails the way a file does when the device gives up.
class FailingStream : public io::ByteArrayInputStream
{
public:
	FailingStream(const Bytes& b, int failAt) : ByteArrayInputStream(b.data(), int(b.size())), m_left(failAt) {}
	int read(void* dst, int n) override
	{
		// A request larger than the bytes left throws before any are consumed, even if part of it
		// could be served.
		if (n > m_left)
			throw io::IOException(lang::Format("Device error in {0}", toString()));
		m_left -= n;
		return ByteArrayInputStream::read(dst, n);
	}

private:
	int m_left;
};

TEST(PngReaderTest, StreamExceptionsPassThroughUnchanged)
{
	const Bytes whole = writePng(image(2, 8, {{1, 2, 3, 4, 5, 6}}));
	// 40 bytes is past the signature and header chunk (33 bytes), so the failure comes while later
	// chunks are read. The IOException must reach the caller as is, not rewritten into a libpng
	// message.
	lang::Ptr<FailingStream> in = new FailingStream(whole, 40);
	try
	{
		ImageReader reader(in, io::FILEFORMAT_PNG);
		FAIL() << "the stream's failure must reach the caller";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Device error in ByteArrayInputStream", messageOf(e));
	}
}

} // namespace
