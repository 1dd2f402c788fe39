// An OpenGL ES image: a picture in the top-left part of a power-of-two texture, drawn through the sprite batch.
#pragma once

#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;

class EGL_Image : public Image
{
public:
	/** Creates the storage texture through the context, its sides the next powers of two. */
	EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format, int flags);
	/** Draws the quads still queued with this image first, so that none refers to a dead texture. */
	~EGL_Image() override;

	/** The context argument is not used: an image always draws with its own context. */
	void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
		float height) override;
	void drawPrepared(Context* context, float x, float y, float width, float height,
		const float* texCoords) override;
	void upload(int x, int y, const void* data, int pitch, int level, int width, int height,
		const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
	void reserved8(int) override {}
	int getWidth() override { return m_width; }
	int getHeight() override { return m_height; }
	SurfaceFormat getFormat() override { return m_texture->getFormat(); }
	void reserved12(int) override {}
	Texture* getTexture() override { return m_texture; }

	/** The next power of two at or above n (p(0) = 0, p(1) = 1). */
	static int nextPowerOfTwo(int n);

private:
	EGL_Context* m_context;
	lang::Ptr<Texture> m_texture;
	int m_width;
	int m_height;
};

} // gr
