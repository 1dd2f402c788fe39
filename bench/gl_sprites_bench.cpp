// Frames of 10,000 textured sprites: the context's 2D drawing against plain GLES1 client-array loops.
// On a busy machine Mesa's rasteriser threads make the figures jumpy; LP_NUM_THREADS=0 keeps them steady.
#include "PlainGLES1.h"

#include "gr/EGL_Context.h"
#include "gr/GLFunctions.h"
#include "gr/Image.h"
#include "lang/Ptr.h"
#include "support/GLTestWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

const int SCREEN_WIDTH = 480;
const int SCREEN_HEIGHT = 320;
const int SPRITES = 10000;
const int SPRITE_SIDE = 16;
const int SHEET_SIDE = 64;
const int SHEET_CELLS = SHEET_SIDE / SPRITE_SIDE;
const uint32_t CLEAR_COLOUR = 0xFF202040;
const int FLOATS_PER_VERTEX = 5; // x, y, z, s, t
const int VERTICES_PER_QUAD = 6;
const int CORNERS_PER_QUAD = plaingles1::CORNERS;

struct Sprite
{
	float x, y;
	int cell;
};

// The same sprites for both loops: spread over the screen, each showing one cell of the sheet.
std::vector<Sprite> makeSprites()
{
	std::vector<Sprite> sprites(SPRITES);
	uint32_t seed = 12345;
	for (Sprite& s : sprites)
	{
		seed = seed * 1664525u + 1013904223u;
		s.x = float(seed % (SCREEN_WIDTH - SPRITE_SIDE));
		seed = seed * 1664525u + 1013904223u;
		s.y = float(seed % (SCREEN_HEIGHT - SPRITE_SIDE));
		s.cell = int(seed >> 28) % (SHEET_CELLS * SHEET_CELLS);
	}
	return sprites;
}

// A sheet of 4 x 4 cells, each a disc of its own colour on transparent black (alpha premultiplied).
std::vector<uint8_t> makeSheet()
{
	std::vector<uint8_t> rgba(size_t(SHEET_SIDE) * SHEET_SIDE * 4);
	for (int y = 0; y < SHEET_SIDE; ++y)
	{
		for (int x = 0; x < SHEET_SIDE; ++x)
		{
			const int cell = (y / SPRITE_SIDE) * SHEET_CELLS + x / SPRITE_SIDE;
			const int dx = x % SPRITE_SIDE - SPRITE_SIDE / 2;
			const int dy = y % SPRITE_SIDE - SPRITE_SIDE / 2;
			const bool inside = dx * dx + dy * dy < (SPRITE_SIDE / 2) * (SPRITE_SIDE / 2);
			uint8_t* p = &rgba[(size_t(y) * SHEET_SIDE + x) * 4];
			p[0] = inside ? uint8_t(cell * 16) : 0;
			p[1] = inside ? uint8_t(255 - cell * 16) : 0;
			p[2] = inside ? 128 : 0;
			p[3] = inside ? 255 : 0;
		}
	}
	return rgba;
}

// The frame ends when GL has drawn it; both loops wait the same way.
void finishFrame()
{
	gr::gl.glFinish();
}

void reportRate(benchmark::State& state)
{
	state.counters["sprites/s"] =
		benchmark::Counter(double(SPRITES) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ContextSprites(benchmark::State& state)
{
	testsupport::GLTestWindow window(SCREEN_WIDTH, SCREEN_HEIGHT);
	if (!window.ok())
	{
		state.SkipWithError(window.error().c_str());
		return;
	}
	lang::Ptr<gr::EGL_Context> context = gr::EGL_Context::create(SCREEN_WIDTH, SCREEN_HEIGHT, 0, finishFrame);
	lang::Ptr<gr::Image> sheet = context->createImage(SHEET_SIDE, SHEET_SIDE, 0, gr::SurfaceFormat::A8B8G8R8, 0);
	const std::vector<uint8_t> pixels = makeSheet();
	sheet->upload(0, 0, pixels.data(), SHEET_SIDE * 4, 0, SHEET_SIDE, SHEET_SIDE, gr::SurfaceFormat::A8B8G8R8, nullptr,
		gr::SurfaceFormat());
	const std::vector<Sprite> sprites = makeSprites();

	for (auto _ : state)
	{
		context->clear(CLEAR_COLOUR, true, true, false);
		for (const Sprite& s : sprites)
		{
			const int srcX = (s.cell % SHEET_CELLS) * SPRITE_SIDE;
			const int srcY = (s.cell / SHEET_CELLS) * SPRITE_SIDE;
			sheet->draw(context, s.x, s.y, srcX, srcY, SPRITE_SIDE, SPRITE_SIDE, float(SPRITE_SIDE), float(SPRITE_SIDE));
		}
		context->present();
	}
	reportRate(state);
	sheet = nullptr;
	context = nullptr;
}

// Writes the four corners of each sprite (x, y, z, s, t; top-left, top-right, bottom-left, bottom-right)
// in the order `order` lists them, `perQuad` vertices a sprite.
void writeQuads(const std::vector<Sprite>& sprites, const int* order, int perQuad, float* v)
{
	const float kx = 2.f / SCREEN_WIDTH;
	const float ky = -2.f / SCREEN_HEIGHT;
	const float cell = float(SPRITE_SIDE) / SHEET_SIDE;
	for (const Sprite& s : sprites)
	{
		const float x0 = kx * s.x - 1.f;
		const float x1 = kx * (s.x + SPRITE_SIDE) - 1.f;
		const float y0 = ky * s.y + 1.f;
		const float y1 = ky * (s.y + SPRITE_SIDE) + 1.f;
		const float s0 = float(s.cell % SHEET_CELLS) * cell;
		const float t0 = float(s.cell / SHEET_CELLS) * cell;
		const float corners[4][FLOATS_PER_VERTEX] = {{x0, y0, 0.001f, s0, t0}, {x1, y0, 0.001f, s0 + cell, t0},
			{x0, y1, 0.001f, s0, t0 + cell}, {x1, y1, 0.001f, s0 + cell, t0 + cell}};
		for (int i = 0; i < perQuad; ++i)
			for (int f = 0; f < FLOATS_PER_VERTEX; ++f)
				*v++ = corners[order[i]][f];
	}
}

void pointArrays(const float* vertices)
{
	const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
	gr::gl.glVertexPointer(3, GL_FLOAT, stride, vertices);
	gr::gl.glTexCoordPointer(2, GL_FLOAT, stride, vertices + 3);
}

// The plain loop: six vertices a sprite drawn as arrays, or its four corners drawn with one 16-bit index list,
// made once, that every frame shares.
void plainGLES1Sprites(benchmark::State& state, bool indexed)
{
	testsupport::GLTestWindow window(SCREEN_WIDTH, SCREEN_HEIGHT);
	if (!window.ok())
	{
		state.SkipWithError(window.error().c_str());
		return;
	}
	const plaingles1::Setup setup(makeSheet(), SHEET_SIDE, SCREEN_WIDTH, SCREEN_HEIGHT, 0.125f, 0.125f, 0.25f);
	const std::vector<Sprite> sprites = makeSprites();
	static const int TRIANGLE_ORDER[VERTICES_PER_QUAD] = {0, 1, 2, 2, 1, 3};
	static const int CORNER_ORDER[CORNERS_PER_QUAD] = {0, 1, 2, 3};
	const int* order = indexed ? CORNER_ORDER : TRIANGLE_ORDER;
	const int perQuad = indexed ? CORNERS_PER_QUAD : VERTICES_PER_QUAD;
	std::vector<float> vertices(size_t(SPRITES) * perQuad * FLOATS_PER_VERTEX);
	const std::vector<uint16_t> indices = indexed ? plaingles1::quadIndices(SPRITES) : std::vector<uint16_t>();

	for (auto _ : state)
	{
		gr::gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		writeQuads(sprites, order, perQuad, vertices.data());
		pointArrays(vertices.data());
		if (indexed)
			gr::gl.glDrawElements(GL_TRIANGLES, SPRITES * VERTICES_PER_QUAD, GL_UNSIGNED_SHORT, indices.data());
		else
			gr::gl.glDrawArrays(GL_TRIANGLES, 0, SPRITES * VERTICES_PER_QUAD);
		finishFrame();
	}
	reportRate(state);
}

void BM_PlainGLES1Sprites(benchmark::State& state)
{
	plainGLES1Sprites(state, false);
}

void BM_PlainGLES1IndexedSprites(benchmark::State& state)
{
	plainGLES1Sprites(state, true);
}

BENCHMARK(BM_ContextSprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGLES1Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGLES1IndexedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
