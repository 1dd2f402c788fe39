// Abstract 2D texture that callers fill one mip level at a time.
#include "gr/Texture.h"

namespace gr
{

Texture::~Texture()
{
}

} // gr
