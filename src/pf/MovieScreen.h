// Shows movie pictures aspect-fit over the whole game window, through a GL context of its own.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace pf
{

/**
 * Takes the window whose GL context is current when it is made. Drawing goes
 * through a second context on that window, so the game's GL state, which its
 * graphics backend mirrors and never reads back, stays untouched; the game's
 * context is current again after every call. Without a window (headless)
 * nothing is drawn. Main thread only.
 */
class MovieScreen
{
public:
	MovieScreen();
	~MovieScreen();
	MovieScreen(const MovieScreen&) = delete;
	MovieScreen& operator=(const MovieScreen&) = delete;

	bool visible() const { return m_context != nullptr; }

	/** Draws one RGBA picture (top row first) aspect-fit on black, then swaps the window's buffers. */
	void show(const uint8_t* rgba, int width, int height);

private:
	SDL_Window* m_window;
	void* m_context;
	unsigned m_texture;
	int m_textureWidth;
	int m_textureHeight;

	bool makeCurrent();
	void restoreGame(void* gameContext);
};

} // pf
