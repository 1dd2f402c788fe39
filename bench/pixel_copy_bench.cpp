// Converting a 1024 x 1024 A8R8G8B8 surface to R5G6B5 with the pixel converter: in one run and row by row.
#include "gr/SurfaceFormat.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// The surface is 1024 x 1024, so one conversion covers 1,048,576 pixels.
constexpr int SIDE = 1024;

// Fills the surface from a linear congruential sequence with a fixed seed, so neighbouring pixels
// differ and both benchmarks convert exactly the same data.
std::vector<uint32_t> makeSurface()
{
	std::vector<uint32_t> pixels(size_t(SIDE) * SIDE);
	uint32_t v = 0x12345678;
	for (uint32_t& p : pixels)
	{
		v = v * 1664525u + 1013904223u;
		p = v;
	}
	return pixels;
}

void BM_CopyPixelsWholeSurface(benchmark::State& state)
{
	const std::vector<uint32_t> src = makeSurface();
	std::vector<uint16_t> dst(size_t(SIDE) * SIDE);
	const gr::SurfaceFormat rgb565(gr::SurfaceFormat::R5G6B5);
	for (auto _ : state)
	{
		// One call converts all 1,048,576 pixels, so whatever a call costs apart from its pixels
		// is paid once per iteration.
		rgb565.copyPixels(dst.data(), gr::SurfaceFormat(), nullptr, gr::SurfaceFormat::A8R8G8B8, src.data(),
			gr::SurfaceFormat(), nullptr, SIDE * SIDE);
		// Nothing reads dst afterwards, and this stops the converted pixels from being treated as
		// unused.
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}
BENCHMARK(BM_CopyPixelsWholeSurface)->Unit(benchmark::kMicrosecond);

void BM_CopyPixelsRowByRow(benchmark::State& state)
{
	const std::vector<uint32_t> src = makeSurface();
	std::vector<uint16_t> dst(size_t(SIDE) * SIDE);
	const gr::SurfaceFormat rgb565(gr::SurfaceFormat::R5G6B5);
	for (auto _ : state)
	{
		// There are 1,024 calls of 1,024 pixels each, with row y starting at y * 1024 in both
		// buffers; beside the whole-surface run, the difference is the cost of the extra calls.
		for (int y = 0; y < SIDE; ++y)
			rgb565.copyPixels(&dst[size_t(y) * SIDE], gr::SurfaceFormat(), nullptr, gr::SurfaceFormat::A8R8G8B8,
				&src[size_t(y) * SIDE], gr::SurfaceFormat(), nullptr, SIDE);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}
BENCHMARK(BM_CopyPixelsRowByRow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
