// The headless demo run (the game on the built data set playing its scripted drag) in frames a second,
// beside a plain GLES1 loop that draws as many quads as the demo's last frame, in the same process.
// Both report "fps"; "quads" is the demo's last frame's count, which the plain loop draws each frame.
#include "PlainGLES1.h"

#include "framework/AppHooks.h"
#include "framework/ScriptedInput.h"
#include "framework/ShellLoop.h"
#include "gr/GLFunctions.h"
#include "hgr/DefaultResourceManager.h"
#include "pf/PlatformInfo.h"
#include "support/GLTestWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int DEMO_FRAMES = 300;
const int SCREEN_WIDTH = 480;
const int SCREEN_HEIGHT = 320;
const int SHEET_SIDE = 256;
/** The size of a plain loop's quad: a block of the demo's tower is 40 pixels a side or less. */
const float QUAD_PIXELS = 32.f;
using plaingles1::CORNERS;
using plaingles1::INDICES;

/** What the GL calls of the demo's frames show: each frame starts with a clear. */
struct FrameCount
{
	typedef std::chrono::steady_clock Clock;
	gr::GLFunctions saved;
	int frames = 0;
	/** Triangles of the frame being drawn and of the last whole frame; two make a quad. */
	long trianglesThisFrame = 0;
	long trianglesLastFrame = 0;
	Clock::time_point first, last;

	double perSecond() const
	{
		const double seconds = std::chrono::duration<double>(last - first).count();
		return frames > 1 && seconds > 0 ? (frames - 1) / seconds : 0.0;
	}
};
FrameCount s_count;

void GL_APIENTRY countingClear(GLbitfield mask)
{
	s_count.last = FrameCount::Clock::now();
	if (s_count.frames++ == 0)
		s_count.first = s_count.last;
	s_count.trianglesLastFrame = s_count.trianglesThisFrame;
	s_count.trianglesThisFrame = 0;
	s_count.saved.glClear(mask);
}

long triangles(GLenum mode, GLsizei count)
{
	switch (mode)
	{
	case GL_TRIANGLES: return count / 3;
	case GL_TRIANGLE_STRIP:
	case GL_TRIANGLE_FAN: return count > 2 ? count - 2 : 0;
	default: return 0;
	}
}

void GL_APIENTRY countingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
	s_count.trianglesThisFrame += triangles(mode, count);
	s_count.saved.glDrawElements(mode, count, type, indices);
}

void GL_APIENTRY countingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
	s_count.trianglesThisFrame += triangles(mode, count);
	s_count.saved.glDrawArrays(mode, first, count);
}

/** The game's application, made after the view loaded GL: the counters go between the game and GL. */
framework::App* createCountedApp(framework::OSInterface* os, gr::Context* context)
{
	s_count.saved = gr::gl;
	gr::gl.glClear = countingClear;
	gr::gl.glDrawElements = countingDrawElements;
	gr::gl.glDrawArrays = countingDrawArrays;
	return createApp(os, context);
}

void installResourceManager(gr::Context* context)
{
	hgr::ResourceManager::setDefault(new hgr::DefaultResourceManager(context));
}

/** Runs the demo headless as `make run` does; false with the reason when it cannot. */
bool runDemo(const std::string& documents, std::string& error)
{
	framework::ScriptedInput input;
	lang::String inputError;
	if (!input.load(ENGINE_DEMO_INPUT, inputError))
	{
		error = inputError.c_str();
		return false;
	}
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.bundlePath = ENGINE_DEMO_DIR;
	info.documentsPath = documents.c_str();
	pf::PlatformInfo::set(info);

	AppController::Hooks hooks;
	hooks.configureApp = configureApp;
	hooks.createApp = createCountedApp;
	hooks.installResourceManager = installResourceManager;
	hooks.releaseResourceManager = hgr::ResourceManager::releaseDefault;
	framework::ShellOptions options;
	options.headless = true;
	options.frames = DEMO_FRAMES;
	options.frameTime = 1.f / 60.f;
	options.input = &input;
	s_count = FrameCount();
	const int status = framework::runApplication(hooks, options);
	gr::gl = s_count.saved;
	if (status != 0 || s_count.frames < DEMO_FRAMES)
	{
		error = "the demo run failed";
		return false;
	}
	return true;
}

/** The last frame's quad count of the demo run, for the plain loop. */
long s_demoQuads = 0;

void BM_HeadlessDemoRun(benchmark::State& state)
{
	char folder[] = "/tmp/demo-bench-XXXXXX";
	if (!mkdtemp(folder))
	{
		state.SkipWithError("no scratch folder");
		return;
	}
	std::string error;
	// The first start plays the intro movie; the measured runs start where it left the settings.
	if (!runDemo(folder, error))
		state.SkipWithError(error.c_str());
	double fps = 0;
	for (auto _ : state)
	{
		if (!runDemo(folder, error))
		{
			state.SkipWithError(error.c_str());
			break;
		}
		fps += s_count.perSecond();
	}
	std::system((std::string("rm -rf '") + folder + "'").c_str());
	s_demoQuads = (s_count.trianglesLastFrame + 1) / 2;
	state.counters["fps"] = state.iterations() > 0 ? fps / double(state.iterations()) : 0.0;
	state.counters["quads"] = double(s_demoQuads);
}

// As many quads as the demo's last frame, a grid of textured squares, in one indexed draw a frame.
void BM_PlainGLES1SameQuads(benchmark::State& state)
{
	if (s_demoQuads <= 0)
	{
		state.SkipWithError("the demo run drew nothing");
		return;
	}
	testsupport::GLTestWindow window(SCREEN_WIDTH, SCREEN_HEIGHT);
	if (!window.ok())
	{
		state.SkipWithError(window.error().c_str());
		return;
	}
	std::vector<uint8_t> sheet(size_t(SHEET_SIDE) * SHEET_SIDE * 4);
	for (size_t i = 0; i < sheet.size(); ++i)
		sheet[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
	const gr::GLFunctions& gl = gr::gl;
	const plaingles1::Setup setup(sheet, SHEET_SIDE, SCREEN_WIDTH, SCREEN_HEIGHT, 0.55f, 0.76f, 0.92f);
	const int quads = int(s_demoQuads);
	const int columns = int(float(SCREEN_WIDTH) / QUAD_PIXELS);
	std::vector<float> vertices;
	for (int q = 0; q < quads; ++q)
	{
		const float x = float(q % columns) * QUAD_PIXELS, y = float((q / columns) % 10) * QUAD_PIXELS;
		for (int c = 0; c < CORNERS; ++c)
		{
			const float px = x + (c & 1 ? QUAD_PIXELS : 0.f), py = y + (c & 2 ? QUAD_PIXELS : 0.f);
			vertices.insert(vertices.end(), {px / SCREEN_WIDTH * 2.f - 1.f, 1.f - py / SCREEN_HEIGHT * 2.f, 0.001f,
												px / SHEET_SIDE, py / SHEET_SIDE});
		}
	}
	const std::vector<uint16_t> indices = plaingles1::quadIndices(quads);
	const GLsizei stride = 5 * sizeof(float);
	for (auto _ : state)
	{
		gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		gl.glVertexPointer(3, GL_FLOAT, stride, vertices.data());
		gl.glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 3);
		gl.glDrawElements(GL_TRIANGLES, quads * INDICES, GL_UNSIGNED_SHORT, indices.data());
		gl.glFinish();
	}
	state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.counters["quads"] = double(quads);
}

BENCHMARK(BM_HeadlessDemoRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainGLES1SameQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
