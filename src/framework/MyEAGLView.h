// The GL view: an OpenGL ES 1.1 context in the shell's window and the framebuffer the engine draws into.
#pragma once

#include "framework/DisplayOrientation.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

/**
 * Owns the GL context made in the window and the framebuffer the engine
 * renders into, published as the context's screen framebuffer.
 *
 * The frame is portrait: bounds in points times the content scale factor.
 * When the window shows it at that size, turned to the display orientation,
 * and has the depth buffer asked for, the engine draws straight into the
 * window's own framebuffer: the context turns its drawing by the display
 * orientation too (gr::EGL_Context::screenOrientation), and presenting only
 * swaps. Otherwise (a content scale other than the machine's screen scale, a
 * window of another size, a depth buffer the window lacks) the engine draws
 * into a framebuffer object of the view's own, a colour texture of the
 * configured depth (8-bit RGBA for 32 bits, else RGB 5-6-5) with a 16-bit
 * depth buffer when asked, and presenting draws it into the window, turned
 * and fitted (framework::FrameFit: scaled alike across and down, centred,
 * black bars beside it where the window's proportions differ), before the
 * swap.
 */
class MyEAGLView
{
public:
	/**
	 * Asks SDL for an OpenGL ES 1.1 window of the colour depth (8 bits a
	 * channel for 32, else 5-6-5; no alpha: the window is opaque) with a
	 * 16-bit depth buffer when depth is set; call before the window is made.
	 */
	static void prepareWindowAttributes(int bits, bool depth);

	/**
	 * Makes the GL context in window (SDL's OpenGL ES 1 profile) and loads the
	 * engine's GL functions from it. Throws lang::Exception with SDL's reason
	 * when the context cannot be made or made current. boundsWidth and
	 * boundsHeight are the portrait screen in points.
	 */
	MyEAGLView(SDL_Window* window, int boundsWidth, int boundsHeight, int bits, bool depth);
	~MyEAGLView();

	/** Makes the context current and builds the framebuffer again at the current scale and window size. */
	void layoutSubviews();
	/** Makes this view's GL context current again, also when other code in the process took it over. */
	void makeCurrent();
	/** Builds the framebuffer; false (and a debug line) when it is not complete. */
	bool createFramebuffer();
	void destroyFramebuffer();
	/** Shows the finished frame: swaps, after drawing the view's own framebuffer into the window when there is one. */
	void present();

	/** Pixels per point of the framebuffer; 1 until the engine asks for another resolution. */
	float getContentScaleFactor() const { return m_contentScaleFactor; }
	void setContentScaleFactor(float scale) { m_contentScaleFactor = scale; }
	int getBoundsWidth() const { return m_boundsWidth; }
	int getBoundsHeight() const { return m_boundsHeight; }
	int getBackingWidth() const { return m_backingWidth; }
	int getBackingHeight() const { return m_backingHeight; }
	/** Whether the engine draws straight into the window's framebuffer (else into the view's own). */
	bool drawsIntoWindow() const { return m_laidOut && m_viewFramebuffer == 0; }

	/**
	 * The window turns with the status bar: landscape orientations show it
	 * wide. It keeps the size and place it has (the player's, say) as long as
	 * its shape fits the orientation; a turn between portrait and landscape
	 * swaps its sides. A window manager may make it any size from half the
	 * orientation's own each way. The framebuffer is built again for the
	 * turned window.
	 */
	void setDisplayOrientation(int orientation);
	int getDisplayOrientation() const { return m_displayOrientation; }

	/**
	 * The frame as the window shows it, RGBA, top row first, read now: the
	 * window's framebuffer, or the view's own turned to the display
	 * orientation (at the backing size, not scaled). width and height receive
	 * its size. After a swap the window's framebuffer may hold anything: a
	 * finished frame is read by keeping it (setKeepsFrames).
	 */
	std::vector<uint8_t> readFrame(int& width, int& height) const;
	/** Whether each present keeps a copy of the finished frame (read before the swap) for lastFrame. */
	void setKeepsFrames(bool keep) { m_keepsFrames = keep; }
	/** The frame the last present kept; read now (readFrame) when it kept none. */
	std::vector<uint8_t> lastFrame(int& width, int& height) const;

	/**
	 * Where a window of that size (in any unit) shows the frame: the one
	 * transform that presenting draws with and the pointer is mapped back
	 * through.
	 */
	framework::FrameFit fitIn(int windowWidth, int windowHeight) const
	{
		return framework::FrameFit(windowWidth, windowHeight, m_backingWidth, m_backingHeight, m_displayOrientation);
	}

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
	bool m_windowHasDepth;
	bool m_laidOut;
	bool m_keepsFrames;
	std::vector<uint8_t> m_keptFrame;
	int m_keptWidth;
	int m_keptHeight;

	/** Builds the framebuffer object that the frame is drawn into when the window cannot take it. */
	bool createViewFramebuffer();
	/**
	 * Draws the view's framebuffer into the window, turned to the display
	 * orientation and fitted, clears the bars beside it, swaps, and binds the
	 * view's framebuffer again.
	 */
	void presentCopy();

	MyEAGLView(const MyEAGLView&) = delete;
	MyEAGLView& operator=(const MyEAGLView&) = delete;
};
