// One OpenGL ES texture object, optionally with a framebuffer and a depth buffer to render into.
#include "gr/EGL_Texture.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_StateCache.h"
#include "gr/GraphicsException.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace gr
{

namespace
{
// Printed with the format's name when toGLFormat finds no match; creation and upload then carry on
// with glFormat 0.
const char* const UNDEFINED_FORMAT_MESSAGE = "Trying to create texture with undefined color format: %s\n";

// The clear colour of a new render target: opaque magenta shows what was never drawn.
const float RENDER_TARGET_CLEAR[4] = {1.f, 0.f, 1.f, 1.f};

int maxInt(int a, int b)
{
	return a > b ? a : b;
}
} // namespace

// The m_create fields are the record that createGLTexture builds from, both here and when a new GL
// context needs the objects again.
EGL_Texture::EGL_Texture(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
	int, int usage) :
	m_glTexture(0),
	m_framebuffer(0),
	m_depthRenderbuffer(0),
	m_width(width),
	m_height(height),
	m_format(format),
	m_context(context),
	m_createWidth(width),
	m_createHeight(height),
	m_createMipLevels(mipLevels),
	m_createFormat(format),
	m_createUsage(usage),
	m_reuploading(false)
{
	// A side beyond the GL limit throws from here, so the object is never constructed.
	createGLTexture();
}

EGL_Texture::~EGL_Texture()
{
	// The texture leaves the context's list before its GL objects are deleted.
	m_context->removeTexture(this);
	releaseGLTexture();
}

bool EGL_Texture::toGLFormat(const SurfaceFormat& format, GLenum& glFormat, GLenum& glType)
{
	// Compressed formats leave glType at 0, because glCompressedTexImage2D takes no type.
	glType = 0;
	switch (format.type())
	{
	case SurfaceFormat::R8G8B8:
	case SurfaceFormat::B8G8R8:
		glFormat = GL_RGB;
		glType = GL_UNSIGNED_BYTE;
		return true;
	case SurfaceFormat::A8R8G8B8:
	case SurfaceFormat::A8B8G8R8:
		glFormat = GL_RGBA;
		glType = GL_UNSIGNED_BYTE;
		return true;
	case SurfaceFormat::R5G6B5:
		glFormat = GL_RGB;
		glType = GL_UNSIGNED_SHORT_5_6_5;
		return true;
	case SurfaceFormat::P8:
	case SurfaceFormat::L8:
		glFormat = GL_LUMINANCE;
		glType = GL_UNSIGNED_BYTE;
		return true;
	case SurfaceFormat::A8L8:
		glFormat = GL_LUMINANCE_ALPHA;
		glType = GL_UNSIGNED_BYTE;
		return true;
	case SurfaceFormat::R4G4B4A4:
		glFormat = GL_RGBA;
		glType = GL_UNSIGNED_SHORT_4_4_4_4;
		return true;
	case SurfaceFormat::R5G5B5A1:
		glFormat = GL_RGBA;
		glType = GL_UNSIGNED_SHORT_5_5_5_1;
		return true;
	case SurfaceFormat::RGB_PVRTC_GL_2BPP:
		glFormat = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
		return true;
	case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
		glFormat = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
		return true;
	case SurfaceFormat::RGB_PVRTC_GL_4BPP:
		glFormat = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
		return true;
	case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
		glFormat = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
		return true;
	case SurfaceFormat::ETC1_RGB_4BPP:
		glFormat = GL_ETC1_RGB8_OES;
		return true;
	default:
		glFormat = 0;
		return false;
	}
}

// Example: 256x64 gives 8; 300x10 gives 8 (300, 150, 75, 37, 18, 9, 4, 2, 1); 1x1 gives 0.
int EGL_Texture::getFullMipCount(int width, int height)
{
	int m = maxInt(width, height);
	int count = 0;
	while (m > 1)
	{
		m /= 2;
		++count;
	}
	return count;
}

void EGL_Texture::createGLTexture()
{
	// Releasing first means a rebuild never leaves the old GL names alive.
	releaseGLTexture();

	const int fullMipCount = getFullMipCount(m_createWidth, m_createHeight);
	GLint maxSize = 0;
	gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	// The limit is read from the current GL each time, and the check runs before glGenTextures, so
	// a refused size creates no GL object.
	if (maxSize < m_createWidth || maxSize < m_createHeight)
		lang::throwError(GraphicsException(lang::Format("Texture is too large: {0}x{1}, maximum supported size: {2}x{3}",
			m_createWidth, m_createHeight, maxSize, maxSize)));

	gl.glGenTextures(1, &m_glTexture);
	glStateCache.setActiveTexture(GL_TEXTURE0);
	glStateCache.bindTexture(m_glTexture);

	GLenum glFormat, glType;
	if (!toGLFormat(m_createFormat, glFormat, glType))
		lang::printDebug(UNDEFINED_FORMAT_MESSAGE, m_createFormat.toString());

	// Mipmapped filtering is used only with the full chain: for 256x64 (full count 8), 8 levels
	// get GL_LINEAR_MIPMAP_NEAREST, while 3 levels get GL_LINEAR, which samples the base level
	// only.
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
		m_createMipLevels == fullMipCount ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

	// Uncompressed levels get their storage now, so that uploads are sub-image updates.
	if (!m_createFormat.isBlock())
	{
		// Levels 0 to mipLevels inclusive are created; level 7 of 256x64 is 2x1, because 64 >> 7
		// is 0 and is raised to 1. Null data reserves the storage without filling it.
		for (int level = 0; level <= m_createMipLevels; ++level)
			gl.glTexImage2D(GL_TEXTURE_2D, level, GLint(glFormat), maxInt(1, m_createWidth >> level),
				maxInt(1, m_createHeight >> level), 0, glFormat, glType, nullptr);
	}

	if (m_createUsage & USAGE_RENDER_TARGET)
		createRenderTarget();

	// Leaves unit 0 with nothing bound, in the cache and in GL alike.
	if (glStateCache.boundTexture() != 0)
		glStateCache.bindTexture(0);
}

void EGL_Texture::createRenderTarget()
{
	// The colour target is level 0 of this texture, and depth is a 16-bit renderbuffer of the
	// creation size; these bindings go straight to GL and not through the cache.
	gl.glGenFramebuffersOES(1, &m_framebuffer);
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
	gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_glTexture, 0);
	gl.glGenRenderbuffersOES(1, &m_depthRenderbuffer);
	gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
	gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_createWidth, m_createHeight);
	gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
		m_depthRenderbuffer);
	// An incomplete framebuffer is not reported: GL errors are never queried.
	gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
	// Clamping keeps samples near an edge of the rendered image from wrapping to the opposite
	// edge.
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

	// glClear writes depth only while the depth mask is on, so the mask is switched on for the
	// clear; it is left off afterwards.
	glStateCache.setDepthMask(true);
	glStateCache.setClearColor(RENDER_TARGET_CLEAR[0], RENDER_TARGET_CLEAR[1], RENDER_TARGET_CLEAR[2],
		RENDER_TARGET_CLEAR[3]);
	gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glStateCache.setDepthMask(false);

	// Back to whatever the context draws into, so that making a target mid-frame does not redirect drawing.
	gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
	Texture* target = m_context->getRenderTarget();
	gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES,
		target ? static_cast<EGL_Texture*>(target)->getFramebuffer() : EGL_Context::screenFramebuffer);
}

void EGL_Texture::releaseGLTexture()
{
	// Texture, then renderbuffer, then framebuffer; each name is zeroed so that a second release
	// skips it.
	if (m_glTexture)
	{
		// Unbinding first keeps the cache from naming the deleted texture as bound on the active
		// unit, which is the unit that creation and upload bind on.
		if (glStateCache.boundTexture() != 0)
			glStateCache.bindTexture(0);
		gl.glDeleteTextures(1, &m_glTexture);
		m_glTexture = 0;
	}
	if (m_depthRenderbuffer)
	{
		gl.glDeleteRenderbuffersOES(1, &m_depthRenderbuffer);
		m_depthRenderbuffer = 0;
	}
	if (m_framebuffer)
	{
		gl.glDeleteFramebuffersOES(1, &m_framebuffer);
		m_framebuffer = 0;
	}
	gl.glFinish();
}

void EGL_Texture::upload(int x, int y, const void* data, int pitch, int level, int width, int height,
	const SurfaceFormat& format, const void*, const SurfaceFormat& paletteFormat)
{
	// The check comes before the shadow copy is made, so a refused upload leaves no copy behind.
	if (format.isPVRTC() && !m_context->hasExtension(EGL_Context::PVRTC_EXTENSION))
		lang::throwError(GraphicsException(lang::Format(
			"Texture {0} holds {1} data, which this GL cannot draw", m_name, format.toString())));

	// No copy is made during a replay, so uploadShadowCopies does not grow the list it is walking.
	if (m_context->keepShadowCopies() && !m_reuploading)
		m_shadowCopies.add(new ShadowingSurfaceData(x, y, data, pitch, level, width, height, format, paletteFormat));

	glStateCache.setActiveTexture(GL_TEXTURE0);
	glStateCache.bindTexture(m_glTexture);

	GLenum glFormat, glType;
	if (!toGLFormat(format, glFormat, glType))
		lang::printDebug(UNDEFINED_FORMAT_MESSAGE, format.toString());

	if (format.isBlock())
	{
		// A compressed upload always replaces the whole level: the offsets do not apply.
		gl.glCompressedTexImage2D(GL_TEXTURE_2D, level, glFormat, width, height, 0, format.getByteSize(width, height),
			data);
	}
	else
	{
		// Rows are read tightly packed: a 5-pixel RGB row is 15 bytes, and the default alignment
		// of 4 would make GL start the next row at byte 16.
		gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		gl.glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, glFormat, glType, data);
	}
	// Leaves nothing bound, as creation does.
	glStateCache.bindTexture(0);
}

void EGL_Texture::uploadShadowCopies()
{
	for (int i = 0; i < m_shadowCopies.size(); ++i)
	{
		const ShadowingSurfaceData& copy = *m_shadowCopies[i];
		// The flag is cleared on both the normal and the throwing path, so uploads after a failed
		// replay record copies again.
		m_reuploading = true;
		try
		{
			upload(copy.m_x, copy.m_y, copy.m_data.m_a, copy.m_pitch, copy.m_level, copy.m_width, copy.m_height,
				copy.m_format, nullptr, copy.m_paletteFormat);
		}
		catch (...)
		{
			m_reuploading = false;
			throw;
		}
		m_reuploading = false;
	}
}

} // gr
