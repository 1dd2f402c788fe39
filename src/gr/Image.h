// Abstract 2D picture drawn in screen space as rectangles cut out of it.
#pragma once

#include "gr/ContextObject.h"
#include "gr/SurfaceFormat.h"

namespace gr
{

class Context;
class Texture;

class Image : public ContextObject
{
public:
	Image() : ContextObject(OBJECT_IMAGE) {}
	~Image() override;

	/**
	 * Draws the source rectangle (in image pixels) stretched to a width x
	 * height rectangle whose top-left corner is at (x, y) in 2D coordinates.
	 */
	virtual void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
		float width, float height) = 0;
	/**
	 * The same with the texture coordinates given: four (s, t) pairs for the
	 * corners top-left, top-right, bottom-left, bottom-right, already divided
	 * by the texture size.
	 */
	virtual void drawPrepared(Context* context, float x, float y, float width, float height,
		const float* texCoords) = 0;
	/** As Texture::upload; positions refer to the texture, whose top-left part the image occupies. */
	virtual void upload(int x, int y, const void* data, int pitch, int level, int width, int height,
		const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
	virtual void reserved8(int) = 0;
	/** The nominal size, as asked for at creation. */
	virtual int getWidth() = 0;
	virtual int getHeight() = 0;
	virtual SurfaceFormat getFormat() = 0;
	virtual void reserved12(int) = 0;
	/** The storage texture; none in the base class. */
	virtual Texture* getTexture();
};

} // gr
