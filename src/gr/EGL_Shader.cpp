// Base of the OpenGL ES shaders.
#include "gr/EGL_Shader.h"

namespace gr
{

EGL_Shader::~EGL_Shader()
{
}

} // gr
