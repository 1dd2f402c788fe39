// Abstract root of all textures: a size and a pixel format.
#pragma once

#include "gr/ContextObject.h"
#include "gr/SurfaceFormat.h"

namespace gr
{

class BaseTexture : public ContextObject
{
public:
	BaseTexture() : ContextObject(OBJECT_TEXTURE) {}
	~BaseTexture() override;

	virtual int getWidth() = 0;
	virtual int getHeight() = 0;
	/** The storage format the texture was created with. */
	virtual SurfaceFormat getFormat() = 0;
};

} // gr
