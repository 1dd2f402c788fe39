// A hidden SDL window with a real OpenGL ES 1.1 context, for the resource tests that draw on the GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace gametest
{

/**
 * Opens SDL's video (the offscreen driver without a display), a hidden window
 * and an ES 1.1 context, and loads the engine's GL entry points from it.
 * ok() says whether that worked. One at a time.
 */
class HeadlessGL
{
public:
	HeadlessGL(int width, int height);
	~HeadlessGL();
	HeadlessGL(const HeadlessGL&) = delete;
	HeadlessGL& operator=(const HeadlessGL&) = delete;

	bool ok() const { return m_context != nullptr; }
	const std::string& error() const { return m_error; }

	/** The drawing context's present callback: keeps the frame (RGBA, top row first) and swaps. */
	static void present();
	static const std::vector<uint8_t>& frame();

private:
	int m_width;
	int m_height;
	SDL_Window* m_window;
	void* m_context;
	std::string m_error;
};

} // gametest
