// Base of the OpenGL ES shaders.
#pragma once

#include "gr/Shader.h"

namespace gr
{

/** Abstract: the fixed-function default shader is its one implementation. */
class EGL_Shader : public Shader
{
public:
	~EGL_Shader() override;
};

} // gr
