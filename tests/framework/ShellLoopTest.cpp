// The shell end to end under SDL's offscreen driver: frames drawn and read back, synthetic input, queued callbacks, exit status.
#include "LaunchFakes.h"

#include "framework/AppController.h"
#include "framework/MyEAGLView.h"
#include "framework/ShellLoop.h"
#include "gr/Context.h"
#include "gr/EGL_Context.h"
#include "gr/GLFunctions.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Exception.h"
#include "pf/MainThreadQueue.h"
#include "pf/ShellHooks.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace
{

using namespace shelltest;

const uint32_t BLACK = 0xFF000000;
const uint32_t RED = 0xFFFF0000;
const uint32_t GREEN = 0xFF00FF00;
const uint32_t BLUE = 0xFF0000FF;

/**
 * An application that draws a red bar at the logical top left (or what the test's drawing draws) and
 * runs the test's script each frame.
 */
class ScriptedApp : public LaunchedApp
{
public:
	static std::function<void(ScriptedApp&, int frame)> script;
	static std::function<void(gr::Context*)> draw;
	static std::string finalLog;
	bool insideUpdate = false;

	using LaunchedApp::LaunchedApp;
	~ScriptedApp() override { finalLog = log; }

	void update(float dt, gr::Context* context) override
	{
		insideUpdate = true;
		LaunchedApp::update(dt, context);
		if (draw)
			draw(context);
		else
		{
			context->clear(BLACK, true, false, false);
			context->fillRect(RED, 0, 0, 40, 20);
		}
		context->present();
		if (script)
			script(*this, frames);
		insideUpdate = false;
	}
};

std::function<void(ScriptedApp&, int)> ScriptedApp::script;
std::function<void(gr::Context*)> ScriptedApp::draw;
std::string ScriptedApp::finalLog;

framework::App* createScripted(framework::OSInterface* os, gr::Context*)
{
	g_app = new ScriptedApp(os);
	return g_app;
}

void configure32(Configuration& config, framework::OSInterface*)
{
	config.bits = 32;
}

void push(SDL_Event event)
{
	ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}

void pushMouse(Uint32 type, int x, int y)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = type;
	if (type == SDL_MOUSEMOTION)
	{
		e.motion.x = x;
		e.motion.y = y;
		e.motion.state = SDL_BUTTON_LMASK;
	}
	else
	{
		e.button.button = SDL_BUTTON_LEFT;
		e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
		e.button.x = x;
		e.button.y = y;
	}
	push(e);
}

void pushFinger(Uint32 type, SDL_FingerID id, float x, float y)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = type;
	e.tfinger.fingerId = id;
	e.tfinger.x = x;
	e.tfinger.y = y;
	push(e);
}

void pushKey(Uint32 type, SDL_Keycode key)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = type;
	e.key.keysym.sym = key;
	push(e);
}

void pushWindow(Uint8 event)
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = SDL_WINDOWEVENT;
	e.window.event = event;
	push(e);
}

void pushQuit()
{
	SDL_Event e;
	std::memset(&e, 0, sizeof(e));
	e.type = SDL_QUIT;
	push(e);
}

/** The pixel at (x, y) of an RGBA picture as 0xAARRGGBB. */
uint32_t pixel(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
	const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
	return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

/** The picture a run wrote, RGBA top row first; width and height receive its size. */
std::vector<uint8_t> readPicture(const lang::String& path, int& width, int& height)
{
	io::FileInputStream in(path);
	img::ImageReader reader(&in, io::FILEFORMAT_PNG);
	width = reader.getWidth();
	height = reader.getHeight();
	std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
	reader.readSurface(rgba.data(), width * 4, width, height, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
	return rgba;
}

class ShellLoopTest : public HeadlessLoopFixture
{
protected:
	void SetUp() override
	{
		HeadlessLoopFixture::SetUp();
		hooks.createApp = createScripted;
		hooks.configureApp = configure32;
		ScriptedApp::script = nullptr;
		ScriptedApp::draw = nullptr;
		ScriptedApp::finalLog.clear();
	}

	void TearDown() override
	{
		ScriptedApp::script = nullptr;
		ScriptedApp::draw = nullptr;
		HeadlessLoopFixture::TearDown();
	}
};

TEST_F(ShellLoopTest, RunsTheFramesAskedForStraightIntoTheWindowAndWritesTheLastOne)
{
	options.frames = 4;
	options.screenshotPath = platform->scratch().file("last.png").c_str();
	std::vector<uint8_t> window(480 * 320 * 4);
	int frames = 0;
	bool straight = false;
	ScriptedApp::script = [&](ScriptedApp&, int frame) {
		frames = frame;
		straight = AppController::getShared()->getView()->drawsIntoWindow() &&
			gr::EGL_Context::screenFramebuffer == 0 && gr::EGL_Context::screenOrientation == 3;
		// The offscreen driver's window surface keeps what was drawn into it after the swap.
		gr::gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
		gr::gl.glReadPixels(0, 0, 480, 320, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
		// A window's framebuffer may hold anything after the swap: the picture must not come from there.
		gr::gl.glClearColor(0.f, 0.f, 1.f, 1.f);
		gr::gl.glClear(GL_COLOR_BUFFER_BIT);
		gr::gl.glClearColor(0.f, 0.f, 0.f, 1.f); // the colour the state cache holds
	};
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(4, frames);
	EXPECT_NE(std::string::npos, printed.find(options.screenshotPath.c_str())) << printed;

	// The window is the size of the frame turned, so the engine drew into it, turned as the window shows
	// its frame (orientation 3): the bar at its top left (GL rows run bottom up).
	EXPECT_TRUE(straight);
	EXPECT_EQ(RED, pixel(window, 480, 5, 319 - 5));
	EXPECT_EQ(RED, pixel(window, 480, 38, 319 - 18));
	EXPECT_EQ(BLACK, pixel(window, 480, 42, 319 - 5));
	EXPECT_EQ(BLACK, pixel(window, 480, 5, 319 - 22));
	EXPECT_EQ(BLACK, pixel(window, 480, 470, 10));

	// The picture shows the window: 480 wide, the red bar at the top left.
	int width, height;
	const std::vector<uint8_t> shown = readPicture(options.screenshotPath, width, height);
	ASSERT_EQ(480, width);
	ASSERT_EQ(320, height);
	EXPECT_EQ(RED, pixel(shown, 480, 5, 5));
	EXPECT_EQ(RED, pixel(shown, 480, 39, 19));
	EXPECT_EQ(BLACK, pixel(shown, 480, 41, 5));
	EXPECT_EQ(BLACK, pixel(shown, 480, 5, 21));
	EXPECT_EQ(BLACK, pixel(shown, 480, 470, 310));
}

/** What the next launch's configure hook asks for. */
int s_orientation = 3;
bool s_depth = false;

void configureTurned(Configuration& config, framework::OSInterface*)
{
	config.bits = 32;
	config.orientation = s_orientation;
	config.depthbuffer = s_depth;
}

/**
 * A test of one case of a table of launches: each launches the shell, many times as slow on a busy machine,
 * so a table of them in one test would outlast the test's time. The next launch is turned as by default.
 */
template <typename Case>
class ShellLoopCaseTest : public ShellLoopTest, public ::testing::WithParamInterface<Case>
{
protected:
	void TearDown() override
	{
		s_orientation = 3;
		s_depth = false;
		ShellLoopTest::TearDown();
	}
};

/** A window of the shell in one orientation, with or without depth, and the size of the frame it shows. */
struct TurnedWindow
{
	int orientation;
	bool depth;
	int width;
	int height;
};

void PrintTo(const TurnedWindow& c, std::ostream* out)
{
	*out << "orientation " << c.orientation << (c.depth ? " with depth" : "");
}

using ShellLoopOrientationTest = ShellLoopCaseTest<TurnedWindow>;

TEST_P(ShellLoopOrientationTest, InEveryOrientationTheWindowShowsTheLogicalScreenUprightWhereTouchesLand)
{
	const TurnedWindow& c = GetParam();
	hooks.configureApp = configureTurned;
	s_orientation = c.orientation;
	s_depth = c.depth;
	bool straight = false;
	int width = 0, height = 0;
	std::vector<uint8_t> window;
	ScriptedApp::script = [&](ScriptedApp& app, int frame) {
		if (frame == 1)
		{
			app.log.clear();
			pushMouse(SDL_MOUSEBUTTONDOWN, 30, 15);
			pushMouse(SDL_MOUSEBUTTONUP, 30, 15);
		}
		else if (frame == 2)
		{
			straight = AppController::getShared()->getView()->drawsIntoWindow();
			window = AppController::getShared()->getView()->readFrame(width, height);
			pushQuit();
		}
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	EXPECT_TRUE(straight);
	ASSERT_EQ(c.width, width);
	ASSERT_EQ(c.height, height);
	// The bar covers the logical (0, 0)-(40, 20), and the click inside it reached the game there.
	EXPECT_EQ(RED, pixel(window, width, 30, 15));
	EXPECT_EQ(BLACK, pixel(window, width, 45, 15));
	EXPECT_EQ(BLACK, pixel(window, width, 30, 25));
	EXPECT_EQ(BLACK, pixel(window, width, width - 30, height - 15));
	EXPECT_EQ(0u, ScriptedApp::finalLog.find("began -1@30,15;")) << ScriptedApp::finalLog;
}

INSTANTIATE_TEST_SUITE_P(Orientations, ShellLoopOrientationTest,
	::testing::Values(TurnedWindow{0, false, 320, 480}, TurnedWindow{1, false, 480, 320},
		TurnedWindow{2, false, 320, 480}, TurnedWindow{3, false, 480, 320}, TurnedWindow{3, true, 480, 320}));

TEST_F(ShellLoopTest, AFrameLargerThanTheWindowIsDrawnApartAndShownScaledDown)
{
	// Full resolution on a screen of scale 1: the frame is 640 x 960 and the window stays 480 x 320.
	options.frames = 3;
	options.screenshotPath = platform->scratch().file("large.png").c_str();
	bool straight = true;
	std::vector<uint8_t> window(480 * 320 * 4);
	ScriptedApp::script = [&](ScriptedApp&, int frame) {
		if (frame == 1)
			AppController::getShared()->getOSInterface()->setResolution(640, 960);
		else if (frame == 3)
		{
			straight = AppController::getShared()->getView()->drawsIntoWindow();
			gr::gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
			gr::gl.glReadPixels(0, 0, 480, 320, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
			gr::gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, gr::EGL_Context::screenFramebuffer);
		}
	};
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(straight);
	// The 40 x 20 bar shows at half its size at the window's top left (GL rows run bottom up).
	EXPECT_EQ(RED, pixel(window, 480, 5, 319 - 3));
	EXPECT_EQ(RED, pixel(window, 480, 17, 319 - 7));
	EXPECT_EQ(BLACK, pixel(window, 480, 23, 319 - 3));
	EXPECT_EQ(BLACK, pixel(window, 480, 5, 319 - 12));

	// The picture is the frame as drawn, turned upright.
	int width, height;
	const std::vector<uint8_t> shown = readPicture(options.screenshotPath, width, height);
	ASSERT_EQ(960, width);
	ASSERT_EQ(640, height);
	EXPECT_EQ(RED, pixel(shown, 960, 39, 19));
	EXPECT_EQ(BLACK, pixel(shown, 960, 41, 5));
	EXPECT_EQ(BLACK, pixel(shown, 960, 5, 21));
}

/** The smallest rectangle that holds every pixel of the colour, as left, top, right and bottom (inclusive). */
std::vector<int> extentOf(const std::vector<uint8_t>& rgba, int width, int height, uint32_t colour)
{
	std::vector<int> box = {width, height, -1, -1};
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			if (pixel(rgba, width, x, y) == colour)
				box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
		}
	}
	return box;
}

/** A window resized after its launch, and where it then shows the frame. */
struct ResizedWindow
{
	int orientation;
	int width, height;                 // the window, resized
	int x, y, frameWidth, frameHeight; // where it shows the frame
};

void PrintTo(const ResizedWindow& c, std::ostream* out)
{
	*out << "orientation " << c.orientation << ", window " << c.width << "x" << c.height;
}

using ShellLoopResizedTest = ShellLoopCaseTest<ResizedWindow>;

TEST_P(ShellLoopResizedTest, AResizedWindowShowsTheFrameFittedBetweenBlackBarsAndTouchesLandWhereItShows)
{
	const ResizedWindow& c = GetParam();
	// A blue screen with a green square of 60 logical points, its centre at (230, 130).
	const int square = 60, centreX = 230, centreY = 130;
	hooks.configureApp = configureTurned;
	options.headless = false;
	ScriptedApp::draw = [&](gr::Context* context) {
		context->clear(BLUE, true, false, false);
		context->fillRect(GREEN, centreX - square / 2, centreY - square / 2, square, square);
	};
	s_orientation = c.orientation;
	// Under the offscreen driver the window's surface keeps the size it was made with; the window takes
	// the new size, and shows the surface's bottom rows (GL counts rows from the bottom).
	std::vector<uint8_t> bottomUp(size_t(c.width) * size_t(c.height) * 4);
	const float scale = float(c.frameWidth) / float(framework::isTurned(c.orientation) ? 480 : 320);
	ScriptedApp::script = [&](ScriptedApp& app, int frame) {
		if (frame == 1)
			SDL_SetWindowSize(AppController::getShared()->getWindow(), c.width, c.height);
		else if (frame == 2)
		{
			app.log.clear();
			// A click in a bar, then one on the square.
			const int barX = c.x > 0 ? c.x / 2 : c.width / 2;
			const int barY = c.x > 0 ? c.height / 2 : c.y / 2;
			pushMouse(SDL_MOUSEBUTTONDOWN, barX, barY);
			pushMouse(SDL_MOUSEBUTTONUP, barX, barY);
			const int squareX = c.x + int(centreX * scale), squareY = c.y + int(centreY * scale);
			pushMouse(SDL_MOUSEBUTTONDOWN, squareX, squareY);
			pushMouse(SDL_MOUSEBUTTONUP, squareX, squareY);
		}
		else if (frame == 4)
		{
			gr::gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
			gr::gl.glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
			gr::gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, gr::EGL_Context::screenFramebuffer);
			pushQuit();
		}
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	std::vector<uint8_t> shown(bottomUp.size());
	const size_t row = size_t(c.width) * 4;
	for (int y = 0; y < c.height; ++y)
		std::memcpy(&shown[size_t(y) * row], &bottomUp[size_t(c.height - 1 - y) * row], row);

	// The frame fills its place, the bars beside it are black, and the square stays square.
	const std::vector<int> frame = extentOf(shown, c.width, c.height, BLUE);
	EXPECT_EQ((std::vector<int>{c.x, c.y, c.x + c.frameWidth - 1, c.y + c.frameHeight - 1}), frame);
	EXPECT_EQ(BLACK, pixel(shown, c.width, 0, 0));
	EXPECT_EQ(BLACK, pixel(shown, c.width, c.width - 1, c.height - 1));
	const std::vector<int> drawn = extentOf(shown, c.width, c.height, GREEN);
	const int side = int(std::lround(square * scale));
	EXPECT_NEAR(side, drawn[2] - drawn[0] + 1, 1);
	EXPECT_NEAR(side, drawn[3] - drawn[1] + 1, 1);
	EXPECT_NEAR(c.x + centreX * scale, (drawn[0] + drawn[2] + 1) / 2.0f, 1.0f);
	EXPECT_NEAR(c.y + centreY * scale, (drawn[1] + drawn[3] + 1) / 2.0f, 1.0f);

	// The click in the bar touched nothing; the one on the square touched it where the game drew it.
	const std::string& log = ScriptedApp::finalLog;
	int x = 0, y = 0;
	ASSERT_EQ(0u, log.find("began -1@")) << log;
	ASSERT_EQ(2, sscanf(log.c_str(), "began -1@%d,%d;", &x, &y)) << log;
	EXPECT_NEAR(centreX, x, 2) << log;
	EXPECT_NEAR(centreY, y, 2) << log;
	EXPECT_EQ(log.rfind("began"), 0u) << log;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShellLoopResizedTest,
	::testing::Values(ResizedWindow{3, 480, 200, 90, 0, 300, 200}, ResizedWindow{3, 300, 320, 0, 60, 300, 200},
		ResizedWindow{0, 320, 300, 60, 0, 200, 300}));

TEST_F(ShellLoopTest, AContextThatOtherCodeMadeCurrentDoesNotTakeTheFrames)
{
	// Other GL users in the process (the web view's toolkit) may make their own context current without
	// telling SDL; the next frame must still draw into the game's.
	options.frames = 3;
	EGLDisplay display = EGL_NO_DISPLAY;
	EGLContext foreign = EGL_NO_CONTEXT;
	uint32_t barAfterwards = 0;
	ScriptedApp::script = [&](ScriptedApp&, int frame) {
		if (frame == 1)
		{
			display = eglGetCurrentDisplay();
			EGLint configId = 0;
			eglQueryContext(display, eglGetCurrentContext(), EGL_CONFIG_ID, &configId);
			const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
			EGLConfig config;
			EGLint count = 0;
			eglChooseConfig(display, wanted, &config, 1, &count);
			const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
			foreign = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
			eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, foreign);
		}
		else if (frame == 3)
		{
			int width, height;
			const std::vector<uint8_t> shown = AppController::getShared()->getView()->readFrame(width, height);
			barAfterwards = pixel(shown, width, 10, 10);
		}
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	ASSERT_NE(EGL_NO_CONTEXT, foreign) << "the offscreen driver gave no second context";
	EXPECT_EQ(RED, barAfterwards);
	eglDestroyContext(display, foreign);
}

TEST_F(ShellLoopTest, MouseFingersAndKeysReachTheApplicationAsTouchesAndKeyCodes)
{
	ScriptedApp::script = [](ScriptedApp& app, int frame) {
		if (frame == 1)
		{
			app.log.clear();
			pushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
			pushMouse(SDL_MOUSEMOTION, 120, 60);
			pushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
		}
		else if (frame == 2)
		{
			pushMouse(SDL_MOUSEBUTTONUP, 120, 60);
			pushFinger(SDL_FINGERUP, 42, 0.5f, 0.25f);
			pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
			pushKey(SDL_KEYUP, SDLK_ESCAPE);
			pushKey(SDL_KEYDOWN, SDLK_F13);
			pushKey(SDL_KEYDOWN, SDLK_EQUALS);
		}
		else if (frame == 3)
		{
			EXPECT_TRUE(app.isKeyDown(framework::App::KEY_VOLUME_UP));
			pushQuit();
		}
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	EXPECT_EQ("began -1@100,50;move 100,50;down 57;moved -1@120,60;move 120,60;began 42@240,80;"
			  "ended -1@120,60;move 120,60;up 57;ended 42@240,80;down 40;up 40;down 82;"
			  "deactivate;audio off;",
		ScriptedApp::finalLog);
	EXPECT_NE(std::string::npos, g_launchLog.find("app deleted;manager released;")) << g_launchLog;
}

/** What a frame finds: the touches down, then "LBUTTON" down or up, and "ESCAPE" when that key is down. */
std::string seenByFrame(const framework::App& app)
{
	std::string seen;
	for (int i = 0; i < app.getTouches().size(); ++i)
		seen += LoggingApp::describe(app.getTouches()[i]) + " ";
	seen += app.isKeyDown(framework::App::KEY_LBUTTON) ? "down" : "up";
	return app.isKeyDown(framework::App::KEY_ESCAPE) ? seen + " ESCAPE" : seen;
}

TEST_F(ShellLoopTest, TouchesThatBeginAndEndBetweenTwoFramesAreEachSeenByAFrameInTheirOrder)
{
	const struct
	{
		const char* name;
		std::function<void()> input;
		std::vector<std::string> frames;
	} cases[] = {
		{"click",
			[] {
				pushMouse(SDL_MOUSEBUTTONDOWN, 30, 15);
				pushMouse(SDL_MOUSEBUTTONUP, 30, 15);
			},
			{"-1@30,15 down", "up"}},
		{"finger tap",
			[] {
				pushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
				pushFinger(SDL_FINGERUP, 42, 0.5f, 0.25f);
			},
			{"42@240,80 down", "up"}},
		{"two clicks",
			[] {
				pushMouse(SDL_MOUSEBUTTONDOWN, 30, 15);
				pushMouse(SDL_MOUSEBUTTONUP, 30, 15);
				pushMouse(SDL_MOUSEBUTTONDOWN, 60, 40);
				pushMouse(SDL_MOUSEBUTTONUP, 60, 40);
			},
			{"-1@30,15 down", "up", "-1@60,40 down", "up"}},
		{"press, move and release",
			[] {
				pushMouse(SDL_MOUSEBUTTONDOWN, 30, 15);
				pushMouse(SDL_MOUSEMOTION, 60, 40);
				pushMouse(SDL_MOUSEBUTTONUP, 60, 40);
			},
			{"-1@60,40 down", "up"}},
		{"two fingers tapping together",
			[] {
				pushFinger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
				pushFinger(SDL_FINGERDOWN, 43, 0.25f, 0.5f);
				pushFinger(SDL_FINGERUP, 42, 0.5f, 0.25f);
				pushFinger(SDL_FINGERUP, 43, 0.25f, 0.5f);
			},
			{"42@240,80 43@120,160 down", "up"}},
		{"a key after a click",
			[] {
				pushMouse(SDL_MOUSEBUTTONDOWN, 30, 15);
				pushMouse(SDL_MOUSEBUTTONUP, 30, 15);
				pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
			},
			{"-1@30,15 down", "up ESCAPE"}},
	};
	const int lastFrame = 7;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::string> frames;
		ScriptedApp::script = [&](ScriptedApp& app, int frame) {
			if (frame == 1)
				c.input();
			else
				frames.push_back(seenByFrame(app));
			if (frame == lastFrame)
				pushQuit();
		};
		EXPECT_EQ(0, framework::runApplication(hooks, options));
		std::vector<std::string> expected = c.frames;
		expected.resize(lastFrame - 1, expected.back());
		EXPECT_EQ(expected, frames);
	}
}

TEST_F(ShellLoopTest, CallbacksPostedFromAnyThreadRunBetweenFramesOnTheMainThread)
{
	const std::thread::id mainThread = std::this_thread::get_id();
	std::vector<std::string> ran;
	std::thread worker;
	ScriptedApp* running = nullptr;
	auto check = [&](const char* name) {
		ran.push_back(std::string(name) + (std::this_thread::get_id() == mainThread ? " main" : " other") +
			(running && running->insideUpdate ? " inside" : " between") + " " +
			std::to_string(running ? running->frames : -1));
	};
	ScriptedApp::script = [&](ScriptedApp& app, int frame) {
		running = &app;
		if (frame == 1)
		{
			worker = std::thread([&] { pf::MainThreadQueue::post([&] { check("worker"); }); });
			pf::MainThreadQueue::post([&] { check("frame"); });
		}
		else if (frame == 2)
			worker.join();
		else if (frame == 3)
			pushQuit();
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	if (worker.joinable())
		worker.join();
	// The frame's own post runs right after that frame; the worker's no later than after the frame that joined it.
	std::sort(ran.begin(), ran.end());
	ASSERT_EQ(2u, ran.size());
	EXPECT_EQ("frame main between 1", ran[0]);
	EXPECT_TRUE(ran[1] == "worker main between 1" || ran[1] == "worker main between 2") << ran[1];
}

TEST_F(ShellLoopTest, APausedLoopStillRunsCallbacksAndTickersAndOneOfThemResumes)
{
	std::thread worker;
	int ticksWhilePaused = 0;
	ScriptedApp::script = [&](ScriptedApp& app, int frame) {
		if (frame == 1)
		{
			app.log.clear();
			// A movie starts: the pump stops, and its end arrives later from another thread.
			pf::ShellHooks::pause();
			pf::MainThreadQueue::addTicker([&] {
				++ticksWhilePaused;
				return false;
			});
			worker = std::thread([] { pf::MainThreadQueue::post([] { pf::ShellHooks::resume(); }); });
		}
		else if (frame == 2)
			pushQuit();
	};
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	worker.join();
	EXPECT_EQ(1, ticksWhilePaused);
	EXPECT_EQ("deactivate;audio off;activate;audio on;deactivate;audio off;", ScriptedApp::finalLog);
}

TEST_F(ShellLoopTest, MinimisingPausesAndRestoringResumesButHeadlessIgnoresIt)
{
	for (bool headless : {false, true})
	{
		options.headless = headless;
		ScriptedApp::script = [](ScriptedApp& app, int frame) {
			if (frame == 1)
			{
				app.log.clear();
				pushWindow(SDL_WINDOWEVENT_MINIMIZED);
				pushWindow(SDL_WINDOWEVENT_RESTORED);
			}
			else if (frame == 2)
				pushQuit();
		};
		EXPECT_EQ(0, framework::runApplication(hooks, options));
		EXPECT_EQ(headless ? "deactivate;audio off;"
						   : "deactivate;audio off;activate;audio on;deactivate;audio off;",
			ScriptedApp::finalLog)
			<< (headless ? "headless" : "window");
	}
}

TEST_F(ShellLoopTest, LosingTheFocusEndsTouchesAndResignsOnlyBehindTheSetting)
{
	for (bool focusActivates : {false, true})
	{
		options.headless = false;
		pf::PlatformInfo::get().setSetting("focus-activates", focusActivates ? "1" : "0");
		ScriptedApp::script = [](ScriptedApp& app, int frame) {
			if (frame == 1)
			{
				app.log.clear();
				pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
			}
			else if (frame == 2)
			{
				pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
				pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
			}
			else if (frame == 3)
				pushQuit();
		};
		EXPECT_EQ(0, framework::runApplication(hooks, options));
		const std::string touch = "began -1@10,20;move 10,20;down 57;ended -1@10,20;move 10,20;up 57;";
		EXPECT_EQ(focusActivates ? touch + "deactivate;audio off;activate;audio on;deactivate;audio off;"
								 : touch + "deactivate;audio off;",
			ScriptedApp::finalLog)
			<< "focus-activates " << focusActivates;
	}
}

TEST_F(ShellLoopTest, AnExceptionFromAFrameEndsTheRunWithAFailureAfterTearDown)
{
	ScriptedApp::script = [](ScriptedApp&, int frame) {
		if (frame == 2)
			throw lang::Exception(lang::Format("frame {0} broke", frame));
	};
	testing::internal::CaptureStdout();
	EXPECT_EQ(1, framework::runApplication(hooks, options));
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, printed.find("frame 2 broke")) << printed;
	EXPECT_NE(std::string::npos, g_launchLog.find("app deleted;manager released;")) << g_launchLog;
}

gr::Context* failingContext(int, int, int, void (*)())
{
	throw lang::Exception(lang::Format("no context here"));
}

TEST_F(ShellLoopTest, ALaunchThatFailsEndsWithAFailure)
{
	hooks.createContext = failingContext;
	testing::internal::CaptureStdout();
	EXPECT_EQ(1, framework::runApplication(hooks, options));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("no context here"));
	EXPECT_EQ(nullptr, g_app);
}

} // namespace
