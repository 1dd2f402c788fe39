// The one drawing interface of the engine: resources, 2D drawing, state, clock and presentation.
#pragma once

#include "gr/Rect.h"
#include "gr/SurfaceFormat.h"
#include "gr/VertexFormat.h"
#include "lang/Matrix3x4.h"
#include "lang/Matrix4x4.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace gr
{

class CubeTexture;
class Image;
class Palette;
class Primitive;
class Shader;
class Texture;

/**
 * Abstract drawing context. Coordinates are logical pixels: x right, y down,
 * (0, 0) top-left, getWidth() x getHeight(); the implementation turns them into
 * the physical frame by the orientation. Colours are ARGB with alpha on top.
 * Objects it creates are returned with no reference taken: the caller's
 * lang::Ptr takes the first one (dynamic primitives stay the context's).
 */
class Context : public lang::Object
{
public:
	/** Rendering platform; the OpenGL ES context reports PLATFORM_OPENGL_ES. */
	enum PlatformType
	{
		PLATFORM_DEFAULT = 0,
		PLATFORM_OPENGL_ES = 1,
		PLATFORM_2 = 2,
		PLATFORM_3 = 3,
		PLATFORM_4 = 4,
		PLATFORM_5 = 5,
		PLATFORM_6 = 6,
		PLATFORM_7 = 7,
		PLATFORM_8 = 8
	};

	/** Rendering and allocation counters, cleared by the game at the start of every frame. */
	struct Statistics
	{
		int renderedFrames;
		int renderedLines;
		int renderedPoints;
		int renderedTriangles;
		int renderedPrimitives;
		int renderedImages;
		int renderedImageFlushes;
		int allocatedTextureMemory;
		int allocatedTextures;
		int allocatedImageMemory;
		int allocatedImages;

		Statistics() { clear(); }
		void clear();
	};

	/**
	 * The 2D drawing state every 2D operation applies. A new record holds the
	 * defaults; callers change it in place through getDrawState().
	 */
	struct DrawState
	{
		/** Z of every 2D point in clip space. */
		static constexpr float CLIP_Z = 0.001f;
		static const int DEFAULT_CLIP_EXTENT = 32000;

		Rect clipRect;
		float a, b, c, d;	   // 2 x 2 matrix about the pivot
		float tx, ty;		   // translation in logical pixels
		float scaleX, scaleY;  // zoom about the logical origin, applied last
		float originX, originY; // pivot, from the element's own top-left corner
		int32_t reserved0;	   // unread; kept because callers copy the whole record
		int32_t reserved1;
		float alpha;		   // opacity factor of everything drawn
		float rotation;		   // angle the matrix was built from; image drawing turns only when non-zero
		bool reservedFlag;
		int reservedCount;
		int reservedLimit;

		DrawState();

		/**
		 * The logical point (x, y) of local point (lx, ly) of an element whose own
		 * top-left corner is at (px, py): turned about the pivot, then translated.
		 */
		void place(float px, float py, float lx, float ly, float& x, float& y) const;

		/** Clip-space x, y and z of a placed point on a width x height logical screen. */
		void toClipSpace(float x, float y, float width, float height, float out[3]) const;
	};

	Context();
	~Context() override;

	virtual Shader* createShader(const lang::String& name) = 0;
	/** The form the game host calls: the second argument selects nothing in any context of the engine. */
	Shader* createShader(const lang::String& name, int) { return createShader(name); }
	virtual Palette* createPalette(int entries) = 0;
	virtual Texture* loadTexture(const lang::String& fileName) = 0;
	/** mipLevels counts the levels below the base; usage with the value 8 set makes a render target. */
	virtual Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, int flags,
		int usage) = 0;
	virtual CubeTexture* loadCubeTexture(const lang::String& fileName) = 0;
	virtual Image* loadImage(const lang::String& fileName) = 0;
	virtual Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, int flags) = 0;
	virtual Primitive* createPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount,
		int usage) = 0;
	/** A primitive the context keeps and lends, large enough for the counts. */
	virtual Primitive* getDynamicPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount) = 0;
	virtual void reserved11() = 0;
	virtual void reserved12() = 0;
	virtual void drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) = 0;
	virtual void reserved14() = 0;
	virtual void reserved15() = 0;
	virtual void reserved16() = 0;
	virtual void fillRect(uint32_t colour, int x, int y, int width, int height) = 0;
	virtual void fillCircle(uint32_t colour, int x, int y, int radius) = 0;
	virtual void reserved19() = 0;
	/** mapping holds sizeX, sizeY, offsetX, offsetY of the screen-space image mapping. */
	virtual void drawImage(Image* image, const float mapping[4], int x, int y, int width, int height) = 0;
	virtual void reserved21() = 0;
	virtual DrawState* getDrawState() = 0;
	virtual const Rect& getViewport() = 0;
	virtual SurfaceFormat getFormat() = 0;
	virtual int getWidth() = 0;
	virtual int getHeight() = 0;
	virtual int getScreenWidth() = 0;
	virtual int getScreenHeight() = 0;
	virtual float getTime() = 0;
	virtual const lang::Matrix3x4* getMatrix3x4() = 0;
	virtual bool getFlags() = 0;
	virtual const lang::Matrix4x4& getProjectionTransform() = 0;
	/** The kept pair of two floats, 1.0 and 0 at first. */
	virtual const float* getDepthRange() = 0;
	virtual PlatformType getPlatformType() = 0;
	virtual int getOrientation() = 0;
	virtual bool isReady() = 0;
	virtual const lang::String& getShaderPath() = 0;
	virtual void setDrawState(const DrawState& state) = 0;
	virtual void setViewport(const Rect& rect) = 0;
	virtual void setScissor(const Rect& rect) = 0;
	virtual void setRenderTarget(Texture* target) = 0;
	virtual void reserved42() = 0;
	virtual void setOrientation(int orientation) = 0;
	virtual void setDepthRange(float first, float second) = 0;
	virtual void setMatrix3x4(const lang::Matrix3x4& matrix) = 0;
	virtual void setFlags(bool flags) = 0;
	virtual void setPerspectiveProjection(float fov, float nearPlane, float farPlane, float aspect) = 0;
	virtual void setIdentityProjection() = 0;
	virtual void setProjectionTransform(const lang::Matrix4x4& projection) = 0;
	virtual void setTime(float seconds) = 0;
	virtual void setShaderPath(const lang::String& path) = 0;
	virtual void setResolution(int width, int height) = 0;
	virtual void setScreenSize(int width, int height) = 0;
	virtual void beginScene() = 0;
	virtual void endScene() = 0;
	virtual void reserved56() = 0;
	virtual void present() = 0;
	virtual void clear(uint32_t colour, bool colourBuffer, bool depthBuffer, bool stencilBuffer) = 0;
	virtual void reserved59() = 0;
	virtual void flipFrontFace() = 0;
	/** Base: nothing; an implementation drops its GL objects here. */
	virtual void releaseContext();
	/** Base: nothing; an implementation rebuilds its GL objects here. */
	virtual void resumeContext();

	/** Turns a point in physical screen pixels into logical pixels, in place, by the orientation. */
	void toLogicalCoordinates(int& x, int& y);

	bool keepShadowCopies() const { return m_keepShadowCopies; }

	Statistics& getStatistics() { return m_statistics; }

	/** The counters; public because the implementation and the game update them in place. */
	Statistics m_statistics;

protected:
	bool m_keepShadowCopies;
};

} // gr
