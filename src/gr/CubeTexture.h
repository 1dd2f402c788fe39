// A texture of six square faces: the type Context::loadCubeTexture answers with.
#pragma once

#include "gr/BaseTexture.h"

namespace gr
{

/**
 * Callers hold the result of loadCubeTexture through lang::Ptr, so the type
 * must be complete; the OpenGL ES context refuses every cube texture, so no
 * implementation exists.
 */
class CubeTexture : public BaseTexture
{
};

} // gr
