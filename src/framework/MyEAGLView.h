// The GL view: an OpenGL ES 1.1 context in the shell's window and the framebuffer the engine draws into.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

/**
 * Owns the GL context made in the window and the framebuffer object that the
 * engine renders into: a colour texture of the configured depth (8-bit RGBA
 * for 32 bits, else RGB 5-6-5) and, when asked, a 16-bit depth buffer. Its
 * name is published as the context's screen framebuffer. Presenting draws
 * that texture into the window, turned to the display orientation, and swaps;
 * screenshots read the same framebuffer back.
 *
 * The framebuffer is portrait: bounds in points times the content scale
 * factor. The window shows it at the machine's screen scale, turned.
 */
class MyEAGLView
{
public:
	/** Asks SDL for an OpenGL ES 1.1 window; call before the window is made. */
	static void prepareWindowAttributes();

	/**
	 * Makes the GL context in window (SDL's OpenGL ES 1 profile) and loads the
	 * engine's GL functions from it. Throws lang::Exception with SDL's reason
	 * when the context cannot be made or made current. boundsWidth and
	 * boundsHeight are the portrait screen in points.
	 */
	MyEAGLView(SDL_Window* window, int boundsWidth, int boundsHeight, int bits, bool depth);
	~MyEAGLView();

	/** Makes the context current and builds the framebuffer again at the current scale. */
	void layoutSubviews();
	/** Makes this view's GL context current again, also when other code in the process took it over. */
	void makeCurrent();
	/** Builds the framebuffer; false (and a debug line) when it is not complete. */
	bool createFramebuffer();
	void destroyFramebuffer();
	/** Draws the finished frame into the window, turned to the display orientation, and swaps. */
	void present();

	/** Pixels per point of the framebuffer; 1 until the engine asks for another resolution. */
	float getContentScaleFactor() const { return m_contentScaleFactor; }
	void setContentScaleFactor(float scale) { m_contentScaleFactor = scale; }
	int getBoundsWidth() const { return m_boundsWidth; }
	int getBoundsHeight() const { return m_boundsHeight; }
	int getBackingWidth() const { return m_backingWidth; }
	int getBackingHeight() const { return m_backingHeight; }

	/** The window turns with the status bar: landscape orientations show it wide. */
	void setDisplayOrientation(int orientation);
	int getDisplayOrientation() const { return m_displayOrientation; }

	/** The framebuffer as RGBA bytes, portrait, top row first. */
	std::vector<uint8_t> readPixels() const;

	/** Whether swapping waits for the display (then the shell needs no frame-rate sleep). */
	bool hasVsync() const { return m_vsync; }

	/** The window's size in pixels: the portrait bounds at the machine's screen scale, turned. */
	static void windowSize(int boundsWidth, int boundsHeight, int screenScale, int orientation, int& width,
		int& height);

private:
	SDL_Window* m_window;
	void* m_context;
	int m_boundsWidth;
	int m_boundsHeight;
	float m_contentScaleFactor;
	int m_displayOrientation;
	int m_backingWidth;
	int m_backingHeight;
	int m_textureWidth;
	int m_textureHeight;
	unsigned m_viewFramebuffer;
	unsigned m_viewTexture;
	unsigned m_depthRenderbuffer;
	bool m_useDepth;
	bool m_rgba8;
	bool m_vsync;

	MyEAGLView(const MyEAGLView&) = delete;
	MyEAGLView& operator=(const MyEAGLView&) = delete;
};
