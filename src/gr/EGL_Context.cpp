// The OpenGL ES 1.1 drawing context: state, projections, clearing, presenting, render targets and resources.
#include "gr/EGL_Context.h"
#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_StateCache.h"
#include "gr/EGL_Texture.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Matrix3x3.h"

#include <cmath>

namespace gr
{

namespace
{
const float PI = 3.14159265358979323846f;

// Rotations about z that turn clip space to the frame the target holds for turns 1, 2 and 3 (the
// orientations themselves on a screen that shows the physical frame): (x, y) becomes (y, -x), (-x, -y)
// and (-y, x).
lang::Matrix4x4 makeRotation(float angle)
{
	// A rotation about the z axis by angle, with zero translation.
	return lang::Matrix4x4(lang::Matrix3x3(lang::Vector3(0.f, 0.f, 1.f), angle), lang::Vector3(0.f, 0.f, 0.f));
}

// Indexed by targetTurn(). Entry 0 is never read, because setProjectionTransform uses the
// projection unchanged for turn 0.
const lang::Matrix4x4 ORIENTATION_ROTATIONS[EGL_Context::ORIENTATION_COUNT] = {
	lang::Matrix4x4(), makeRotation(-PI / 2.f), makeRotation(PI), makeRotation(PI / 2.f)};

// Number of texture units that releaseContext unbinds.
const int TEXTURE_UNIT_COUNT = 8;
} // namespace

// Names are joined to m_shaderPath by sharedShader.
const char* const EGL_Context::PLAIN_SHADER_NAME = "sprite-plain";
const char* const EGL_Context::ALPHA_PLAIN_SHADER_NAME = "sprite-alphaplain";
const char* const EGL_Context::SPRITE_SHADER_NAME = "sprite";
const char* const EGL_Context::SPRITE_ALPHA_SHADER_NAME = "sprite-alpha";

// Shared by all contexts. setRenderTarget binds screenFramebuffer when the target is null, and
// targetTurn reads screenOrientation.
GLuint EGL_Context::screenFramebuffer = 0;
int EGL_Context::screenOrientation = 0;

// If registering the built-in shaders throws, the context is deleted and the exception rethrown,
// so the caller never receives a half-built context.
EGL_Context* EGL_Context::create(int width, int height, int orientation, PresentFunc present)
{
	EGL_Context* context = new EGL_Context(width, height, orientation, present);
	try
	{
		EGL_Shader_Default::registerBuiltinShaders(context);
	}
	catch (...)
	{
		delete context;
		throw;
	}
	return context;
}

EGL_Context::EGL_Context(int width, int height, int orientation, PresentFunc present) :
	m_spriteBatch(this),
	m_viewport(-DrawState::DEFAULT_CLIP_EXTENT, -DrawState::DEFAULT_CLIP_EXTENT, DrawState::DEFAULT_CLIP_EXTENT,
		DrawState::DEFAULT_CLIP_EXTENT),
	m_resolutionWidth(0),
	m_resolutionHeight(0),
	m_screenWidth(width),
	m_screenHeight(height),
	m_frontFace(GL_CW),
	m_flags(false),
	m_worldViewDirty(false),
	m_orientation(0),
	m_renderTarget(nullptr),
	m_time(0.f),
	m_present(present)
{
	// Depth range values are only stored here; nothing in this file passes them to GL.
	m_depthRange[0] = 1.f;
	m_depthRange[1] = 0.f;

	// A new GL context starts from GL's defaults, whatever an earlier context left in the cache.
	glStateCache.reset();
	glStateCache.setFrontFace(m_frontFace);
	glStateCache.setEnabled(GL_DEPTH_TEST, true);
	// The resolution fields start at 0, so any non-zero size passes the equality check and sets
	// the viewport. setOrientation(0) then returns early because m_orientation also starts at 0.
	setResolution(width, height);
	setOrientation(orientation);
}

EGL_Context::~EGL_Context()
{
	// The sprite batch is reset before the shared shaders it may use are released. The capability
	// cache is then forgotten so that the next context starts from a known state.
	m_spriteBatch.reset();
	m_plainShader = nullptr;
	m_alphaPlainShader = nullptr;
	m_spriteShader = nullptr;
	m_spriteAlphaShader = nullptr;
	m_dynamicPrimitives.resize(0);
	m_shaderTemplates.resize(0);
	glStateCache.forgetCapabilities();
}

// Quarter turns to apply. Rendering to a texture or an orientation outside 0 to 3 gives 0, and a
// screen orientation outside 1 to 3 counts as 0. Example: orientation 1 on a screen showing 3
// gives (1 - 3 + 4) % 4 = 2.
int EGL_Context::targetTurn() const
{
	if (m_renderTarget || m_orientation < 0 || m_orientation >= ORIENTATION_COUNT)
		return 0;
	// Both are quarter turns the same way round: a screen that shows the frame turned undoes that much.
	const int shown = screenOrientation > 0 && screenOrientation < ORIENTATION_COUNT ? screenOrientation : 0;
	return (m_orientation - shown + ORIENTATION_COUNT) % ORIENTATION_COUNT;
}

// Converts a logical rect with a top-left origin into GL x, y, width and height with a bottom-left
// origin. Example: for a target 256 high, rect (10, 20, 110, 70) becomes (10, 186, 100, 50).
void EGL_Context::toWindowBox(const Rect& rect, int box[4])
{
	if (m_renderTarget)
	{
		box[0] = rect.left;
		box[1] = m_renderTarget->getHeight() - rect.bottom;
		box[2] = rect.right - rect.left;
		box[3] = rect.bottom - rect.top;
		return;
	}

	// The inverse of the touch mapping: logical to the frame as the target holds it, then GL's bottom-left
	// origin.
	const int w = getWidth();
	const int h = getHeight();
	const int turn = targetTurn();
	Rect p = rect;
	// Example for turn 1 with w 480 and h 320: rect (0, 0, 100, 50) becomes p = (270, 0, 320,
	// 100), and with frameHeight 480 the box is (270, 380, 50, 100).
	switch (turn)
	{
	case 1:
		p = Rect(h - rect.bottom, rect.left, h - rect.top, rect.right);
		break;
	case 2:
		p = Rect(w - rect.right, h - rect.bottom, w - rect.left, h - rect.top);
		break;
	case 3:
		p = Rect(rect.top, w - rect.right, rect.bottom, w - rect.left);
		break;
	default:
		break;
	}
	// For quarter turns the frame is held sideways, so its height is the logical width.
	const int frameHeight = turn == 1 || turn == 3 ? w : h;
	box[0] = p.left;
	box[1] = frameHeight - p.bottom;
	box[2] = p.right - p.left;
	box[3] = p.bottom - p.top;
}

void EGL_Context::setViewport(const Rect& rect)
{
	// Queued sprites are drawn before the viewport changes. The logical rect is kept in
	// m_viewport, and only the converted box goes to GL.
	m_spriteBatch.flush();
	m_viewport = rect;
	int box[4];
	toWindowBox(rect, box);
	glStateCache.setViewport(box[0], box[1], box[2], box[3]);
}

void EGL_Context::setScissor(const Rect& rect)
{
	// Turns on the scissor test on every call. Unlike setViewport, this does not flush the sprite
	// batch.
	glStateCache.setEnabled(GL_SCISSOR_TEST, true);
	int box[4];
	toWindowBox(rect, box);
	glStateCache.setScissor(box[0], box[1], box[2], box[3]);
}

void EGL_Context::setRenderTarget(Texture* target)
{
	m_spriteBatch.flush();
	// m_renderTarget is set before setViewport runs, so toWindowBox takes the target branch and
	// targetTurn returns 0.
	m_renderTarget = target;
	const GLuint framebuffer = target ? static_cast<EGL_Texture*>(target)->getFramebuffer() : screenFramebuffer;
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
	if (target)
		setViewport(Rect(0, 0, target->getWidth(), target->getHeight()));
	else
		setViewport(Rect(0, 0, getWidth(), getHeight()));
}

void EGL_Context::setOrientation(int orientation)
{
	// The rotation is built into m_projection when setProjectionTransform runs, so after a change
	// of orientation the projection must be set again to follow it.
	if (orientation == m_orientation)
		return;
	m_orientation = orientation;
	setViewport(Rect(0, 0, getWidth(), getHeight()));
}

void EGL_Context::setResolution(int width, int height)
{
	if (width == m_resolutionWidth && height == m_resolutionHeight)
		return;
	m_resolutionWidth = width;
	m_resolutionHeight = height;
	setViewport(Rect(0, 0, getWidth(), getHeight()));
}

void EGL_Context::setScreenSize(int width, int height)
{
	// Only stored; this does not touch the viewport.
	m_screenWidth = width;
	m_screenHeight = height;
}

void EGL_Context::setDepthRange(float first, float second)
{
	m_depthRange[0] = first;
	m_depthRange[1] = second;
}

void EGL_Context::setProjectionTransform(const lang::Matrix4x4& projection)
{
	glStateCache.m_pendingMatrixMode = GL_PROJECTION;
	const int turn = targetTurn();
	if (turn == 0)
		m_projection = projection;
	else
		m_projection = ORIENTATION_ROTATIONS[turn] * projection;
	glStateCache.loadMatrix(GL_PROJECTION, m_projection);
}

void EGL_Context::setIdentityProjection()
{
	setProjectionTransform(lang::Matrix4x4());
}

void EGL_Context::setPerspectiveProjection(float fov, float nearPlane, float farPlane, float aspect)
{
	lang::Matrix4x4 m(0.f);
	// Maps view z = near to depth 0 and z = far to depth 1, with w taken from z. Example: fov pi/2
	// gives m(0,0) = 1, and an aspect of 1.5 then gives m(1,1) = 1.5.
	m(0, 0) = std::fabs(1.f / std::tan(fov / 2.f));
	m(1, 1) = m(0, 0) * aspect;
	m(2, 2) = farPlane / (farPlane - nearPlane);
	m(2, 3) = -nearPlane * farPlane / (farPlane - nearPlane);
	m(3, 2) = 1.f;
	setProjectionTransform(m);
}

void EGL_Context::setWorldMatrix(const lang::Matrix4x4& world)
{
	m_world = world;
	// The world-view product is rebuilt lazily in loadWorldViewMatrix.
	m_worldViewDirty = true;
}

void EGL_Context::setViewMatrix(const lang::Matrix4x4& view)
{
	m_view = view;
	m_worldViewDirty = true;
}

void EGL_Context::loadViewMatrix()
{
	// Loads the view alone, without the world matrix.
	glStateCache.loadMatrix(GL_MODELVIEW, m_view);
}

// Loads worldView times (scale by scaleBias[0], then offset by scaleBias[1..3]). Example: scale 2
// and bias (1, 0, 0) send a vertex v to worldView * (2v + (1, 0, 0)). Column 3 is worldView
// applied to (bias, 1).
void EGL_Context::loadWorldViewMatrix(const float scaleBias[4])
{
	if (m_worldViewDirty)
	{
		m_worldView = m_view * m_world;
		m_worldViewDirty = false;
	}
	const float s = scaleBias[0];
	lang::Matrix4x4 m;
	for (int row = 0; row < 4; ++row)
	{
		const float r0 = m_worldView(row, 0);
		const float r1 = m_worldView(row, 1);
		const float r2 = m_worldView(row, 2);
		m(row, 0) = r0 * s;
		m(row, 1) = r1 * s;
		m(row, 2) = r2 * s;
		m(row, 3) = r0 * scaleBias[1] + r1 * scaleBias[2] + r2 * scaleBias[3] + m_worldView(row, 3);
	}
	glStateCache.loadMatrix(GL_MODELVIEW, m);
}

void EGL_Context::clear(uint32_t colour, bool colourBuffer, bool depthBuffer, bool stencilBuffer)
{
	m_spriteBatch.flush();
	// Scissoring to the clip rect limits the clear to it.
	setScissor(m_drawState.clipRect);
	GLbitfield mask = 0;
	if (colourBuffer)
	{
		float rgba[4];
		// Converts the packed A8R8G8B8 colour into four floats for glClearColor.
		SurfaceFormat(SurfaceFormat::A32B32G32R32F)
			.copyPixels(rgba, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, &colour, SurfaceFormat(), nullptr, 1);
		glStateCache.setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (depthBuffer)
	{
		glStateCache.setDepthMask(true);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	if (stencilBuffer)
		mask |= GL_STENCIL_BUFFER_BIT;
	// When nothing is requested, glClear is skipped, but the scissor set above stays in force.
	if (mask)
		gl.glClear(mask);
	// Depth writes stay off after clearing depth; the shaders switch them on for depth-tested drawing.
	if (depthBuffer)
		glStateCache.setDepthMask(false);
}

void EGL_Context::present()
{
	m_spriteBatch.flush();
	// Queued sprites are drawn before the present callback, which is optional.
	if (m_present)
		m_present();
}

void EGL_Context::flipFrontFace()
{
	m_spriteBatch.flush();
	m_frontFace = m_frontFace == GL_CW ? GL_CCW : GL_CW;
	glStateCache.setFrontFace(m_frontFace);
}

void EGL_Context::releaseContext()
{
	lang::printDebug("Before release:\n");
	// Every unit is unbound before the GL textures are released, and unit 0 is left active.
	// glFinish waits until GL has completed the release.
	if (keepShadowCopies())
	{
		for (int unit = 0; unit < TEXTURE_UNIT_COUNT; ++unit)
		{
			glStateCache.setActiveTexture(GL_TEXTURE0 + unit);
			if (glStateCache.boundTexture() != 0)
				glStateCache.bindTexture(0);
		}
		glStateCache.setActiveTexture(GL_TEXTURE0);
		for (int i = 0; i < m_textures.size(); ++i)
			static_cast<EGL_Texture*>(m_textures[i])->releaseGLTexture();
		gl.glFinish();
	}
	lang::printDebug("After release:\n");
}

void EGL_Context::resumeContext()
{
	lang::printDebug("resumeContext\n");
	// Each registered texture gets a new GL texture and its shadow copies are uploaded again,
	// mirroring releaseContext.
	if (!keepShadowCopies())
		return;
	for (int i = 0; i < m_textures.size(); ++i)
	{
		EGL_Texture* texture = static_cast<EGL_Texture*>(m_textures[i]);
		texture->createGLTexture();
		texture->uploadShadowCopies();
	}
	gl.glFinish();
}

void EGL_Context::removeTexture(BaseTexture* texture)
{
	// Compacts in place, removing every occurrence of the texture and keeping the rest in order.
	int kept = 0;
	for (int i = 0; i < m_textures.size(); ++i)
	{
		if (m_textures[i] != texture)
			m_textures[kept++] = m_textures[i];
	}
	m_textures.resize(kept);
}

// Creates the shader on first use and caches it in the slot. If creation returns null, the next
// call tries again.
Shader* EGL_Context::sharedShader(lang::Ptr<Shader>& slot, const char* name)
{
	if (!slot)
	{
		const io::PathName path(m_shaderPath, name);
		slot = createShader(path.m_path);
	}
	return slot;
}

Shader* EGL_Context::getPlainShader(bool alpha)
{
	return alpha ? sharedShader(m_alphaPlainShader, ALPHA_PLAIN_SHADER_NAME)
				 : sharedShader(m_plainShader, PLAIN_SHADER_NAME);
}

Shader* EGL_Context::getSpriteShader(bool alpha)
{
	return alpha ? sharedShader(m_spriteAlphaShader, SPRITE_ALPHA_SHADER_NAME)
				 : sharedShader(m_spriteShader, SPRITE_SHADER_NAME);
}

} // gr
