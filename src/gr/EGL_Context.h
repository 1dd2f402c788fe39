// The OpenGL ES 1.1 drawing context: state, projections, clearing, presenting, render targets and resources.
#pragma once

#include "gr/Context.h"
#include "gr/EGL_SpriteBatch.h"
#include "gr/GLFunctions.h"
#include "gr/SortBuffer.h"
#include "lang/Array.h"
#include "lang/Matrix4x4.h"
#include "lang/Ptr.h"
#include "lang/Vector4.h"

namespace gr
{

class BaseTexture;

/**
 * Draws through OpenGL ES 1.1 with its fixed-function pipeline into the
 * framebuffer of the window's GL view. Every GL state change goes through the
 * process-wide EGL_StateCache. 2D drawing is turned into clip space on the CPU
 * and collected by the sprite batch, which is flushed at the latest when the
 * frame is presented.
 *
 * Objects it creates keep a plain pointer back to it, so all of them must be
 * released before the context.
 */
class EGL_Context : public Context
{
public:
	/** The shell's callback that shows the finished frame. */
	typedef void (*PresentFunc)();

	/** Name of the folder-less built-in 2D shaders. */
	static const char* const PLAIN_SHADER_NAME;
	static const char* const ALPHA_PLAIN_SHADER_NAME;
	static const char* const SPRITE_SHADER_NAME;
	static const char* const SPRITE_ALPHA_SHADER_NAME;
	/** Extension names looked for in the GL extension string. */
	static const char* const ETC1_EXTENSION;
	static const char* const PVRTC_EXTENSION;
	/** Dynamic primitives are sized in steps of this many vertices and indices. */
	static const int DYNAMIC_PRIMITIVE_STEP = 32;
	/** Usage of a loaded texture. */
	static const int USAGE_LOADED = 2;
	static const int ORIENTATION_COUNT = 4;

	/**
	 * Makes the context and registers the built-in shaders into it; returned
	 * with no reference taken. width and height are the screen size in points.
	 */
	static EGL_Context* create(int width, int height, int orientation, PresentFunc present);

	/**
	 * The framebuffer that setRenderTarget(null) binds: the GL view's own, 0
	 * for a window system framebuffer. Process-wide, set by the shell.
	 */
	static GLuint screenFramebuffer;
	/**
	 * The orientation in which the screen framebuffer shows the physical
	 * frame: 0 when it is the physical frame itself; the display orientation
	 * when it is a window that shows the frame turned, so that the turned
	 * picture is drawn straight into it. Process-wide, set by the shell; a
	 * context that is already drawing takes a change with its next viewport,
	 * scissor and projection.
	 */
	static int screenOrientation;

	EGL_Context(int width, int height, int orientation, PresentFunc present);
	~EGL_Context() override;

	// Resources (created and loaded with the storage format GL takes).
	using Context::createShader;
	Shader* createShader(const lang::String& name) override;
	Palette* createPalette(int entries) override;
	Texture* loadTexture(const lang::String& fileName) override;
	Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, int flags,
		int usage) override;
	CubeTexture* loadCubeTexture(const lang::String& fileName) override;
	Image* loadImage(const lang::String& fileName) override;
	Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, int flags) override;
	Primitive* createPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount,
		int usage) override;
	Primitive* getDynamicPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount) override;

	void reserved11() override {}
	void reserved12() override {}
	void drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
	void reserved14() override {}
	void reserved15() override {}
	void reserved16() override {}
	void fillRect(uint32_t colour, int x, int y, int width, int height) override;
	void fillCircle(uint32_t, int, int, int) override {}
	void reserved19() override {}
	void drawImage(Image* image, const float mapping[4], int x, int y, int width, int height) override;
	void reserved21() override {}

	DrawState* getDrawState() override { return &m_drawState; }
	const Rect& getViewport() override { return m_viewport; }
	SurfaceFormat getFormat() override { return SurfaceFormat::R5G6B5; }
	int getWidth() override { return isTurned() ? m_resolutionHeight : m_resolutionWidth; }
	int getHeight() override { return isTurned() ? m_resolutionWidth : m_resolutionHeight; }
	int getScreenWidth() override { return m_screenWidth; }
	int getScreenHeight() override { return m_screenHeight; }
	float getTime() override { return m_time; }
	const lang::Matrix3x4* getMatrix3x4() override { return &m_matrix3x4; }
	bool getFlags() override { return m_flags; }
	const lang::Matrix4x4& getProjectionTransform() override { return m_projection; }
	const float* getDepthRange() override { return m_depthRange; }
	PlatformType getPlatformType() override { return PLATFORM_OPENGL_ES; }
	int getOrientation() override { return m_orientation; }
	bool isReady() override { return true; }
	const lang::String& getShaderPath() override { return m_shaderPath; }

	void setDrawState(const DrawState& state) override { m_drawState = state; }
	void setViewport(const Rect& rect) override;
	void setScissor(const Rect& rect) override;
	void setRenderTarget(Texture* target) override;
	void reserved42() override {}
	void setOrientation(int orientation) override;
	void setDepthRange(float first, float second) override;
	void setMatrix3x4(const lang::Matrix3x4& matrix) override { m_matrix3x4 = matrix; }
	void setFlags(bool flags) override { m_flags = flags; }
	void setPerspectiveProjection(float fov, float nearPlane, float farPlane, float aspect) override;
	void setIdentityProjection() override;
	void setProjectionTransform(const lang::Matrix4x4& projection) override;
	void setTime(float seconds) override { m_time = seconds; }
	void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
	void setResolution(int width, int height) override;
	void setScreenSize(int width, int height) override;
	void beginScene() override {}
	void endScene() override {}
	void reserved56() override {}
	void present() override;
	void clear(uint32_t colour, bool colourBuffer, bool depthBuffer, bool stencilBuffer) override;
	void reserved59() override {}
	void flipFrontFace() override;
	void releaseContext() override;
	void resumeContext() override;

	EGL_SpriteBatch* getSpriteBatch() { return &m_spriteBatch; }

	/** Store the matrix and mark the model-view product stale. */
	void setWorldMatrix(const lang::Matrix4x4& world);
	void setViewMatrix(const lang::Matrix4x4& view);
	const lang::Matrix4x4& getWorldMatrix() const { return m_world; }

	/** The view matrix into GL_MODELVIEW, so that GL takes light positions in view space. */
	void loadViewMatrix();
	/** view x world, scaled by scaleBias[0] and moved by scaleBias[1..3], into GL_MODELVIEW. */
	void loadWorldViewMatrix(const float scaleBias[4]);

	void addShaderTemplate(Shader* shader);
	/** The storage format GL accepts for data of the requested format. */
	SurfaceFormat chooseTextureFormat(const SurfaceFormat& requested);
	/** Whether the GL extension string holds `name` as a whole word. */
	bool hasExtension(const char* name);
	/** Drops every entry equal to texture from the list of live textures. */
	void removeTexture(BaseTexture* texture);
	const lang::Array<BaseTexture*>& getTextures() const { return m_textures; }

	/**
	 * The 2D shaders "sprite-plain" / "sprite-alphaplain" (untextured) and
	 * "sprite" / "sprite-alpha" (textured), each created on first use.
	 */
	Shader* getPlainShader(bool alpha);
	Shader* getSpriteShader(bool alpha);

	GLenum getFrontFace() const { return m_frontFace; }
	Texture* getRenderTarget() const { return m_renderTarget; }

	/** Bone matrices, reference point and scratch memory of the primitive depth sort. */
	lang::Array<lang::Matrix4x4> m_bones;
	lang::Vector4 m_cameraPosition;
	SortBuffer m_sortBuffer;

private:
	lang::Array<lang::Ptr<Shader>> m_shaderTemplates;
	lang::Array<lang::Ptr<Primitive>> m_dynamicPrimitives;
	EGL_SpriteBatch m_spriteBatch;
	DrawState m_drawState;
	lang::Matrix4x4 m_world;
	lang::Matrix4x4 m_view;
	lang::Matrix4x4 m_projection;
	lang::Matrix4x4 m_worldView;
	lang::Matrix3x4 m_matrix3x4;
	Rect m_viewport;
	int m_resolutionWidth;
	int m_resolutionHeight;
	int m_screenWidth;
	int m_screenHeight;
	GLenum m_frontFace;
	bool m_flags;
	bool m_worldViewDirty;
	int m_orientation;
	Texture* m_renderTarget;
	float m_time;
	float m_depthRange[2];
	lang::String m_shaderPath;
	lang::Ptr<Shader> m_plainShader;
	lang::Ptr<Shader> m_alphaPlainShader;
	lang::Ptr<Shader> m_spriteShader;
	lang::Ptr<Shader> m_spriteAlphaShader;
	lang::Array<BaseTexture*> m_textures;
	PresentFunc m_present;

	bool isTurned() const { return m_orientation == 1 || m_orientation == 3; }
	/** How far logical drawing turns on its way to the current target: none for a render target. */
	int targetTurn() const;
	/** A logical rectangle as GL window coordinates (x, y, width, height) of the current target. */
	void toWindowBox(const Rect& rect, int box[4]);
	Shader* sharedShader(lang::Ptr<Shader>& slot, const char* name);
};

} // gr
