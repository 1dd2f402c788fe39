// Abstract 2D picture drawn in screen space as rectangles cut out of it.
#include "gr/Image.h"

namespace gr
{

Image::~Image()
{
}

Texture* Image::getTexture()
{
	return nullptr;
}

} // gr
