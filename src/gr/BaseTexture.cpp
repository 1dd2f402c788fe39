// Abstract root of all textures: a size and a pixel format.
#include "gr/BaseTexture.h"

namespace gr
{

BaseTexture::~BaseTexture()
{
}

} // gr
