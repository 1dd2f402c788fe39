// A game frame of the demo scene's size drawn by the scripts through the host, against the same quads drawn
// by a plain GLES1 loop (four vertices a quad and one shared 16-bit index list).
// On a busy machine Mesa's rasteriser threads make the figures jumpy; LP_NUM_THREADS=0 keeps them steady.
#include "PlainGLES1.h"

#include "DescriptionParser.h"
#include "Layout.h"
#include "PngFile.h"
#include "game/LuaResources.h"
#include "game/Resources.h"
#include "gameapp/GameLua.h"
#include "gameapp/Particles.h"
#include "gr/EGL_Context.h"
#include "gr/GLFunctions.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"
#include "support/GLTestWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int SCREEN_WIDTH = 480;
const int SCREEN_HEIGHT = 320;
const int SHEET_SIDE = 256;
const int OBJECT_COLUMNS = 20;
const int OBJECT_ROWS = 10;
// The number of points in each trail, for every slot of GameLua::Trajectories.
const int TRAIL_POINTS = 30;
const int PARTICLES = 500;
const uint32_t CLEAR_COLOUR = 0xFF8CC3EB;
const int FLOATS_PER_VERTEX = 5; // x, y, z, s, t
using plaingles1::CORNERS;
using plaingles1::INDICES;

// A rectangle of the 256 x 256 sheet and its pivot, written out as one sprite line of art.dat.
struct ArtSprite
{
	const char* name;
	int x, y, width, height, pivotX, pivotY;
};

// Our own art of the demo's sizes: two hill layers, grass, three kinds of block, a glider, trail dots, a spark.
const ArtSprite SPRITES[] = {
	{"HILLS_FAR", 0, 0, 128, 64, 0, 64},
	{"HILLS_NEAR", 128, 0, 128, 48, 0, 48},
	{"GRASS", 0, 64, 64, 16, 0, 0},
	{"WOOD_40x40", 64, 64, 40, 40, 20, 20},
	{"WOOD_80x16", 104, 64, 80, 16, 40, 8},
	{"WOOD_16x80", 184, 64, 16, 80, 8, 40},
	{"GLIDER", 200, 64, 24, 24, 12, 12},
	{"TRAIL_WHITE_1", 224, 64, 4, 4, 2, 2},
	{"TRAIL_WHITE_2", 228, 64, 4, 4, 2, 2},
	{"TRAIL_WHITE_3", 232, 64, 4, 4, 2, 2},
	{"GLIDER_SPECIAL", 236, 64, 8, 8, 4, 4},
	{"SPARK", 244, 64, 8, 8, 4, 4},
};

// Red is x, green is y, blue is x XOR y, and alpha is 0 wherever x + y is a multiple of 7, so the
// sheet has transparent texels. Both the host's art.png and the plain side's texture come from
// this.
std::vector<uint8_t> paintSheet()
{
	std::vector<uint8_t> rgba(size_t(SHEET_SIDE) * SHEET_SIDE * 4);
	for (int y = 0; y < SHEET_SIDE; ++y)
	{
		for (int x = 0; x < SHEET_SIDE; ++x)
		{
			uint8_t* p = &rgba[(size_t(y) * SHEET_SIDE + x) * 4];
			p[0] = uint8_t(x);
			p[1] = uint8_t(y);
			p[2] = uint8_t(x ^ y);
			p[3] = (x + y) % 7 == 0 ? 0 : 255;
		}
	}
	return rgba;
}

// Defines the meadow theme that setTheme names, the sparks kind that addParticles names, and
// frame(cameraX). Scene::frame calls frame each time, and it draws the layers, objects, particles,
// a translucent panel and three lines of text.
const char* const FRAME_SCRIPT = R"(
blockTable = { themes = { meadow = {
	color = { r = 140, g = 195, b = 235 }, groundColor = { r = 84, g = 120, b = 52 },
	staticColor = { r = 255, g = 255, b = 255 },
	bgLayers = { { "far", "HILLS_FAR", 0.25, 1.0, true }, { "near", "HILLS_NEAR", 0.6, 1.0, true } },
	fgLayers = { { "grass", "GRASS", 1.0, 1.0 } },
} } }
particleTable = { particles = { sparks = { lifeTime = 100, minVelX = -5, maxVelX = 5, minScaleBegin = 0.5,
	maxScaleBegin = 1.5, minScaleEnd = 1, maxScaleEnd = 1, minAngleVel = -1, maxAngleVel = 1,
	sprites = { "SPARK" } } } }
objects.world = {} objects.joints = {}
function calculatePlaytime() end
function frame(cameraX)
	setTopLeft(cameraX, -260)
	setWorldScale(1)
	drawBackgroundNative()
	drawGameNative()
	drawForegroundNative()
	drawParticlesNative()
	drawRect(0, 0, 0, 0.5, 8, 8, 160, 52, false)
	_G.res.drawString("", "SCORE 123450", 12, 14, "TOP", "LEFT")
	_G.res.drawString("", "GLIDERS 3", 12, 34, "TOP", "LEFT")
	_G.res.drawString("", "PULL THE GLIDER BACK", 240, 300, "VCENTER", "HCENTER")
end
)";

/** A scratch folder with the art, a keys file and a documents folder; removed at the end. */
class Scratch
{
public:
	Scratch()
	{
		// Without a folder of its own the benchmark cannot run, and its clean-up must never reach a shared one.
		char name[] = "/tmp/scene-bench-XXXXXX";
		// mkdtemp creates a new folder, putting a unique name in place of the X's.
		if (!mkdtemp(name))
			std::abort();
		m_path = name;
	}
	// Removes the folder and everything in it; the path only ever comes from mkdtemp.
	~Scratch() { std::system(("rm -rf '" + m_path + "'").c_str()); }
	std::string file(const std::string& name) const { return m_path + "/" + name; }
	const std::string& path() const { return m_path; }

private:
	std::string m_path;
};

void writeText(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

void writeSheet(const Scratch& scratch, const std::string& name, const std::string& description)
{
	// The text description is parsed and written out as the binary sheet or font file that the
	// resources load by name.
	const std::vector<uint8_t> bytes = vx3d::writeFile(vx3d::parseDescription(description, name));
	writeText(scratch.file(name), std::string(bytes.begin(), bytes.end()));
}

void writeArt(const Scratch& scratch)
{
	vx3d::writePng(scratch.file("art.png"), SHEET_SIDE, SHEET_SIDE, paintSheet());
	std::string sheet = "sheet art.png\n";
	for (const ArtSprite& s : SPRITES)
		sheet += std::string("sprite ") + s.name + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
			std::to_string(s.width) + " " + std::to_string(s.height) + " " + std::to_string(s.pivotX) + " " +
			std::to_string(s.pivotY) + "\n";
	writeSheet(scratch, "art.dat", sheet);
	writeSheet(scratch, "wood.dat", "sheet art.png\nsprite WOOD_TEXTURE 0 128 64 64\n");
	std::string font = "font art.png\n";
	// Writes one glyph for each character from space to 'Z'; for example, 'A' (65) gets x = (65 -
	// 32) * 4 = 132.
	for (char c = ' '; c <= 'Z'; ++c)
		font += std::string("glyph ") + std::to_string(int(c)) + " " + std::to_string((c - ' ') * 4 % 248) +
			" 200 8 12 10\n";
	writeSheet(scratch, "font.dat", font);
	const std::string key(64, '7');
	// The keys file gets one 64-character key for all three entries.
	writeText(scratch.file("keys.conf"), "content = " + key + "\nsave = " + key + "\nanalytics = " + key + "\n");
}

// The quads a frame sends to GL, caught from the vertex pointer of each draw call.
struct Capture
{
	// The replacement GL functions capture nothing, so they reach the current capture through this
	// pointer; only one Capture may be alive at a time.
	static Capture* active;
	// A copy of the GL function table taken at construction. The hooks forward to it so drawing
	// still happens, and the destructor puts it back.
	const gr::GLFunctions saved = gr::gl;
	const uint8_t* positions = nullptr;
	int stride = 0;
	std::vector<float> corners; // x, y of four corners a quad, in clip space

	Capture()
	{
		active = this;
		gr::gl.glVertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* pointer) {
			active->positions = static_cast<const uint8_t*>(pointer);
			// A stride of 0 means the vertices are tightly packed; for example, size 3 gives 12
			// bytes per vertex. The positions are read as floats.
			active->stride = stride ? stride : size * int(sizeof(float));
			active->saved.glVertexPointer(size, type, stride, pointer);
		};
		gr::gl.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
			const uint16_t* index = static_cast<const uint16_t*>(indices);
			// From each run of INDICES indices, the 1st, 2nd, 3rd and 6th give the quad's four
			// corners; only triangle lists are caught.
			for (int q = 0; mode == GL_TRIANGLES && q + INDICES <= count; q += INDICES)
				active->addQuad({index[q], index[q + 1], index[q + 2], index[q + 5]});
			active->saved.glDrawElements(mode, count, type, indices);
		};
		gr::gl.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
			// For unindexed drawing, the corners are vertices v, v + 1, v + 2 and v + 5 of each
			// group of INDICES.
			for (int v = first; mode == GL_TRIANGLES && v + INDICES <= first + count; v += INDICES)
				active->addQuad({v, v + 1, v + 2, v + 5});
			active->saved.glDrawArrays(mode, first, count);
		};
	}
	~Capture() { gr::gl = saved; }

	void addQuad(std::initializer_list<int> vertices)
	{
		for (int v : vertices)
		{
			// Only the x and y of each corner are kept, which makes eight floats per quad.
			const float* p = reinterpret_cast<const float*>(positions + size_t(v) * size_t(stride));
			corners.push_back(p[0]);
			corners.push_back(p[1]);
		}
	}
};
Capture* Capture::active = nullptr;

/** The host on a GL window, the art loaded, 200 objects, six trails and 500 particles in place. */
class Scene
{
public:
	// Public so that a benchmark can report the window's error when open fails.
	testsupport::GLTestWindow window{SCREEN_WIDTH, SCREEN_HEIGHT};

	// Returns false only when the window failed. The art is written first, and the bundle,
	// documents and app-data paths all point at the scratch folder before the resources load from
	// it.
	bool open()
	{
		if (!window.ok())
			return false;
		writeArt(m_scratch);
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.bundlePath = m_scratch.path().c_str();
		info.documentsPath = m_scratch.path().c_str();
		info.setSetting("keys.file", "");
		pf::PlatformInfo::set(info);
		io::AppDataOutputStream::setAppDataPath(m_scratch.path().c_str());
		io::AppDataInputStream::setAppDataPath(m_scratch.path().c_str());

		m_context = gr::EGL_Context::create(SCREEN_WIDTH, SCREEN_HEIGHT, 0, [] { gr::gl.glFinish(); });
		m_lua.reset(new lua::LuaState());
		m_res = new game::LuaResources(m_lua.get(), m_context);
		game::Resources* resources = m_res->getResources();
		resources->setPath(m_scratch.path().c_str());
		resources->createSpriteSheet("art.dat", false);
		resources->createSpriteSheet("wood.dat", false);
		resources->createBitmapFont("font.dat", false);
		resources->useFont("font");
		m_host = new GameLua(nullptr, resources, m_lua.get(), m_context);
		// The script runs before setTheme and buildLevel, because the meadow theme and the sparks
		// kind are defined only in it.
		run(FRAME_SCRIPT);
		m_host->setTheme("meadow");
		buildLevel();
		return true;
	}

	// Releases the host, resources, Lua state and GL context in reverse order of creation, before
	// the scratch folder and window members are destroyed.
	~Scene()
	{
		m_host = nullptr;
		m_res = nullptr;
		m_lua.reset();
		m_context = nullptr;
	}

	void frame(float cameraX)
	{
		// The theme's background colour fills the low 24 bits, and alpha is forced to 0xFF.
		m_context->clear(0xFF000000u | m_host->getBGColor(), true, true, false);
		m_host->callMethod("frame", cameraX);
		m_context->present();
	}

private:
	Scratch m_scratch;
	lang::Ptr<gr::EGL_Context> m_context;
	std::unique_ptr<lua::LuaState> m_lua;
	lang::Ptr<game::LuaResources> m_res;
	lang::Ptr<GameLua> m_host;

	void run(const char* text) { m_lua->compileAndRun(text, int(std::strlen(text)), "=frame", m_host); }

	void buildLevel()
	{
		const char* const blocks[] = {"WOOD_40x40", "WOOD_80x16", "WOOD_16x80"};
		for (int row = 0; row < OBJECT_ROWS; ++row)
		{
			for (int column = 0; column < OBJECT_COLUMNS; ++column)
			{
				// i runs from 0 to 199. The values 0, 50, 100 and 150 are glider circles, and the
				// rest are boxes cycling through the three block sprites, static (density 0) in
				// rows 0 to 4. For example, i = 55 is row 2, column 15, uses WOOD_80x16, is
				// static, and gets the wood texture because 55 % 5 == 0.
				const int i = row * OBJECT_COLUMNS + column;
				const lang::String name = lang::String("block") + lang::String(std::to_string(i).c_str());
				// x runs from 0.5 to 21.4 across the 20 columns, and y from -11 to -0.2 over the
				// 10 rows.
				const float x = 0.5f + 1.1f * float(column);
				const float y = -11.f + 1.2f * float(row);
				if (i % 50 == 0)
				{
					m_host->createCircle(name, "GLIDER", x, y, 0.5f, 1.f, 0.5f, 0.1f, true, 0.f);
					continue;
				}
				const float density = row < 5 ? 0.f : 1.f;
				m_host->createBox(name, blocks[i % 3], x, y, 0.9f, 0.9f, density, 0.6f, 0.05f, true, false, 0.f);
				if (density == 0.f && i % 5 == 0)
					m_host->setTexture(name, "wood");
			}
		}
		for (int t = 0; t < GameLua::Trajectories::SLOTS; ++t)
		{
			// A new trajectory starts before slot 3, so the trails fall into two trajectories.
			if (t == 3)
				m_host->startNewTrajectory();
			for (int p = 0; p < TRAIL_POINTS; ++p)
				m_host->addToTrajectory(float(t % 3 + 1), 10.f * float(p), -200.f + 12.f * float(t) + float(p % 5));
			m_host->addPuffToTrajectory(float(t % 3 + 1), 150.f, -200.f + 12.f * float(t));
		}
		m_host->getParticles()->addParticles("sparks", float(PARTICLES), 200.f, -100.f, 440.f, 300.f, 0.f, true, true);
	}
};

void BM_SceneFrameThroughTheHost(benchmark::State& state)
{
	Scene scene;
	if (!scene.open())
	{
		state.SkipWithError(scene.window.error().c_str());
		return;
	}
	for (auto _ : state)
		scene.frame(0.f);
}

// The same quads as one frame of the host, caught once, drawn each frame by a plain indexed loop.
void BM_SameQuadsPlainGLES1Indexed(benchmark::State& state)
{
	// The host's frame is caught in an inner scope. Capture is destroyed first, restoring the GL
	// functions, then the scene with its window and context, all before the plain window opens.
	std::vector<float> corners;
	{
		Scene scene;
		if (!scene.open())
		{
			state.SkipWithError(scene.window.error().c_str());
			return;
		}
		Capture capture;
		scene.frame(0.f);
		corners = capture.corners;
	}
	testsupport::GLTestWindow window(SCREEN_WIDTH, SCREEN_HEIGHT);
	const gr::GLFunctions& gl = gr::gl;
	// The clear colour is the meadow's 140, 195, 235 divided by 255, so both sides clear to the
	// same colour.
	const plaingles1::Setup setup(paintSheet(), SHEET_SIDE, SCREEN_WIDTH, SCREEN_HEIGHT, 0.55f, 0.76f, 0.92f);
	// Each quad takes 2 * CORNERS floats, two for each corner.
	const int quads = int(corners.size() / (2 * CORNERS));
	std::vector<float> vertices(size_t(quads) * CORNERS * FLOATS_PER_VERTEX);
	const std::vector<uint16_t> indices = plaingles1::quadIndices(quads);

	for (auto _ : state)
	{
		gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		float* v = vertices.data();
		// The vertices are built inside the timed loop, so filling them is part of the measured
		// frame. Clip x from -1 to 1 maps to s from 0 to 1.875 (480 / 256), and clip y from 1 to
		// -1 maps to t from 0 to 1.25 (320 / 256).
		for (size_t c = 0; c < corners.size(); c += 2)
		{
			// Each corner samples the sheet where it lies on the screen, a quad's own size of texture.
			*v++ = corners[c];
			*v++ = corners[c + 1];
			*v++ = 0.001f;
			*v++ = (corners[c] + 1.f) * 0.5f * float(SCREEN_WIDTH) / float(SHEET_SIDE);
			*v++ = (1.f - corners[c + 1]) * 0.5f * float(SCREEN_HEIGHT) / float(SHEET_SIDE);
		}
		// Positions and texture coordinates share one array: x, y, z, then s and t starting at
		// float 3 of each 20-byte vertex.
		const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
		gl.glVertexPointer(3, GL_FLOAT, stride, vertices.data());
		gl.glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 3);
		gl.glDrawElements(GL_TRIANGLES, quads * INDICES, GL_UNSIGNED_SHORT, indices.data());
		// glFinish puts the frame's GPU work inside the measured time.
		gl.glFinish();
	}
	state.counters["quads"] = double(quads);
}

// Uses wall-clock time, so time spent waiting on the GL driver and its threads is counted.
BENCHMARK(BM_SceneFrameThroughTheHost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameQuadsPlainGLES1Indexed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
