// A hidden SDL window with a real OpenGL ES 1.1 context, for the resource tests that draw on the GL.
#include "HeadlessGL.h"

#include "gr/GLFunctions.h"
#include "lang/Throwable.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace gametest
{

namespace
{
// State shared by the constructor, the destructor and the static present() and frame(). g_open is
// set only by a constructor that finished every step.
const HeadlessGL* g_open = nullptr;
SDL_Window* g_window = nullptr;
int g_width = 0;
int g_height = 0;
std::vector<uint8_t> g_frame;
const int RGBA_BYTES = 4;

/** SDL's video and the GL library start once per process and stay, like the engine's own. */
bool startVideo(std::string& error)
{
	// The first call's outcome is cached, so later windows get the same error without retrying
	// SDL.
	static bool started = false;
	static std::string startError;
	if (!started)
	{
		started = true;
		// The offscreen driver is chosen only without a display; setenv with overwrite 0 keeps any
		// driver the run already set.
		if (!std::getenv("DISPLAY"))
			setenv("SDL_VIDEODRIVER", "offscreen", 0);
		if (SDL_Init(SDL_INIT_VIDEO) != 0)
			startError = std::string("SDL_Init: ") + SDL_GetError();
		else
		{
			// These attributes must be set before any window or context exists for the context to
			// be ES 1.1.
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
			if (SDL_GL_LoadLibrary(nullptr) != 0)
				startError = std::string("SDL_GL_LoadLibrary: ") + SDL_GetError();
		}
	}
	error = startError;
	return startError.empty();
}

void* procAddress(const char* name)
{
	return SDL_GL_GetProcAddress(name);
}

std::vector<uint8_t> readFrame()
{
	// Rows are tightly packed at width * 4 bytes, which is why GL_PACK_ALIGNMENT is set to 1
	// before the read.
	const size_t row = size_t(g_width) * RGBA_BYTES;
	std::vector<uint8_t> bottomUp(row * size_t(g_height));
	gr::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	gr::gl.glReadPixels(0, 0, g_width, g_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
	std::vector<uint8_t> topDown(bottomUp.size());
	// glReadPixels returns the bottom row first, so each row is flipped: with a height of 32,
	// topDown row 0 comes from bottomUp row 31.
	for (int y = 0; y < g_height; ++y)
		std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(g_height - 1 - y) * row], row);
	return topDown;
}
} // namespace

HeadlessGL::HeadlessGL(int width, int height) : m_width(width), m_height(height), m_window(nullptr), m_context(nullptr)
{
	if (!startVideo(m_error))
		return;
	m_window = SDL_CreateWindow("resources", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (!m_window)
	{
		m_error = std::string("SDL_CreateWindow: ") + SDL_GetError();
		return;
	}
	m_context = SDL_GL_CreateContext(m_window);
	if (!m_context)
	{
		m_error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
		return;
	}
	try
	{
		// Loading needs the context created above. If it throws, the context is deleted so ok()
		// reports false; the window stays until the destructor.
		gr::gl.load(procAddress);
	}
	catch (const lang::Throwable& e)
	{
		m_error = e.getMessage().format().c_str();
		SDL_GL_DeleteContext(m_context);
		m_context = nullptr;
		return;
	}
	// Globals are published only on full success, so present() does nothing for a failed instance.
	g_open = this;
	g_window = m_window;
	g_width = width;
	g_height = height;
	g_frame.clear();
}

HeadlessGL::~HeadlessGL()
{
	gr::gl.clear();
	// The globals are cleared before the context goes, so a later present() returns early.
	g_open = nullptr;
	g_window = nullptr;
	g_frame.clear();
	if (m_context)
		SDL_GL_DeleteContext(m_context);
	if (m_window)
		SDL_DestroyWindow(m_window);
}

void HeadlessGL::present()
{
	if (!g_open)
		return;
	// The frame is read before the swap, because the back buffer's contents are undefined after
	// it.
	g_frame = readFrame();
	SDL_GL_SwapWindow(g_window);
}

const std::vector<uint8_t>& HeadlessGL::frame()
{
	return g_frame;
}

} // gametest
