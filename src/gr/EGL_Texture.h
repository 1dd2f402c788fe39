// One OpenGL ES texture object, optionally with a framebuffer and a depth buffer to render into.
#pragma once

#include "gr/GLFunctions.h"
#include "gr/ShadowingSurfaceData.h"
#include "gr/Texture.h"
#include "lang/Array.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;

/**
 * Created only by the context, which has already chosen the storage format
 * and lists the texture among its live ones. Keeps what it was created with,
 * so that the context can rebuild its GL objects for a new GL context, and
 * (when the context keeps shadow copies) a copy of every uploaded level.
 */
class EGL_Texture : public Texture
{
public:
	/** The usage bit that asks for a render target. */
	static const int USAGE_RENDER_TARGET = 8;

	/**
	 * mipLevels counts the levels below the base level. Throws
	 * GraphicsException "Texture is too large: ..." when a side exceeds the GL limit.
	 */
	EGL_Texture(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format, int flags,
		int usage);
	~EGL_Texture() override;

	int getWidth() override { return m_width; }
	int getHeight() override { return m_height; }
	SurfaceFormat getFormat() override { return m_format; }
	/**
	 * Fails with GraphicsException naming the texture when the data is PVRTC
	 * and the GL cannot sample it, rather than leaving the texture blank.
	 */
	void upload(int x, int y, const void* data, int pitch, int level, int width, int height,
		const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
	void reserved9(int) override {}
	Rect getRect() override { return Rect(0, 0, getWidth(), getHeight()); }
	void reserved11(int) override {}
	const lang::String& getName() override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

	/** Builds the GL objects from the creation record, dropping any it still names. */
	void createGLTexture();
	/** Deletes the GL objects (then waits for GL to finish). */
	void releaseGLTexture();
	/** Uploads every kept copy again, in the order they were made, without making new ones. */
	void uploadShadowCopies();

	GLuint getGLTexture() const { return m_glTexture; }
	GLuint getFramebuffer() const { return m_framebuffer; }
	GLuint getDepthRenderbuffer() const { return m_depthRenderbuffer; }
	int getMipLevels() const { return m_createMipLevels; }
	const lang::Array<lang::Ptr<ShadowingSurfaceData>>& getShadowCopies() const { return m_shadowCopies; }

	/** The GL format and type of a surface format; false for one GL has no equivalent of. */
	static bool toGLFormat(const SurfaceFormat& format, GLenum& glFormat, GLenum& glType);
	/** The number of times the larger side halves before it reaches 1. */
	static int getFullMipCount(int width, int height);

private:
	GLuint m_glTexture;
	GLuint m_framebuffer;
	GLuint m_depthRenderbuffer;
	int m_width;
	int m_height;
	SurfaceFormat m_format;
	lang::String m_name;
	EGL_Context* m_context;
	int m_createWidth;
	int m_createHeight;
	int m_createMipLevels;
	SurfaceFormat m_createFormat;
	int m_createUsage;
	lang::Array<lang::Ptr<ShadowingSurfaceData>> m_shadowCopies;
	bool m_reuploading;

	void createRenderTarget();
};

} // gr
