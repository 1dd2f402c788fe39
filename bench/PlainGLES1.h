// What the benchmarks' plain GLES1 loops share: the GL state of the context's sprite shader and the index list.
#pragma once

#include "gr/GLFunctions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plaingles1
{

/** Corners a quad has, and indices its two triangles take. */
const int CORNERS = 4;
const int INDICES = 6;

/**
 * Uploads a square RGBA sheet as the one texture and sets, once, the states
 * the context's "sprite-alpha" shader sets; client arrays for positions and
 * texture coordinates are on. The texture goes with the object.
 */
class Setup
{
public:
	Setup(const std::vector<uint8_t>& rgba, int side, int screenWidth, int screenHeight, float clearRed,
		float clearGreen, float clearBlue)
	{
		const gr::GLFunctions& gl = gr::gl;
		gl.glGenTextures(1, &m_texture);
		gl.glBindTexture(GL_TEXTURE_2D, m_texture);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		gl.glViewport(0, 0, screenWidth, screenHeight);
		gl.glEnable(GL_TEXTURE_2D);
		gl.glEnable(GL_BLEND);
		gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
		gl.glDisable(GL_DEPTH_TEST);
		gl.glDisable(GL_CULL_FACE);
		gl.glColor4f(1.f, 1.f, 1.f, 1.f);
		gl.glClearColor(clearRed, clearGreen, clearBlue, 1.f);
		gl.glEnableClientState(GL_VERTEX_ARRAY);
		gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	}
	~Setup() { gr::gl.glDeleteTextures(1, &m_texture); }
	Setup(const Setup&) = delete;
	Setup& operator=(const Setup&) = delete;

private:
	GLuint m_texture = 0;
};

/** 0, 1, 2, 2, 1, 3 for the first quad's corners, the same four later for each next quad. */
inline std::vector<uint16_t> quadIndices(int quads)
{
	static const int TRIANGLES[INDICES] = {0, 1, 2, 2, 1, 3};
	std::vector<uint16_t> indices(size_t(quads) * INDICES);
	for (int q = 0; q < quads; ++q)
		for (int i = 0; i < INDICES; ++i)
			indices[size_t(q) * INDICES + i] = uint16_t(q * CORNERS + TRIANGLES[i]);
	return indices;
}

} // plaingles1
