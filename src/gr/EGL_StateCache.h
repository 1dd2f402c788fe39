// The process-wide mirror of the GL state the engine has set, so that redundant GL calls are skipped.
#pragma once

#include "gr/GLFunctions.h"
#include "gr/Rect.h"
#include "lang/Hashtable.h"
#include "lang/Matrix4x4.h"

namespace gr
{

/**
 * What the engine last told GL, never read back from GL. Every state change
 * of the backend goes through here: the GL call is made only when the wanted
 * value differs from the cached one. It holds as long as nothing else changes
 * these states behind its back.
 */
class EGL_StateCache
{
public:
	static const int TEXTURE_UNITS = 8;
	/** Model-view, projection, then the texture matrix of each unit. */
	static const int MATRIX_COUNT = 2 + TEXTURE_UNITS;
	static const int TEXTURE_MATRIX_BASE = 2;
	/** Start value of the viewport and scissor records: a box no real call matches. */
	static const int UNKNOWN_BOX_EXTENT = 10000;
	/** Keys of GL_TEXTURE_2D per unit: GL_TEXTURE_2D + unit. */
	static const unsigned TEXTURE_2D_KEY_BASE = GL_TEXTURE_2D;

	/** Capability to enabled flag; a missing key counts as disabled. */
	lang::Hashtable<unsigned, bool> m_enabled;
	/** Row-major, as the engine keeps them; transposed only when handed to GL. */
	lang::Matrix4x4 m_matrices[MATRIX_COUNT];
	/** (x, y, x + width, y + height) in window coordinates. */
	Rect m_viewport;
	Rect m_scissor;
	GLenum m_clientActiveTexture;
	GLenum m_activeTexture;
	GLuint m_boundTextures[TEXTURE_UNITS];
	GLenum m_blendSrc;
	GLenum m_blendDst;
	/** 0 is no comparison function, so the first request always reaches GL. */
	GLenum m_depthFunc;
	GLenum m_frontFace;
	GLenum m_matrixMode;
	GLenum m_pendingMatrixMode;
	bool m_vertexArray;
	bool m_normalArray;
	bool m_colorArray;
	bool m_pointSizeArray;
	bool m_texCoordArrays[TEXTURE_UNITS];
	GLuint m_arrayBuffer;
	GLuint m_elementArrayBuffer;
	float m_clearColor[4];
	float m_lineWidth;
	bool m_depthMask;

	EGL_StateCache();

	/** Back to the start values, the capability table included: a new GL context starts from GL's defaults. */
	void reset();

	/** Forgets every capability (each then counts as disabled, multisampling too); other states stay. */
	void forgetCapabilities();

	/** glEnable or glDisable when the cached flag differs; GL_TEXTURE_2D is kept per active unit. */
	void setEnabled(GLenum cap, bool on);
	bool isEnabled(GLenum cap);

	/**
	 * glEnableClientState or glDisableClientState when the cached flag
	 * differs. The texture-coordinate array belongs to `unit` (0 to 7), which
	 * first becomes the client-active unit.
	 */
	void setClientState(GLenum array, bool on, int unit = 0);

	void setActiveTexture(GLenum unit);
	void setClientActiveTexture(GLenum unit);
	/** Binds to GL_TEXTURE_2D of the active unit. */
	void bindTexture(GLuint name);
	/** The texture the cache shows bound on the active unit. */
	GLuint boundTexture() const { return m_boundTextures[m_activeTexture - GL_TEXTURE0]; }
	/** Both factors as one pair: one glBlendFunc when either differs. */
	void setBlendFunc(GLenum src, GLenum dst);
	void setDepthFunc(GLenum func);
	void setFrontFace(GLenum mode);
	void bindArrayBuffer(GLuint name);
	void bindElementArrayBuffer(GLuint name);
	void setClearColor(float r, float g, float b, float a);
	void setLineWidth(float width);
	void setDepthMask(bool on);

	/**
	 * Loads m (row-major) as the matrix of mode (the active unit's for
	 * GL_TEXTURE) when it differs byte for byte from the cached one; the
	 * matrix mode is switched only when a matrix is really loaded.
	 */
	void loadMatrix(GLenum mode, const lang::Matrix4x4& m);

	/** Window coordinates, origin bottom left. */
	void setViewport(int x, int y, int width, int height);

	/** Negative sizes become 0; the comparison is made with the sizes as requested. */
	void setScissor(int x, int y, int width, int height);

private:
	bool* clientStateFlag(GLenum array, int unit);
	lang::Matrix4x4& cachedMatrix(GLenum mode);
};

/** The one cache of the process. */
extern EGL_StateCache glStateCache;

} // gr
