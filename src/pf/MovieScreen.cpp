// Shows movie pictures aspect-fit over the whole game window, through a GL context of its own.
#include "pf/MovieScreen.h"

#include "pf/ShellHooks.h"
#include "pf/VideoPlayerImpl.h"

#include <GLES/gl.h>
#include <SDL.h>

namespace pf
{

namespace
{
int powerOfTwoAtLeast(int n)
{
	int p = 1;
	while (p < n)
		p <<= 1;
	return p;
}

/** Sets one GL attribute of SDL for the next context and remembers what it was. */
struct AttributeChange
{
	SDL_GLattr attribute;
	int previous;
	AttributeChange(SDL_GLattr a, int value) : attribute(a), previous(0)
	{
		SDL_GL_GetAttribute(a, &previous);
		SDL_GL_SetAttribute(a, value);
	}
	~AttributeChange() { SDL_GL_SetAttribute(attribute, previous); }
};
} // namespace

MovieScreen::MovieScreen() :
	m_window(SDL_GL_GetCurrentWindow()), m_context(nullptr), m_texture(0), m_textureWidth(0), m_textureHeight(0)
{
	if (!m_window)
		return;
	void* game = SDL_GL_GetCurrentContext();
	{
		// The same kind of context as the game's: OpenGL ES 1.1, not sharing its objects.
		AttributeChange profile(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
		AttributeChange major(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
		AttributeChange minor(SDL_GL_CONTEXT_MINOR_VERSION, 1);
		AttributeChange share(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
		m_context = SDL_GL_CreateContext(m_window);
	}
	restoreGame(game);
}

MovieScreen::~MovieScreen()
{
	if (!m_context)
		return;
	void* game = SDL_GL_GetCurrentContext();
	SDL_GL_DeleteContext(m_context);  // its texture goes with it
	restoreGame(game);
}

bool MovieScreen::makeCurrent()
{
	return m_context && SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

void MovieScreen::restoreGame(void* gameContext)
{
	if (gameContext && gameContext != m_context)
		SDL_GL_MakeCurrent(m_window, gameContext);
}

void MovieScreen::show(const uint8_t* rgba, int width, int height)
{
	void* game = SDL_GL_GetCurrentContext();
	if (!makeCurrent() || width <= 0 || height <= 0)
	{
		restoreGame(game);
		return;
	}
	int windowWidth = 0, windowHeight = 0;
	SDL_GL_GetDrawableSize(m_window, &windowWidth, &windowHeight);

	// GL ES 1.1 asks for power-of-two textures; the picture fills the corner it needs.
	if (!m_texture || width > m_textureWidth || height > m_textureHeight)
	{
		if (m_texture)
			glDeleteTextures(1, &m_texture);
		m_textureWidth = powerOfTwoAtLeast(width);
		m_textureHeight = powerOfTwoAtLeast(height);
		glGenTextures(1, &m_texture);
		glBindTexture(GL_TEXTURE_2D, m_texture);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	}
	glBindTexture(GL_TEXTURE_2D, m_texture);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

	// Aspect fit: the whole picture, as large as the window allows, centred on black.
	const float scaleX = float(windowWidth) / width, scaleY = float(windowHeight) / height;
	const float scale = scaleX < scaleY ? scaleX : scaleY;
	const float halfWidth = width * scale / windowWidth, halfHeight = height * scale / windowHeight;
	const float u = float(width) / m_textureWidth, v = float(height) / m_textureHeight;
	// Texture row 0 is the picture's top row.
	const GLfloat positions[] = {-halfWidth, halfHeight, -halfWidth, -halfHeight, halfWidth, halfHeight,
		halfWidth, -halfHeight};
	const GLfloat coords[] = {0.f, 0.f, 0.f, v, u, 0.f, u, v};

	glViewport(0, 0, windowWidth, windowHeight);
	glClearColor(0.f, 0.f, 0.f, 1.f);
	glClear(GL_COLOR_BUFFER_BIT);
	glEnable(GL_TEXTURE_2D);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glVertexPointer(2, GL_FLOAT, 0, positions);
	glTexCoordPointer(2, GL_FLOAT, 0, coords);
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	if (VideoPlayerImpl::PresentHook hook = VideoPlayerImpl::presentHook())
		hook(windowWidth, windowHeight);
	if (ShellHooks::maySwap())
		SDL_GL_SwapWindow(m_window);
	restoreGame(game);
}

} // pf
