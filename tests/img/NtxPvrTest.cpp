// Tests of the NTX and PVR readers: headers, palettes, compressed bodies, mip chains and damaged files.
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

// Writes a 52-byte header of thirteen little-endian 32-bit words. The default headerSize matches
// what is written; any other value changes only the first word, which the reader checks (44 is
// refused below). mipCount counts the levels after the first, so 8 gives 9 levels and 0 gives one.
// The low byte of flags selects the pixel type as the tests use it: 0x19 reads as
// RGB_PVRTC_GL_4BPP, 0x8018 as RGBA_PVRTC_GL_2BPP, 0x1A as plain 32-bit pixels and 0x36 as ETC1.
Bytes pvrHeader(int width, int height, int mipCount, uint32_t flags, int faces = 1, int headerSize = 52)
{
	Bytes b;
	put32(b, uint32_t(headerSize));
	// Height is stored before width, so the two swap places relative to the parameter order.
	put32(b, uint32_t(height));
	put32(b, uint32_t(width));
	put32(b, uint32_t(mipCount));
	put32(b, flags);
	put32(b, 0);	// data size, not used
	put32(b, 32);	// bit count
	for (int i = 0; i < 4; ++i)
		put32(b, 0); // masks
	put32(b, 0x21525650); // identifier, not checked
	// Count of surfaces per level: 1 for a plain texture, 6 for a cube map; 0 and 7 are refused.
	put32(b, uint32_t(faces));
	return b;
}

// A 4 x 2 R5G6B5 NTX with a 16-entry palette: entry i is (i * 2) in red.
Bytes paletteNtx(int flags)
{
	// The body is 16 two-byte palette entries (32 bytes) and then 8 one-byte indices, two rows of
	// 4.
	Bytes file = ntxHeader(260, 4, 2, SurfaceFormat::R5G6B5, 16, flags);
	// (i * 2) << 11 puts the value in the top five bits, which are red in R5G6B5; entry 15 holds
	// red 30.
	for (uint32_t i = 0; i < 16; ++i)
		put16(file, (i * 2) << 11);
	// Row 0 uses indices 0 to 3 and row 1 uses 15 down to 12, so both ends of the palette are
	// reached.
	append(file, {0, 1, 2, 3, 15, 14, 13, 12});
	return file;
}

TEST(NtxPvrTest, NTXVersionIsChecked)
{
	// Version 261 is one above the accepted range, which ends at 260.
	EXPECT_EQ("NTX file ByteArrayInputStream has incorrect version (261, expected to be from 259 to 260",
		openFailure(ntxHeader(261, 1, 1, SurfaceFormat::A8R8G8B8, 0, 0), io::FILEFORMAT_NTX));
}

TEST(NtxPvrTest, NTXPaletteImagesReadAsP8)
{
	// Flags 0 and 1 must give the same result. Flag 2 marks a compressed body and is tested
	// separately.
	for (int flags : {0, 1})
	{
		lang::Ptr<io::ByteArrayInputStream> in = streamOf(paletteNtx(flags));
		ImageReader reader(in, io::FILEFORMAT_NTX);
		EXPECT_EQ(SurfaceFormat::P8, reader.getFormat().type());
		EXPECT_EQ(SurfaceFormat::R5G6B5, reader.getPaletteFormat().type());
		// Entries are little-endian, so entry 3 (6 << 11 = 0x3000) has its high byte 0x30 = 48 = 3
		// * 2 << 3 at byte 7.
		EXPECT_EQ(3 * 2 << 3, reader.getPalette()[7]); // high byte of entry 3: red 6 at bits 11..15
		// The palette format as destination expands the indices through the palette.
		uint16_t out[8] = {0};
		// The pitch of 8 bytes is 4 pixels of 2 bytes each.
		reader.readSurface(out, 8, 4, 2, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
		const uint16_t expected[8] = {0 << 11, 2 << 11, 4 << 11, 6 << 11, 30u << 11, 28 << 11, 26 << 11, 24 << 11};
		for (int i = 0; i < 8; ++i)
			EXPECT_EQ(expected[i], out[i]) << "flags " << flags << " pixel " << i;
	}
}

TEST(NtxPvrTest, NTXRowsConvertIntoOtherFormats)
{
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(paletteNtx(0));
	ImageReader reader(in, io::FILEFORMAT_NTX);
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	// Pixel 1 uses index 1, which is red 2 in five bits. It widens to 0x10 = 2 << 3. Pixel 4 uses
	// index 15, which is red 30 and widens to 0xF0: the bits are shifted, not repeated into the
	// low three.
	EXPECT_EQ(0xFF100000u, pixel32(pixels, 1));
	EXPECT_EQ(0xFFF00000u, pixel32(pixels, 4));
}

TEST(NtxPvrTest, NTXPlainRowsReadStraightIntoMatchingSurfaces)
{
	// Version 259, the lowest accepted. Without a palette, the 16 body bytes are the four pixels
	// themselves.
	Bytes file = ntxHeader(259, 2, 2, SurfaceFormat::A8R8G8B8, 0, 0);
	for (uint32_t v : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u})
		put32(file, v);
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_NTX);
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	EXPECT_EQ(0x11111111u, pixel32(pixels, 0));
	EXPECT_EQ(0x44444444u, pixel32(pixels, 3));
	// Nothing is left in the stream, so the reader consumed exactly the 16 pixel bytes.
	EXPECT_EQ(0, in->available());
}

TEST(NtxPvrTest, CompressedNTXBodiesDecodeBeforeReading)
{
	// The body (palette and rows) of the palette image, as 16-bit units.
	const Bytes plain = paletteNtx(0);
	// Skips the 14-byte NTX header. The 40-byte body becomes 20 units.
	const Bytes body(plain.begin() + 14, plain.end());
	std::vector<uint16_t> units;
	// Bytes pair up little-endian. The body length is even, so body[i + 1] is always in range.
	for (size_t i = 0; i < body.size(); i += 2)
		units.push_back(uint16_t(body[i] | body[i + 1] << 8));

	// Flag 2 makes the body a 32-bit unit count followed by the Huffman-coded units.
	Bytes file = ntxHeader(260, 4, 2, SurfaceFormat::R5G6B5, 16, 2);
	put32(file, uint32_t(units.size()));
	append(file, huffmanCode(units));
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_NTX);
	EXPECT_EQ(SurfaceFormat::P8, reader.getFormat().type());
	const Bytes pixels = readAll(reader, SurfaceFormat::A8R8G8B8);
	EXPECT_EQ(0xFF100000u, pixel32(pixels, 1));
	// Pixel 7 uses index 12, which is red 24, and 24 << 3 = 0xC0.
	EXPECT_EQ(0xFFC00000u, pixel32(pixels, 7));

	// A unit count beyond the body, or coded data that does not decode, is refused.
	Bytes oversized = ntxHeader(260, 4, 2, SurfaceFormat::R5G6B5, 16, 2);
	// One million units is far more than the 20 that the coded data holds. The message prints the
	// count with %g, as 1e+06.
	put32(oversized, 1000000);
	append(oversized, huffmanCode(units));
	EXPECT_EQ("NTX file ByteArrayInputStream has invalid compressed size (1e+06)",
		openFailure(oversized, io::FILEFORMAT_NTX));

	Bytes damaged = file;
	// Cutting 3 bytes from the coded data is enough to make the constructor throw, because the
	// body is decoded when the file is opened.
	damaged.resize(damaged.size() - 3);
	lang::Ptr<io::ByteArrayInputStream> damagedIn = streamOf(damaged);
	EXPECT_THROW(ImageReader(damagedIn, io::FILEFORMAT_NTX), io::IOException);
}

TEST(NtxPvrTest, NTXHeaderValuesAreChecked)
{
	const struct
	{
		Bytes file;
		const char* message;
	} cases[] = {
		{ntxHeader(260, 1, 1, 44, 0, 0), "NTX file ByteArrayInputStream has unsupported pixel format (44)"},
		{ntxHeader(260, 1, 1, SurfaceFormat::P4, 0, 0), "NTX file ByteArrayInputStream has unsupported pixel format (10)"},
		{ntxHeader(260, 4, 4, SurfaceFormat::DXT1, 0, 0), "NTX file ByteArrayInputStream has unsupported pixel format (26)"},
		{ntxHeader(260, 1, 1, SurfaceFormat::A8R8G8B8, 257, 0),
			"NTX file ByteArrayInputStream has too large a palette (257 entries)"},
		{ntxHeader(260, 1, 1, SurfaceFormat::A16B16G16R16F, 2, 0),
			"NTX file ByteArrayInputStream has too large a palette (2 entries)"},
		{ntxHeader(260, 0, 4, SurfaceFormat::A8R8G8B8, 0, 0), "Invalid image size (0 x 4) in ByteArrayInputStream"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, openFailure(c.file, io::FILEFORMAT_NTX));

	// A palette of exactly 1024 bytes is fine.
	Bytes largest = ntxHeader(260, 1, 1, SurfaceFormat::A8R8G8B8, 256, 0);
	// 256 entries of 4 bytes fill 1024 bytes. One more byte is the single index of the 1 x 1
	// image.
	append(largest, Bytes(1024 + 1, 0));
	// The helper returns "opened" when the constructor does not throw.
	EXPECT_EQ("opened", openFailure(largest, io::FILEFORMAT_NTX));
}

TEST(NtxPvrTest, PVRTCMipChainIsReadWhole)
{
	// 256 x 256 at 4 bits per pixel is 32768 bytes, and each level is a quarter of the one before.
	// From 8 x 8 down, every level stays at 32 bytes. Each level is filled with its number plus
	// one so that reads can be told apart.
	Bytes file = pvrHeader(256, 256, 8, 0x19);
	const int sizes[9] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
	for (int level = 0; level < 9; ++level)
		append(file, Bytes(size_t(sizes[level]), uint8_t(level + 1)));
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_PVR);
	EXPECT_EQ(SurfaceFormat::RGB_PVRTC_GL_4BPP, reader.getFormat().type());
	EXPECT_EQ(9, reader.getMipLevels());

	// Each read delivers the next level unchanged and moves the size on.
	Bytes level0(32768, 0);
	// The destination format equals the file's, so the level is copied unchanged. Pitch 0 is
	// passed for this block data.
	reader.readSurface(level0.data(), 0, 256, 256, SurfaceFormat::RGB_PVRTC_GL_4BPP, nullptr, SurfaceFormat());
	EXPECT_EQ(1, level0[32767]);
	// The reported size halves after each read and describes the next level.
	EXPECT_EQ(128, reader.getWidth());
	Bytes level1(8192, 0);
	reader.readSurface(level1.data(), 0, 128, 128, SurfaceFormat::RGB_PVRTC_GL_4BPP, nullptr, SurfaceFormat());
	EXPECT_EQ(2, level1[0]);
	EXPECT_EQ(64, reader.getHeight());
}

TEST(NtxPvrTest, PVRPixelTypes)
{
	// The reported 32 is the flags' low byte 0x20, a type the reader does not support.
	EXPECT_EQ("Unsupported surface format 32 while reading PVR texture: ByteArrayInputStream",
		openFailure(pvrHeader(4, 4, 0, 0x20), io::FILEFORMAT_PVR));

	Bytes alpha = pvrHeader(8, 8, 0, 0x8018);
	// 32 bytes is 16 x 8 pixels at 2 bits, the smallest block data for this type.
	append(alpha, Bytes(32, 0));
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(alpha);
	ImageReader reader(in, io::FILEFORMAT_PVR);
	EXPECT_EQ(SurfaceFormat::RGBA_PVRTC_GL_2BPP, reader.getFormat().type());
}

TEST(NtxPvrTest, PVRPlainAndETC1LevelsConvert)
{
	Bytes plain = pvrHeader(2, 1, 0, 0x1A);
	// 0xFFFF0000 is opaque red and 0xFF0000FF opaque blue, written little-endian as A8R8G8B8.
	put32(plain, 0xFFFF0000);
	put32(plain, 0xFF0000FF);
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(plain);
	ImageReader reader(in, io::FILEFORMAT_PVR);
	uint16_t out[2];
	reader.readSurface(out, 4, 2, 1, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
	// Red and blue land in R5G6B5 as 0xF800 and 0x001F.
	EXPECT_EQ(0xF800, out[0]);
	EXPECT_EQ(0x001F, out[1]);
	// Every level has been delivered.
	EXPECT_THROW(reader.readSurface(out, 4, 2, 1, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat()), io::IOException);

	// A 6 x 6 ETC1 level is 2 x 2 blocks; decoded into A8R8G8B8 or copied as it is.
	Bytes etc = pvrHeader(6, 6, 0, 0x36);
	for (int block = 0; block < 4; ++block)
		append(etc, {0xF8, 0x00, 0x00, 0x02, 0, 0, 0, 0});
	lang::Ptr<io::ByteArrayInputStream> etcIn = streamOf(etc);
	ImageReader decoded(etcIn, io::FILEFORMAT_PVR);
	const Bytes pixels = readAll(decoded, SurfaceFormat::A8R8G8B8);
	// Pixel 35 is the last one (row 5, column 5) and lies in the fourth block.
	EXPECT_EQ(0xFFFF0202u, pixel32(pixels, 35));

	lang::Ptr<io::ByteArrayInputStream> etcIn2 = streamOf(etc);
	ImageReader copied(etcIn2, io::FILEFORMAT_PVR);
	Bytes blocks(32, 0);
	copied.readSurface(blocks.data(), 0, 6, 6, SurfaceFormat::ETC1_RGB_4BPP, nullptr, SurfaceFormat());
	// Byte 24 is the first byte of the fourth block, showing that the blocks arrive in file order.
	EXPECT_EQ(0xF8, blocks[24]);
}

TEST(NtxPvrTest, PVRCubeMapsHoldEveryLevelOfEveryFace)
{
	// Each face holds a 2 x 2 level (4 pixels) and then a 1 x 1 level. Each pixel carries its face
	// number in the low byte, and the small level also has 0xF0 set.
	Bytes file = pvrHeader(2, 2, 1, 0x1A, 6);
	for (uint32_t face = 0; face < 6; ++face)
	{
		for (int i = 0; i < 4; ++i)
			put32(file, 0xFF000000 | face);
		put32(file, 0xFF0000F0 | face);
	}
	lang::Ptr<io::ByteArrayInputStream> in = streamOf(file);
	ImageReader reader(in, io::FILEFORMAT_PVR);
	EXPECT_EQ(2, reader.getMipLevels());
	uint32_t out[4];
	// Reads return both levels of face 0 before face 1. The third read is therefore face 1 at full
	// size, and its pitch of 8 is 2 pixels of 4 bytes.
	reader.readSurface(out, 8, 2, 2, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
	reader.readSurface(out, 4, 1, 1, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
	reader.readSurface(out, 8, 2, 2, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
	EXPECT_EQ(0xFF000001u, out[3]); // face 1, level 0
}

TEST(NtxPvrTest, PVRHeaderValuesAreChecked)
{
	const struct
	{
		Bytes file;
		const char* message;
	} cases[] = {
		{pvrHeader(4, 4, 0, 0x1A, 1, 44), "PVR file ByteArrayInputStream has unsupported header size (44)"},
		{pvrHeader(4, 4, 15, 0x1A), "PVR file ByteArrayInputStream has invalid mip map count (15)"},
		{pvrHeader(4, 4, 0, 0x1A, 0), "PVR file ByteArrayInputStream has invalid number of surfaces (0)"},
		{pvrHeader(4, 4, 0, 0x1A, 7), "PVR file ByteArrayInputStream has invalid number of surfaces (7)"},
		{pvrHeader(0, 4, 0, 0x1A), "Invalid image size (0 x 4) in ByteArrayInputStream"},
		// A size the file cannot hold is refused before anything is allocated for it (numbers print as %g).
		{pvrHeader(16384, 16384, 0, 0x1A), "Failed to read 1.07374e+09 bytes from ByteArrayInputStream"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, openFailure(c.file, io::FILEFORMAT_PVR));

	Bytes shortData = pvrHeader(2, 2, 0, 0x1A);
	// A 2 x 2 image of 32-bit pixels needs 16 bytes. With 15 given, opening fails, because the
	// level is read when the file is opened.
	append(shortData, Bytes(15, 0));
	EXPECT_EQ("Failed to read 16 bytes from ByteArrayInputStream", openFailure(shortData, io::FILEFORMAT_PVR));
}

} // namespace
