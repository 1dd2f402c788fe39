// Image files the graphics tests make and compare: PNG through libpng, PVR containers.
#include "ImageFiles.h"

#include "gr/SurfaceFormat.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace grtest
{

namespace
{
// The header has 13 little-endian words (size, height, width, mip count, flags, data size, bit
// count, four masks, identifier, face count), and 13 × 4 = 52.
const int PVR_HEADER_SIZE = 52;

// Writes the low byte first, so 52 is stored as 34 00 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		b.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

bool writePNG(const std::string& path, int width, int height, const Pixels& rgba)
{
	png_image image;
	// The libpng simplified API needs the png_image zeroed apart from its version.
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(width);
	image.height = png_uint_32(height);
	image.format = PNG_FORMAT_RGBA;
	// A row stride of 0 tells libpng the rows are packed at width × 4 bytes.
	return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool readPNG(const std::string& path, int& width, int& height, Pixels& rgba)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	// The format is set after the header is read, so finish_read converts any source PNG to 8-bit
	// RGBA.
	image.format = PNG_FORMAT_RGBA;
	rgba.assign(PNG_IMAGE_SIZE(image), 0);
	if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
	{
		// Only this failure path frees the image here.
		png_image_free(&image);
		return false;
	}
	width = int(image.width);
	height = int(image.height);
	return true;
}

std::vector<uint8_t> makePVR(int width, int height, int levels, int pixelType, int flags, int format, uint8_t fill)
{
	const gr::SurfaceFormat f(static_cast<gr::SurfaceFormat::SurfaceFormatType>(format));
	std::vector<uint8_t> data;
	put32(data, PVR_HEADER_SIZE);
	put32(data, uint32_t(height));
	put32(data, uint32_t(width));
	// The header stores the number of levels below the top one, so 1 level is written as 0.
	put32(data, uint32_t(levels - 1));
	put32(data, uint32_t(pixelType | flags));
	put32(data, 0);							  // data size, not used
	put32(data, uint32_t(f.bitsPerPixel())); // bit count
	for (int i = 0; i < 4; ++i)
		put32(data, 0); // channel masks, not used
	put32(data, 0x21525650);				  // identifier, not checked
	put32(data, 1);							  // one face
	for (int j = 0; j < levels; ++j)
	{
		// Each level halves both sides and stops at 1; for 8x2, level 2 is 2x1.
		const int w = width >> j > 1 ? width >> j : 1;
		const int h = height >> j > 1 ? height >> j : 1;
		data.insert(data.end(), size_t(f.getByteSize(w, h)), fill);
	}
	return data;
}

::testing::AssertionResult matchesExpected(const std::string& name, int width, int height, const Pixels& rgba,
	int tolerance)
{
	const std::string expectedPath = std::string(ENGINE_GR_EXPECTED_DIR) + "/" + name + ".png";
	const char* update = std::getenv("ENGINE_UPDATE_EXPECTED");
	// In update mode the pictures are not compared at all: the actual pixels become the expected
	// file and the check passes.
	if (update && std::strcmp(update, "1") == 0)
	{
		if (!writePNG(expectedPath, width, height, rgba))
			return ::testing::AssertionFailure() << "cannot write " << expectedPath;
		return ::testing::AssertionSuccess() << "wrote " << expectedPath;
	}

	int w = 0, h = 0;
	Pixels expected;
	if (!readPNG(expectedPath, w, h, expected))
		return ::testing::AssertionFailure() << "cannot read " << expectedPath;
	if (w != width || h != height)
		return ::testing::AssertionFailure()
			<< name << ": size " << width << "x" << height << ", expected " << w << "x" << h;

	int differing = 0;
	std::string first;
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			// The index is (y × width + x) × 4, so on a width of 10, pixel (3, 2) starts at byte
			// 92.
			const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
			for (int c = 0; c < 4; ++c)
			{
				if (std::abs(int(rgba[at + c]) - int(expected[at + c])) > tolerance)
				{
					if (differing == 0)
					{
						char text[160];
						std::snprintf(text, sizeof(text), "first at (%d, %d): %d %d %d %d, expected %d %d %d %d", x, y,
							rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3], expected[at], expected[at + 1],
							expected[at + 2], expected[at + 3]);
						first = text;
					}
					++differing;
					// One differing channel is enough; the break moves on to the next pixel, so
					// each pixel is counted once.
					break;
				}
			}
		}
	}
	if (differing == 0)
		return ::testing::AssertionSuccess();
	// On a mismatch the actual picture goes into the scratch root, and the write result is not
	// checked.
	const std::string actualPath = testsupport::scratchRoot() + "/" + name + "-actual.png";
	writePNG(actualPath, width, height, rgba);
	return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, " << first
										 << "; the picture is in " << actualPath;
}

} // grtest
