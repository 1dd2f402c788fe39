// A hidden window with a real OpenGL ES 1.1 context for pixel tests and benchmarks.
#include "support/GLTestWindow.h"

#include "gr/GLFunctions.h"
#include "lang/Throwable.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace testsupport
{

namespace
{
SDL_Window* g_window = nullptr;
const GLTestWindow* g_open = nullptr;
int g_presents = 0;
std::vector<uint8_t> g_frame;
const int DEPTH_BITS = 16;

/**
 * Starts SDL's video and loads the GL library once for the whole process and
 * never unloads them: windows come and go, but the GL library stays, so that
 * what it keeps until exit is still attributed to it by the leak checker.
 */
bool startVideo(std::string& error)
{
	static bool started = false;
	static std::string startError;
	if (started)
	{
		error = startError;
		return startError.empty();
	}
	started = true;
	// Headless machines have no display: SDL's offscreen driver still gives Mesa's GL.
	if (!std::getenv("DISPLAY"))
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		startError = std::string("SDL_Init: ") + SDL_GetError();
	else
	{
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DEPTH_BITS);
		if (SDL_GL_LoadLibrary(nullptr) != 0)
			startError = std::string("SDL_GL_LoadLibrary: ") + SDL_GetError();
	}
	error = startError;
	return startError.empty();
}

void* procAddress(const char* name)
{
	return SDL_GL_GetProcAddress(name);
}
} // namespace

GLTestWindow::GLTestWindow(int width, int height) :
	m_width(width), m_height(height), m_window(nullptr), m_context(nullptr)
{
	if (!startVideo(m_error))
		return;
	m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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
		gr::gl.load(procAddress);
	}
	catch (const lang::Throwable& e)
	{
		m_error = e.getMessage().format().c_str();
		SDL_GL_DeleteContext(m_context);
		m_context = nullptr;
		return;
	}
	g_window = m_window;
	g_open = this;
	g_presents = 0;
	g_frame.clear();
}

GLTestWindow::~GLTestWindow()
{
	gr::gl.clear();
	g_window = nullptr;
	g_open = nullptr;
	g_frame.clear();
	if (m_context)
		SDL_GL_DeleteContext(m_context);
	if (m_window)
		SDL_DestroyWindow(m_window);
}

void GLTestWindow::present()
{
	++g_presents;
	if (!g_window)
		return;
	g_frame = g_open->readPixels();
	SDL_GL_SwapWindow(g_window);
}

void GLTestWindow::swap() const
{
	SDL_GL_SwapWindow(m_window);
}

const std::vector<uint8_t>& GLTestWindow::presentedFrame()
{
	return g_frame;
}

int GLTestWindow::presentCount()
{
	return g_presents;
}

std::vector<uint8_t> GLTestWindow::readPixels() const
{
	const size_t row = size_t(m_width) * 4;
	std::vector<uint8_t> bottomUp(row * size_t(m_height));
	gr::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	gr::gl.glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
	std::vector<uint8_t> topDown(bottomUp.size());
	for (int y = 0; y < m_height; ++y)
		std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(m_height - 1 - y) * row], row);
	return topDown;
}

} // testsupport
