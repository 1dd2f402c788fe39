// PNG files for the writer, through libpng.
#include "PngFile.h"

#include "ByteWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace vx3d
{

namespace
{
const int PNG_SIGNATURE_BYTES = 8;
const int RGBA_BYTES = 4;

struct FileCloser
{
	// fclose runs whenever a File leaves scope, including when a WriteError is thrown.
	void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File open(const std::string& path, const char* mode)
{
	File f(std::fopen(path.c_str(), mode));
	if (!f)
		throw WriteError("cannot open " + path);
	return f;
}

// libpng must not return from its error handler: jump back to the setjmp of the caller.
void onError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

// Warnings are ignored; only errors, through onError, stop reading or writing.
void onWarning(png_structp, png_const_charp) {}
} // namespace

void readPngSize(const std::string& path, int* width, int* height)
{
	File f = open(path, "rb");
	unsigned char signature[PNG_SIGNATURE_BYTES];
	// The signature is read and checked before libpng is set up, so a non-PNG file gets its own
	// message; png_set_sig_bytes later tells libpng these 8 bytes are already consumed.
	if (std::fread(signature, 1, PNG_SIGNATURE_BYTES, f.get()) != PNG_SIGNATURE_BYTES ||
		png_sig_cmp(signature, 0, PNG_SIGNATURE_BYTES) != 0)
		throw WriteError(path + " is not a PNG file");
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
	// The info struct is only made when the read struct exists, and a failure of either destroys
	// what was made before throwing.
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info)
	{
		png_destroy_read_struct(&png, nullptr, nullptr);
		throw WriteError("out of memory reading " + path);
	}
	// volatile keeps the value set after a longjmp back into this function.
	volatile bool failed = false;
	// setjmp returns non-zero when onError jumps back; either way control reaches
	// png_destroy_read_struct, so libpng's structures are freed before any throw.
	if (setjmp(png_jmpbuf(png)))
	{
		failed = true;
	}
	else
	{
		png_init_io(png, f.get());
		png_set_sig_bytes(png, PNG_SIGNATURE_BYTES);
		png_read_info(png, info);
		*width = static_cast<int>(png_get_image_width(png, info));
		*height = static_cast<int>(png_get_image_height(png, info));
	}
	png_destroy_read_struct(&png, &info, nullptr);
	if (failed)
		throw WriteError(path + " is a damaged PNG file");
}

void writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
	// The pixel count must match exactly: a 2 x 3 image needs 2 * 3 * 4 = 24 bytes.
	if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * RGBA_BYTES)
		throw WriteError("the pixels do not match a " + std::to_string(width) + " x " + std::to_string(height) +
			" RGBA image");
	File f = open(path, "wb");
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info)
	{
		png_destroy_write_struct(&png, nullptr);
		throw WriteError("out of memory writing " + path);
	}
	// One pointer per row into rgba, top to bottom; the const_cast is there because
	// png_write_image takes non-const row pointers.
	std::vector<png_bytep> rows(height);
	for (int y = 0; y < height; ++y)
		rows[y] = const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * RGBA_BYTES);
	volatile bool failed = false;
	if (setjmp(png_jmpbuf(png)))
	{
		failed = true;
	}
	else
	{
		png_init_io(png, f.get());
		png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
			PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		png_write_image(png, rows.data());
		png_write_end(png, nullptr);
	}
	png_destroy_write_struct(&png, &info);
	if (failed)
		throw WriteError("failed to write " + path);
	// Flushing before File closes the stream reports buffered write errors that fclose in the
	// closer would not.
	if (std::fflush(f.get()) != 0)
		throw WriteError("failed to write " + path);
}

} // vx3d
