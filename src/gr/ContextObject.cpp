// Base of everything a drawing context creates: primitives, shaders, textures, palettes and images.
#include "gr/ContextObject.h"

namespace gr
{

ContextObject::~ContextObject()
{
}

void ContextObject::lock(int)
{
}

void ContextObject::unlock()
{
}

int ContextObject::reserved4()
{
	return RESERVED4_VALUE;
}

} // gr
