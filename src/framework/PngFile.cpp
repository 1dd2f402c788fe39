// Writes an RGBA picture as a PNG file (the shell's screenshots).
#include "framework/PngFile.h"

#include "io/IOException.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace framework
{

namespace
{
/** Writes the picture to an open file; false when libpng fails. */
bool writeRows(FILE* file, int width, int height, const std::vector<uint8_t>& rgba)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (!png)
		return false;
	png_infop info = png_create_info_struct(png);
	// A missing info struct, or any libpng error later in this function, arrives here, because
	// libpng reports errors by jumping back to the point saved by setjmp. Both structs are then
	// freed and false is returned.
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int y = 0; y < height; ++y)
		png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * size_t(width) * 4]));
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}
} // namespace

void writePngFile(const lang::String& path, int width, int height, const std::vector<uint8_t>& rgba)
{
	if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
		throw io::IOException(lang::Format("No picture to write to {0}", path));
	// The picture is written to path + ".part", so path itself stays as it was until the rename
	// succeeds.
	const lang::String temporary = path + ".part";
	FILE* file = fopen(temporary.c_str(), "wb");
	if (!file)
		throw io::IOException(lang::Format("Failed to open {0} for writing: {1}", temporary, strerror(errno)));
	const bool written = writeRows(file, width, height, rgba);
	// fclose is checked on its own because buffered bytes may fail to reach the disk only when the
	// file closes.
	const bool closed = fclose(file) == 0;
	if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0)
	{
		// If writing, closing or renaming fails, the partial file is removed before the exception
		// is thrown.
		remove(temporary.c_str());
		throw io::IOException(lang::Format("Failed to write the picture {0}", path));
	}
}

} // framework
