// The GL view: an OpenGL ES 1.1 context in the shell's window and the framebuffer the engine draws into.
#include "framework/MyEAGLView.h"

#include "framework/DisplayLoss.h"
#include "framework/DisplayOrientation.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_StateCache.h"
#include "gr/GLFunctions.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Matrix4x4.h"
#include "pf/PlatformInfo.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <utility>

using gr::gl;
using gr::glStateCache;

namespace
{
/** Bits of the depth buffer asked of the window when the view wants one. */
const int WINDOW_DEPTH_BITS = 16;
/**
 * A window manager lets the player make the window no smaller than the screen's size divided by this each
 * way: at half size the picture's text still reads and its buttons still take a click.
 */
const int SMALLEST_WINDOW_DIVISOR = 2;

int powerOfTwoAtLeast(int n)
{
	int p = 1;
	while (p < n)
		p *= 2;
	return p;
}

void* procAddress(const char* name)
{
	return SDL_GL_GetProcAddress(name);
}
} // namespace

void MyEAGLView::prepareWindowAttributes(int bits, bool depth)
{
	// SDL takes the closest configuration the GL offers: a window without 5-6-5 gets 8 bits a channel.
	const bool rgba8 = bits == 32;
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, rgba8 ? 8 : 5);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, rgba8 ? 8 : 6);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, rgba8 ? 8 : 5);
	SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? WINDOW_DEPTH_BITS : 0);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

MyEAGLView::MyEAGLView(SDL_Window* window, int boundsWidth, int boundsHeight, int bits, bool depth) :
	m_window(window),
	m_context(nullptr),
	m_boundsWidth(boundsWidth),
	m_boundsHeight(boundsHeight),
	m_contentScaleFactor(1.0f),
	m_displayOrientation(0),
	m_backingWidth(0),
	m_backingHeight(0),
	m_textureWidth(0),
	m_textureHeight(0),
	m_viewFramebuffer(0),
	m_viewTexture(0),
	m_depthRenderbuffer(0),
	m_useDepth(depth),
	m_rgba8(bits == 32),
	m_vsync(false),
	m_windowHasDepth(false),
	m_laidOut(false),
	m_keepsFrames(false),
	m_keptWidth(0),
	m_keptHeight(0)
{
	m_context = SDL_GL_CreateContext(window);
	if (!m_context)
		throw lang::Exception(lang::Format("Cannot make the OpenGL ES 1.1 context: {0}", SDL_GetError()));
	if (SDL_GL_MakeCurrent(window, m_context) != 0)
	{
		const lang::String reason = SDL_GetError();
		SDL_GL_DeleteContext(m_context);
		throw lang::Exception(lang::Format("Cannot make the OpenGL ES 1.1 context current: {0}", reason));
	}
	try
	{
		gl.load(procAddress);
	}
	catch (...)
	{
		SDL_GL_DeleteContext(m_context);
		throw;
	}
	// A new GL context starts from GL's defaults, whatever an earlier one was left in.
	glStateCache.reset();
	m_vsync = SDL_GL_SetSwapInterval(1) == 0;
	GLint depthBits = 0;
	gl.glGetIntegerv(GL_DEPTH_BITS, &depthBits);
	m_windowHasDepth = depthBits > 0;
}

MyEAGLView::~MyEAGLView()
{
	if (SDL_GL_GetCurrentContext() == m_context)
	{
		destroyFramebuffer();
		SDL_GL_MakeCurrent(m_window, nullptr);
	}
	gl.clear();
	SDL_GL_DeleteContext(m_context);
}

void MyEAGLView::makeCurrent()
{
	// SDL remembers which context it made current and skips a call that names it again, so a context
	// that other code made current behind its back (the web view's toolkit does) is only replaced by
	// letting go of ours first.
	SDL_GL_MakeCurrent(m_window, nullptr);
	SDL_GL_MakeCurrent(m_window, m_context);
}

void MyEAGLView::layoutSubviews()
{
	SDL_GL_MakeCurrent(m_window, m_context);
	destroyFramebuffer();
	createFramebuffer();
}

bool MyEAGLView::createFramebuffer()
{
	m_backingWidth = static_cast<int>(std::lround(m_boundsWidth * m_contentScaleFactor));
	m_backingHeight = static_cast<int>(std::lround(m_boundsHeight * m_contentScaleFactor));
	m_laidOut = true;
	int windowWidth, windowHeight;
	SDL_GL_GetDrawableSize(m_window, &windowWidth, &windowHeight);
	const bool turned = framework::isTurned(m_displayOrientation);
	const bool fits = windowWidth == (turned ? m_backingHeight : m_backingWidth) &&
		windowHeight == (turned ? m_backingWidth : m_backingHeight);
	if (fits && (m_windowHasDepth || !m_useDepth))
	{
		// The window takes the frame as it is: the engine draws into it, turned as the window shows it.
		gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
		gr::EGL_Context::screenFramebuffer = 0;
		gr::EGL_Context::screenOrientation = m_displayOrientation;
		return true;
	}
	return createViewFramebuffer();
}

bool MyEAGLView::createViewFramebuffer()
{
	// GL ES 1.1 textures are powers of two; the frame fills the bottom-left part of one.
	m_textureWidth = powerOfTwoAtLeast(m_backingWidth);
	m_textureHeight = powerOfTwoAtLeast(m_backingHeight);

	gl.glGenFramebuffersOES(1, &m_viewFramebuffer);
	gl.glGenTextures(1, &m_viewTexture);
	gr::EGL_Context::screenFramebuffer = m_viewFramebuffer;
	gr::EGL_Context::screenOrientation = 0;
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_viewFramebuffer);
	glStateCache.setActiveTexture(GL_TEXTURE0);
	glStateCache.bindTexture(m_viewTexture);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	if (m_rgba8)
		gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
			nullptr);
	else
		gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_textureWidth, m_textureHeight, 0, GL_RGB,
			GL_UNSIGNED_SHORT_5_6_5, nullptr);
	gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_viewTexture, 0);
	if (m_useDepth)
	{
		gl.glGenRenderbuffersOES(1, &m_depthRenderbuffer);
		gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
		gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_textureWidth, m_textureHeight);
		gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
			m_depthRenderbuffer);
	}
	if (gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
	{
		lang::printDebug("failed to make complete framebuffer object!\n");
		return false;
	}
	return true;
}

void MyEAGLView::destroyFramebuffer()
{
	if (m_viewFramebuffer)
		gl.glDeleteFramebuffersOES(1, &m_viewFramebuffer);
	if (m_viewTexture)
	{
		gl.glDeleteTextures(1, &m_viewTexture);
		// GL unbinds a deleted texture from every unit; the state cache must not think it still bound.
		for (GLuint& bound : glStateCache.m_boundTextures)
		{
			if (bound == m_viewTexture)
				bound = 0;
		}
	}
	m_viewFramebuffer = 0;
	m_viewTexture = 0;
	if (m_depthRenderbuffer)
	{
		gl.glDeleteRenderbuffersOES(1, &m_depthRenderbuffer);
		m_depthRenderbuffer = 0;
	}
	m_laidOut = false;
	gr::EGL_Context::screenFramebuffer = 0;
	gr::EGL_Context::screenOrientation = 0;
}

void MyEAGLView::present()
{
	if (!m_laidOut || !framework::maySwap())
		return;
	// Only a swap can lose the finished frame; the view's own framebuffer still holds it for lastFrame.
	if (m_keepsFrames && m_viewFramebuffer == 0)
		m_keptFrame = readFrame(m_keptWidth, m_keptHeight);
	else
		m_keptFrame.clear();
	if (m_viewFramebuffer == 0)
		SDL_GL_SwapWindow(m_window);
	else
		presentCopy();
}

void MyEAGLView::presentCopy()
{
	int windowWidth, windowHeight;
	SDL_GL_GetDrawableSize(m_window, &windowWidth, &windowHeight);
	const framework::FrameFit fit = fitIn(windowWidth, windowHeight);

	// Corners of the frame's place in the window, and where each falls in the portrait frame (fractions).
	const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
	float positions[4][2];
	float coords[4][2];
	const float fillU = float(m_backingWidth) / float(m_textureWidth);
	const float fillV = float(m_backingHeight) / float(m_textureHeight);
	for (int i = 0; i < 4; ++i)
	{
		float px, py;
		framework::portraitFromWindow(m_displayOrientation, 1.0f, 1.0f, corners[i][0], corners[i][1], px, py);
		positions[i][0] = corners[i][0] * 2.0f - 1.0f;
		positions[i][1] = 1.0f - corners[i][1] * 2.0f;
		// Row 0 of the texture is the bottom of the frame.
		coords[i][0] = px * fillU;
		coords[i][1] = (1.0f - py) * fillV;
	}

	const gr::Rect viewport = glStateCache.m_viewport;
	const bool scissor = glStateCache.isEnabled(GL_SCISSOR_TEST);
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
	for (GLenum cap : {GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING})
		glStateCache.setEnabled(cap, false);
	if (!fit.fillsWindow())
	{
		// The bars: after a swap the window's buffer may hold anything.
		glStateCache.setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
		gl.glClear(GL_COLOR_BUFFER_BIT);
	}
	// GL counts rows from the bottom.
	glStateCache.setViewport(fit.x(), windowHeight - fit.y() - fit.height(), fit.width(), fit.height());
	for (int unit = gr::EGL_StateCache::TEXTURE_UNITS - 1; unit >= 1; --unit)
	{
		glStateCache.setActiveTexture(GL_TEXTURE0 + unit);
		glStateCache.setEnabled(GL_TEXTURE_2D, false);
		glStateCache.setClientState(GL_TEXTURE_COORD_ARRAY, false, unit);
	}
	glStateCache.setActiveTexture(GL_TEXTURE0);
	glStateCache.setEnabled(GL_TEXTURE_2D, true);
	glStateCache.bindTexture(m_viewTexture);
	const lang::Matrix4x4 identity(1.0f);
	glStateCache.loadMatrix(GL_MODELVIEW, identity);
	glStateCache.loadMatrix(GL_PROJECTION, identity);
	glStateCache.loadMatrix(GL_TEXTURE, identity);
	glStateCache.bindArrayBuffer(0);
	glStateCache.setClientState(GL_COLOR_ARRAY, false);
	glStateCache.setClientState(GL_NORMAL_ARRAY, false);
	glStateCache.setClientState(GL_VERTEX_ARRAY, true);
	glStateCache.setClientState(GL_TEXTURE_COORD_ARRAY, true, 0);
	gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
	gl.glVertexPointer(2, GL_FLOAT, 0, positions);
	gl.glTexCoordPointer(2, GL_FLOAT, 0, coords);
	gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	SDL_GL_SwapWindow(m_window);

	// Back to the engine's framebuffer and the viewport and scissor it set, which it does not set again.
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_viewFramebuffer);
	if (viewport.right - viewport.left < gr::EGL_StateCache::UNKNOWN_BOX_EXTENT)
		glStateCache.setViewport(viewport.left, viewport.top, viewport.right - viewport.left,
			viewport.bottom - viewport.top);
	glStateCache.setEnabled(GL_SCISSOR_TEST, scissor);
}

std::vector<uint8_t> MyEAGLView::readFrame(int& width, int& height) const
{
	int readWidth = m_backingWidth;
	int readHeight = m_backingHeight;
	if (m_viewFramebuffer == 0)
		SDL_GL_GetDrawableSize(m_window, &readWidth, &readHeight);
	const size_t row = size_t(readWidth) * 4;
	std::vector<uint8_t> bottomUp(row * size_t(readHeight));
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_viewFramebuffer);
	gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	gl.glReadPixels(0, 0, readWidth, readHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
	std::vector<uint8_t> topDown(bottomUp.size());
	for (int y = 0; y < readHeight; ++y)
		std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(readHeight - 1 - y) * row], row);
	if (m_viewFramebuffer == 0)
	{
		width = readWidth;
		height = readHeight;
		return topDown;
	}
	return framework::turnToWindow(topDown, readWidth, readHeight, m_displayOrientation, width, height);
}

std::vector<uint8_t> MyEAGLView::lastFrame(int& width, int& height) const
{
	if (m_keptFrame.empty())
		return readFrame(width, height);
	width = m_keptWidth;
	height = m_keptHeight;
	return m_keptFrame;
}

void MyEAGLView::setDisplayOrientation(int orientation)
{
	if (orientation < 0 || orientation > 3)
		return;
	const bool turned = orientation != m_displayOrientation;
	m_displayOrientation = orientation;
	int wantedWidth, wantedHeight, width, height;
	windowSize(m_boundsWidth, m_boundsHeight, pf::PlatformInfo::get().screenScale, orientation, wantedWidth,
		wantedHeight);
	SDL_GetWindowSize(m_window, &width, &height);
	// The same orientation told again (as a closing Game Center view does) leaves the window as the player
	// made it: the orientation's own size would shrink a window made larger, and SDL would also move it back
	// to where it last knew it.
	if (width != height && wantedWidth != wantedHeight && (width > height) != (wantedWidth > wantedHeight))
		SDL_SetWindowSize(m_window, height, width);
	// Set only when it changes: SDL enlarges a window smaller than a minimum it is given, and one made
	// smaller without a window manager keeps its size when the same orientation is told again.
	const int smallestWidth = wantedWidth / SMALLEST_WINDOW_DIVISOR;
	const int smallestHeight = wantedHeight / SMALLEST_WINDOW_DIVISOR;
	int minimumWidth = 0, minimumHeight = 0;
	SDL_GetWindowMinimumSize(m_window, &minimumWidth, &minimumHeight);
	if (minimumWidth != smallestWidth || minimumHeight != smallestHeight)
		SDL_SetWindowMinimumSize(m_window, smallestWidth, smallestHeight);
	// A turn changes how the frame meets the window; a new window size alone is laid out by its own event.
	if (m_laidOut && turned)
		layoutSubviews();
}

void MyEAGLView::windowSize(int boundsWidth, int boundsHeight, int screenScale, int orientation, int& width,
	int& height)
{
	width = boundsWidth * screenScale;
	height = boundsHeight * screenScale;
	if (framework::isTurned(orientation))
		std::swap(width, height);
}
