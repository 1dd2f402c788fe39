// The process-wide mirror of the GL state the engine has set, so that redundant GL calls are skipped.
#include "gr/EGL_StateCache.h"

#include <cstring>

namespace gr
{

namespace
{
// The capabilities known at start-up, in order of insertion; all start disabled except multisampling.
const unsigned START_CAPABILITIES[] = {
	GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_POINT_SIZE_ARRAY_OES, GL_NORMALIZE,
	GL_RESCALE_NORMAL, GL_CLIP_PLANE0, GL_CLIP_PLANE0 + 1, GL_CLIP_PLANE0 + 2, GL_CLIP_PLANE0 + 3,
	GL_CLIP_PLANE0 + 4, GL_CLIP_PLANE0 + 5, GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH,
	GL_POINT_SPRITE_OES, GL_LINE_SMOOTH, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE,
	GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE, GL_SAMPLE_COVERAGE_INVERT,
	GL_TEXTURE_2D, GL_TEXTURE_2D + 1, GL_TEXTURE_2D + 2, GL_TEXTURE_2D + 3, GL_TEXTURE_2D + 4, GL_TEXTURE_2D + 5,
	GL_TEXTURE_2D + 6, GL_TEXTURE_2D + 7, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND,
	GL_DITHER, GL_COLOR_LOGIC_OP};
} // namespace

// The instance that every backend state change goes through; it exists from static initialization
// on, before any GL context does.
EGL_StateCache glStateCache;

EGL_StateCache::EGL_StateCache()
{
	// reset only writes records and calls no GL function, so constructing the cache is possible
	// before the table gl has been loaded.
	reset();
}

void EGL_StateCache::reset()
{
	// Clearing first also drops keys that setEnabled added after start-up, so only the start list
	// is left.
	m_enabled.clear();
	// GL_TEXTURE_2D + 1 to + 7 in the list are the per-unit keys that setEnabled builds, so
	// texturing starts disabled on all eight units; GL_CLIP_PLANE0 + n likewise covers the six
	// clip planes.
	for (unsigned cap : START_CAPABILITIES)
		m_enabled.put(cap, cap == GL_MULTISAMPLE);
	// Each slot gets a default-constructed Matrix4x4, which is the value loadMatrix compares the
	// first request against.
	for (lang::Matrix4x4& m : m_matrices)
		m = lang::Matrix4x4();
	// The box (-10000, -10000, 10000, 10000) differs from, for example, setViewport(0, 0, 800,
	// 480), which builds (0, 0, 800, 480), so that first call reaches GL.
	m_viewport = Rect(-UNKNOWN_BOX_EXTENT, -UNKNOWN_BOX_EXTENT, UNKNOWN_BOX_EXTENT, UNKNOWN_BOX_EXTENT);
	m_scissor = m_viewport;
	m_clientActiveTexture = GL_TEXTURE0;
	m_activeTexture = GL_TEXTURE0;
	for (GLuint& name : m_boundTextures)
		name = 0;
	m_blendSrc = GL_ONE;
	m_blendDst = GL_ZERO;
	m_depthFunc = 0;
	m_frontFace = GL_CCW;
	m_matrixMode = GL_MODELVIEW;
	// Pending and current start equal, so loadMatrix issues glMatrixMode only when a load needs a
	// mode other than the last one sent.
	m_pendingMatrixMode = GL_MODELVIEW;
	m_vertexArray = m_normalArray = m_colorArray = m_pointSizeArray = false;
	for (bool& on : m_texCoordArrays)
		on = false;
	m_arrayBuffer = 0;
	m_elementArrayBuffer = 0;
	for (float& c : m_clearColor)
		c = 0.f;
	m_lineWidth = 1.f;
	m_depthMask = true;
}

void EGL_StateCache::forgetCapabilities()
{
	m_enabled.clear();
}

void EGL_StateCache::setEnabled(GLenum cap, bool on)
{
	unsigned key = cap;
	// With GL_TEXTURE3 active, the key is GL_TEXTURE_2D + 3, so unit 3's flag changes and unit 0's
	// record stays; GL still receives plain GL_TEXTURE_2D and applies it to the active unit.
	if (cap == GL_TEXTURE_2D)
		key = TEXTURE_2D_KEY_BASE + (m_activeTexture - GL_TEXTURE0);
	bool& cached = m_enabled[key];
	if (cached == on)
		return;
	cached = on;
	if (on)
		gl.glEnable(cap);
	else
		gl.glDisable(cap);
}

bool EGL_StateCache::isEnabled(GLenum cap)
{
	unsigned key = cap;
	if (cap == GL_TEXTURE_2D)
		key = TEXTURE_2D_KEY_BASE + (m_activeTexture - GL_TEXTURE0);
	// An absent key gives a null pointer, which reads as disabled.
	const bool* on = m_enabled.find(key);
	return on && *on;
}

// Returns null for an array the cache does not track or for a unit outside 0 to 7, and
// setClientState then makes no call.
bool* EGL_StateCache::clientStateFlag(GLenum array, int unit)
{
	switch (array)
	{
	case GL_VERTEX_ARRAY:
		return &m_vertexArray;
	case GL_NORMAL_ARRAY:
		return &m_normalArray;
	case GL_COLOR_ARRAY:
		return &m_colorArray;
	case GL_POINT_SIZE_ARRAY_OES:
		return &m_pointSizeArray;
	case GL_TEXTURE_COORD_ARRAY:
		return unit >= 0 && unit < TEXTURE_UNITS ? &m_texCoordArrays[unit] : nullptr;
	default:
		return nullptr;
	}
}

void EGL_StateCache::setClientState(GLenum array, bool on, int unit)
{
	bool* cached = clientStateFlag(array, unit);
	if (!cached)
		return;
	// The unit becomes client-active even when the flag already matches, so that a following
	// glTexCoordPointer goes to this unit.
	if (array == GL_TEXTURE_COORD_ARRAY)
		setClientActiveTexture(GL_TEXTURE0 + unit);
	if (*cached == on)
		return;
	*cached = on;
	if (on)
		gl.glEnableClientState(array);
	else
		gl.glDisableClientState(array);
}

void EGL_StateCache::setActiveTexture(GLenum unit)
{
	if (m_activeTexture == unit)
		return;
	m_activeTexture = unit;
	gl.glActiveTexture(unit);
}

void EGL_StateCache::setClientActiveTexture(GLenum unit)
{
	if (m_clientActiveTexture == unit)
		return;
	m_clientActiveTexture = unit;
	gl.glClientActiveTexture(unit);
}

void EGL_StateCache::bindTexture(GLuint name)
{
	// The slot is the active unit minus GL_TEXTURE0 (GL_TEXTURE2 is slot 2), so setActiveTexture
	// must come first, just as it does for GL's own binding.
	GLuint& bound = m_boundTextures[m_activeTexture - GL_TEXTURE0];
	if (bound == name)
		return;
	bound = name;
	gl.glBindTexture(GL_TEXTURE_2D, name);
}

void EGL_StateCache::setBlendFunc(GLenum src, GLenum dst)
{
	if (m_blendSrc == src && m_blendDst == dst)
		return;
	m_blendSrc = src;
	m_blendDst = dst;
	gl.glBlendFunc(src, dst);
}

void EGL_StateCache::setDepthFunc(GLenum func)
{
	if (m_depthFunc == func)
		return;
	m_depthFunc = func;
	gl.glDepthFunc(func);
}

void EGL_StateCache::setFrontFace(GLenum mode)
{
	if (m_frontFace == mode)
		return;
	m_frontFace = mode;
	gl.glFrontFace(mode);
}

void EGL_StateCache::bindArrayBuffer(GLuint name)
{
	if (m_arrayBuffer == name)
		return;
	m_arrayBuffer = name;
	gl.glBindBuffer(GL_ARRAY_BUFFER, name);
}

void EGL_StateCache::bindElementArrayBuffer(GLuint name)
{
	if (m_elementArrayBuffer == name)
		return;
	m_elementArrayBuffer = name;
	gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void EGL_StateCache::setClearColor(float r, float g, float b, float a)
{
	// The four components are compared with exact float equality, and all four are sent together
	// when any of them differs.
	if (m_clearColor[0] == r && m_clearColor[1] == g && m_clearColor[2] == b && m_clearColor[3] == a)
		return;
	m_clearColor[0] = r;
	m_clearColor[1] = g;
	m_clearColor[2] = b;
	m_clearColor[3] = a;
	gl.glClearColor(r, g, b, a);
}

void EGL_StateCache::setLineWidth(float width)
{
	if (m_lineWidth == width)
		return;
	m_lineWidth = width;
	gl.glLineWidth(width);
}

void EGL_StateCache::setDepthMask(bool on)
{
	if (m_depthMask == on)
		return;
	m_depthMask = on;
	gl.glDepthMask(on ? GL_TRUE : GL_FALSE);
}

lang::Matrix4x4& EGL_StateCache::cachedMatrix(GLenum mode)
{
	// GL_MODELVIEW maps to slot 0 and GL_PROJECTION to slot 1; the texture matrix of unit 3 is
	// slot 2 + 3 = 5.
	if (mode == GL_TEXTURE)
		return m_matrices[TEXTURE_MATRIX_BASE + (m_activeTexture - GL_TEXTURE0)];
	return m_matrices[mode - GL_MODELVIEW];
}

void EGL_StateCache::loadMatrix(GLenum mode, const lang::Matrix4x4& m)
{
	m_pendingMatrixMode = mode;
	lang::Matrix4x4& cached = cachedMatrix(mode);
	// The comparison is byte by byte, so 0.0 and -0.0 count as different and cause a load.
	if (std::memcmp(cached.data(), m.data(), sizeof(float) * 16) == 0)
		return;
	cached = m;
	// The matrix mode is checked only after the skip above, so a load that is skipped makes no GL
	// call at all.
	if (m_matrixMode != m_pendingMatrixMode)
	{
		m_matrixMode = m_pendingMatrixMode;
		gl.glMatrixMode(m_matrixMode);
	}
	GLfloat transposed[16];
	// GL reads the 16 floats column after column, so m(1, 0) goes to index 1 and m(0, 1) goes to
	// index 4.
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			transposed[4 * column + row] = m(row, column);
	gl.glLoadMatrixf(transposed);
}

void EGL_StateCache::setViewport(int x, int y, int width, int height)
{
	// The record holds corners: (10, 20, 300, 200) becomes (10, 20, 310, 220).
	const Rect box(x, y, x + width, y + height);
	if (m_viewport == box)
		return;
	m_viewport = box;
	gl.glViewport(x, y, width, height);
}

void EGL_StateCache::setScissor(int x, int y, int width, int height)
{
	if (m_scissor == Rect(x, y, x + width, y + height))
		return;
	// For example, (0, 0, -5, 10) is compared as the box (0, 0, -5, 10), but it is stored and sent
	// with width 0, giving the box (0, 0, 0, 10).
	if (width < 0)
		width = 0;
	if (height < 0)
		height = 0;
	m_scissor = Rect(x, y, x + width, y + height);
	gl.glScissor(x, y, width, height);
}

} // gr
