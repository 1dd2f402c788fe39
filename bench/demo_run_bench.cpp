// The demo's frame against a plain GLES1 loop drawing the same quads straight to the window: rounds
// alternate the headless demo run (the game on the built data set playing its scripted drag) and a plain
// loop that draws the triangles of the demo's last frame, in the same process, and the benchmark prints
// the ratio of their frame rates.
#include "Median.h"
#include "PlainGLES1.h"

#include "framework/AppHooks.h"
#include "framework/ScriptedInput.h"
#include "framework/ShellLoop.h"
#include "gr/EGL_StateCache.h"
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
/**
 * The demo's first timed frame, counted as data/demo-input.txt counts them: the title screen, the level
 * list and the level's load (one long frame) lie before it, and the glider was let go at frame 70. From
 * here on the frames are the level in play, as steady as the plain loop's.
 */
const int DEMO_TIMED_FROM = 80;
/** Frames each side times. */
const int TIMED_FRAMES = DEMO_FRAMES - DEMO_TIMED_FROM;
/** Demo runs and plain loops, one after the other. */
const int ROUNDS = 7;
/** The demo's frame rate as a share of the plain loop's that the engine aims at. */
const double TARGET_RATIO = 0.8;
const int SCREEN_WIDTH = 480;
const int SCREEN_HEIGHT = 320;
const int SHEET_SIDE = 256;

/**
 * Frames a second from the start of each frame: the start of frame timedFrom (the first is frame 0) to the
 * last one's. A frame starts once GL has drawn the one before: a swap into a headless window waits for
 * nothing, so without the wait a loop would count frames the GL has not drawn yet. Both sides wait the
 * same way.
 */
struct FrameClock
{
	typedef std::chrono::steady_clock Clock;
	int timedFrom = 0;
	int frames = 0;
	Clock::time_point first, last;

	void frameStarts(const gr::GLFunctions& gl)
	{
		gl.glFinish();
		last = Clock::now();
		if (frames++ == timedFrom)
			first = last;
	}

	double perSecond() const
	{
		const int timed = frames - timedFrom;
		const double seconds = std::chrono::duration<double>(last - first).count();
		return timed > 1 && seconds > 0 ? (timed - 1) / seconds : 0.0;
	}
};

/** Triangles of one stretch of a frame drawn with one blending state: x, y, z, s, t per vertex. */
struct DrawnRun
{
	bool blended = false;
	std::vector<float> vertices;
};
const int FLOATS_PER_VERTEX = 5;

/**
 * What the GL calls of the demo's frames show: each frame starts with a clear, and the triangles the last
 * frame draws from client arrays (where the 2D batch keeps them) are kept with their blending state; the
 * frames before it keep nothing, and those from DEMO_TIMED_FROM on are timed.
 */
struct DemoCount
{
	gr::GLFunctions saved;
	FrameClock clock;
	const float* positions = nullptr;
	GLint positionSize = 0;
	GLsizei positionStride = 0;
	const float* texCoords = nullptr;
	GLsizei texCoordStride = 0;
	bool blended = false;
	std::vector<DrawnRun> lastFrame;

	bool inLastFrame() const { return clock.frames == DEMO_FRAMES && positions; }
};
DemoCount s_count;

void GL_APIENTRY countingClear(GLbitfield mask)
{
	s_count.clock.frameStarts(s_count.saved);
	s_count.saved.glClear(mask);
}

void GL_APIENTRY keptVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
	const bool floats = type == GL_FLOAT && gr::glStateCache.m_arrayBuffer == 0;
	s_count.positions = floats ? static_cast<const float*>(pointer) : nullptr;
	s_count.positionSize = size;
	s_count.positionStride = stride ? stride : GLsizei(size * sizeof(float));
	s_count.saved.glVertexPointer(size, type, stride, pointer);
}

void GL_APIENTRY keptTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
	const bool floats = type == GL_FLOAT && size >= 2 && gr::glStateCache.m_arrayBuffer == 0;
	s_count.texCoords = floats ? static_cast<const float*>(pointer) : nullptr;
	s_count.texCoordStride = stride ? stride : GLsizei(size * sizeof(float));
	s_count.saved.glTexCoordPointer(size, type, stride, pointer);
}

void GL_APIENTRY keptDisableClientState(GLenum array)
{
	if (array == GL_VERTEX_ARRAY)
		s_count.positions = nullptr;
	else if (array == GL_TEXTURE_COORD_ARRAY)
		s_count.texCoords = nullptr;
	s_count.saved.glDisableClientState(array);
}

void GL_APIENTRY keptEnable(GLenum cap)
{
	if (cap == GL_BLEND)
		s_count.blended = true;
	s_count.saved.glEnable(cap);
}

void GL_APIENTRY keptDisable(GLenum cap)
{
	if (cap == GL_BLEND)
		s_count.blended = false;
	s_count.saved.glDisable(cap);
}

/** Keeps the triangle with these three vertex numbers. */
void keepTriangle(const int corners[3])
{
	std::vector<DrawnRun>& runs = s_count.lastFrame;
	if (runs.empty() || runs.back().blended != s_count.blended)
	{
		runs.emplace_back();
		runs.back().blended = s_count.blended;
	}
	std::vector<float>& out = runs.back().vertices;
	for (int k = 0; k < 3; ++k)
	{
		const float* p = reinterpret_cast<const float*>(
			reinterpret_cast<const char*>(s_count.positions) + size_t(corners[k]) * size_t(s_count.positionStride));
		const float* t = s_count.texCoords ? reinterpret_cast<const float*>(reinterpret_cast<const char*>(
												 s_count.texCoords) + size_t(corners[k]) * size_t(s_count.texCoordStride))
										   : nullptr;
		out.insert(out.end(), {p[0], p[1], s_count.positionSize > 2 ? p[2] : 0.f, t ? t[0] : 0.f, t ? t[1] : 0.f});
	}
}

void GL_APIENTRY countingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
	if (mode == GL_TRIANGLES && type == GL_UNSIGNED_SHORT && s_count.inLastFrame() &&
		gr::glStateCache.m_elementArrayBuffer == 0)
	{
		const uint16_t* index = static_cast<const uint16_t*>(indices);
		for (GLsizei i = 0; i + 2 < count; i += 3)
		{
			const int corners[3] = {index[i], index[i + 1], index[i + 2]};
			keepTriangle(corners);
		}
	}
	s_count.saved.glDrawElements(mode, count, type, indices);
}

void GL_APIENTRY countingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
	if (s_count.inLastFrame())
	{
		// Strips and fans as the triangles GL makes of them.
		for (GLsizei i = 0; i + 2 < count; i += mode == GL_TRIANGLES ? 3 : 1)
		{
			if (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP)
			{
				const int corners[3] = {first + i, first + i + 1, first + i + 2};
				keepTriangle(corners);
			}
			else if (mode == GL_TRIANGLE_FAN)
			{
				const int corners[3] = {first, first + i + 1, first + i + 2};
				keepTriangle(corners);
			}
		}
	}
	s_count.saved.glDrawArrays(mode, first, count);
}

/** The game's application, made after the view loaded GL: the counters go between the game and GL. */
framework::App* createCountedApp(framework::OSInterface* os, gr::Context* context)
{
	s_count.saved = gr::gl;
	gr::gl.glClear = countingClear;
	gr::gl.glDrawElements = countingDrawElements;
	gr::gl.glDrawArrays = countingDrawArrays;
	gr::gl.glVertexPointer = keptVertexPointer;
	gr::gl.glTexCoordPointer = keptTexCoordPointer;
	gr::gl.glDisableClientState = keptDisableClientState;
	gr::gl.glEnable = keptEnable;
	gr::gl.glDisable = keptDisable;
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
	s_count = DemoCount();
	s_count.clock.timedFrom = DEMO_TIMED_FROM;
	const int status = framework::runApplication(hooks, options);
	gr::gl = s_count.saved;
	if (status != 0 || s_count.clock.frames < DEMO_FRAMES)
	{
		error = "the demo run failed";
		return false;
	}
	return true;
}

/**
 * A plain program's frames, as many as the demo times: the demo's last frame's triangles, each stretch
 * with its blending, drawn from one client array with one texture, then the swap; in a window of the
 * demo's size, made after a demo run so that it gets the same configuration. Its frames a second; 0 with
 * the reason when there is no window.
 */
double runPlainLoop(const std::vector<DrawnRun>& runs, std::string& error)
{
	testsupport::GLTestWindow window(SCREEN_WIDTH, SCREEN_HEIGHT);
	if (!window.ok())
	{
		error = window.error();
		return 0.0;
	}
	std::vector<uint8_t> sheet(size_t(SHEET_SIDE) * SHEET_SIDE * 4);
	for (size_t i = 0; i < sheet.size(); ++i)
		sheet[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
	const gr::GLFunctions& gl = gr::gl;
	const plaingles1::Setup setup(sheet, SHEET_SIDE, SCREEN_WIDTH, SCREEN_HEIGHT, 0.55f, 0.76f, 0.92f);
	std::vector<float> vertices;
	for (const DrawnRun& run : runs)
		vertices.insert(vertices.end(), run.vertices.begin(), run.vertices.end());
	const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
	FrameClock clock;
	for (int frame = 0; frame < TIMED_FRAMES; ++frame)
	{
		clock.frameStarts(gl);
		gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		gl.glVertexPointer(3, GL_FLOAT, stride, vertices.data());
		gl.glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 3);
		GLint first = 0;
		for (const DrawnRun& run : runs)
		{
			const GLsizei count = GLsizei(run.vertices.size() / FLOATS_PER_VERTEX);
			if (run.blended)
				gl.glEnable(GL_BLEND);
			else
				gl.glDisable(GL_BLEND);
			gl.glDrawArrays(GL_TRIANGLES, first, count);
			first += count;
		}
		window.swap();
	}
	return clock.perSecond();
}

void BM_DemoFrameAgainstPlainLoop(benchmark::State& state)
{
	using benchfigures::median;
	char folder[] = "/tmp/demo-bench-XXXXXX";
	if (!mkdtemp(folder))
	{
		state.SkipWithError("no scratch folder");
		return;
	}
	std::string error;
	std::vector<double> demo, plain, ratios;
	long quads = 0;
	// The first start plays the intro movie; the measured runs start where it left the settings.
	bool ok = runDemo(folder, error);
	for (auto _ : state)
	{
		for (int round = 0; ok && round < ROUNDS; ++round)
		{
			ok = runDemo(folder, error);
			if (!ok)
				break;
			demo.push_back(s_count.clock.perSecond());
			const std::vector<DrawnRun> runs = s_count.lastFrame;
			long vertices = 0;
			for (const DrawnRun& run : runs)
				vertices += long(run.vertices.size() / FLOATS_PER_VERTEX);
			quads = (vertices / 3 + 1) / 2;
			plain.push_back(runPlainLoop(runs, error));
			ok = plain.back() > 0.0;
			if (ok)
				ratios.push_back(demo.back() / plain.back());
		}
	}
	std::system((std::string("rm -rf '") + folder + "'").c_str());
	if (!ok)
	{
		state.SkipWithError(error.c_str());
		return;
	}
	// Each round's two sides ran one after the other, under much the same load: their ratio is the figure.
	const double ratio = median(ratios);
	printf("Demo frame against a plain GLES1 loop of the same %ld quads straight to the window, %d alternating "
		   "rounds of %d timed frames (the demo's from frame %d):\n  %.2fx (median of the rounds' ratios; target "
		   ">= %.2fx); medians %.0f against %.0f frames a second; rounds:",
		quads, ROUNDS, TIMED_FRAMES, DEMO_TIMED_FROM, ratio, TARGET_RATIO, median(demo), median(plain));
	for (size_t i = 0; i < demo.size(); ++i)
		printf(" %.0f/%.0f", demo[i], plain[i]);
	printf("\n");
	fflush(stdout);
	state.counters["demo_fps"] = median(demo);
	state.counters["plain_fps"] = median(plain);
	state.counters["ratio"] = ratio;
	state.counters["quads"] = double(quads);
}

BENCHMARK(BM_DemoFrameAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
