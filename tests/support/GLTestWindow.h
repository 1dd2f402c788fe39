// A hidden window with a real OpenGL ES 1.1 context for pixel tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace testsupport
{

/**
 * Opens SDL's video (its offscreen driver when no display is set), a hidden
 * window of the given size and an ES-CM 1.1 context, and loads gr::gl from it.
 * ok() tells whether that worked; error() says why not. Only one at a time.
 */
class GLTestWindow
{
public:
	GLTestWindow(int width, int height);
	~GLTestWindow();
	GLTestWindow(const GLTestWindow&) = delete;
	GLTestWindow& operator=(const GLTestWindow&) = delete;

	bool ok() const { return m_context != nullptr; }
	const std::string& error() const { return m_error; }
	int width() const { return m_width; }
	int height() const { return m_height; }

	/**
	 * The present callback for the drawing context: keeps the finished frame
	 * (read back before the swap, after which the back buffer is undefined)
	 * and swaps the open window's buffers.
	 */
	static void present();
	/** Shows the frame drawn since the last swap, keeping nothing (the way a plain program ends a frame). */
	void swap() const;
	/** How many times present() ran since the window opened. */
	static int presentCount();
	/** The frame the last present() showed, RGBA bytes, top row first. */
	static const std::vector<uint8_t>& presentedFrame();

	/** The framebuffer as RGBA bytes, top row first (glReadPixels reads bottom row first). */
	std::vector<uint8_t> readPixels() const;

private:
	int m_width;
	int m_height;
	SDL_Window* m_window;
	void* m_context;
	std::string m_error;
};

} // testsupport
