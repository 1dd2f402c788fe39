// Abstract 2D texture that callers fill one mip level at a time.
#pragma once

#include "gr/BaseTexture.h"
#include "gr/Rect.h"
#include "lang/String.h"

namespace gr
{

class Texture : public BaseTexture
{
public:
	~Texture() override;

	/**
	 * Defines or replaces the pixels of one mip level at (x, y). `format` is
	 * the format of `data` and alone selects how GL reads it; rows are read
	 * tightly packed, `width` pixels each.
	 */
	virtual void upload(int x, int y, const void* data, int pitch, int level, int width, int height,
		const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
	virtual void reserved9(int) = 0;
	/** (0, 0, width, height). */
	virtual Rect getRect() = 0;
	virtual void reserved11(int) = 0;
	/** The file name a loaded texture came from; empty for a created one. */
	virtual const lang::String& getName() = 0;
	virtual void setName(const lang::String& name) = 0;
};

} // gr
