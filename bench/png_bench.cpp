// Decoding a 1024 x 1024 RGBA PNG through the engine's image reader beside libpng's simplified API.
#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr int SIDE = 1024;
constexpr int BYTES_PER_PIXEL = 4;

// This is libpng's write callback. The io pointer given to png_set_write_fn is the output vector,
// and each chunk of encoded bytes is appended to its end.
void appendBytes(png_structp png, png_bytep data, size_t length)
{
	std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

// The output lives in memory, so a flush has nothing to do.
void flushNothing(png_structp)
{
}

/** Game-art-like content: smooth gradients with an alpha ramp and some noise, so it compresses as art does. */
std::vector<uint8_t> makePng()
{
	std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * BYTES_PER_PIXEL);
	uint32_t noise = 12345;
	for (int y = 0; y < SIDE; ++y)
	{
		for (int x = 0; x < SIDE; ++x)
		{
			noise = noise * 1103515245u + 12345u;
			uint8_t* p = &pixels[(size_t(y) * SIDE + x) * BYTES_PER_PIXEL];
			// Red and green rise by one every four pixels, from 0 to 255 across the side. Blue is
			// a diagonal ramp plus 0 to 7 taken from the generator's upper bits. Alpha is 255 on
			// the left half, then falls to 0 at x = 1023 (255 - 511 / 2).
			p[0] = uint8_t(x / 4);
			p[1] = uint8_t(y / 4);
			p[2] = uint8_t((x + y) / 8 + ((noise >> 16) & 7));
			p[3] = uint8_t(x < 512 ? 255 : 255 - (x - 512) / 2);
		}
	}
	std::vector<uint8_t> file;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// Each row pointer starts SIDE * 4 = 4,096 bytes after the previous one, since png_write_image
	// takes one pointer per row.
	std::vector<png_bytep> rows(SIDE);
	for (int y = 0; y < SIDE; ++y)
		rows[size_t(y)] = &pixels[size_t(y) * SIDE * BYTES_PER_PIXEL];
	png_set_write_fn(png, &file, appendBytes, flushNothing);
	png_set_IHDR(png, info, SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows.data());
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return file;
}

const std::vector<uint8_t>& pngFile()
{
	// The PNG is encoded once, on first use, and shared by both benchmarks, so encoding stays out
	// of every timed loop.
	static const std::vector<uint8_t> file = makePng();
	return file;
}

void BM_ImageReaderPng(benchmark::State& state)
{
	const std::vector<uint8_t>& file = pngFile();
	io::ByteArrayInputStream in(file.data(), int(file.size()));
	std::vector<uint8_t> surface(size_t(SIDE) * SIDE * BYTES_PER_PIXEL);
	for (auto _ : state)
	{
		// Rewinds the one shared stream so that each new reader starts from the file's first byte.
		in.seek(0, io::InputStream::SEEK_FROM_BEGIN);
		img::ImageReader reader(&in, io::FILEFORMAT_PNG);
		reader.readSurface(surface.data(), SIDE * BYTES_PER_PIXEL, SIDE, SIDE, gr::SurfaceFormat::A8B8G8R8, nullptr,
			gr::SurfaceFormat());
		benchmark::DoNotOptimize(surface.data());
	}
	// The bytes counted are the decoded output, 4 MiB per iteration, not the compressed file.
	state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * BYTES_PER_PIXEL);
}
BENCHMARK(BM_ImageReaderPng)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedApi(benchmark::State& state)
{
	const std::vector<uint8_t>& file = pngFile();
	std::vector<uint8_t> surface(size_t(SIDE) * SIDE * BYTES_PER_PIXEL);
	for (auto _ : state)
	{
		// The simplified API needs the struct zeroed and its version set before a read begins.
		png_image image = {};
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
		{
			state.SkipWithError("libpng could not read the image");
			break;
		}
		image.format = PNG_FORMAT_RGBA;
		// A row stride of 0 lets libpng work out the length of each row from the width and the
		// format.
		png_image_finish_read(&image, nullptr, surface.data(), 0, nullptr);
		benchmark::DoNotOptimize(surface.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * SIDE * SIDE * BYTES_PER_PIXEL);
}
BENCHMARK(BM_LibpngSimplifiedApi)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
