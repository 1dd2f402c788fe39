// The one table of OpenGL ES 1.1 entry points that the graphics backend calls.
#include "gr/GLFunctions.h"
#include "gr/GraphicsException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace gr
{

GLFunctions gl = {};

void GLFunctions::load(ProcAddressFunc getProcAddress)
{
#define ENGINE_GL_LOAD(name, result, params) \
	name = reinterpret_cast<result(GL_APIENTRY*) params>(getProcAddress(#name)); \
	if (!name) \
	{ \
		clear(); \
		lang::throwError(GraphicsException(lang::Format("GL function {0} not found", #name))); \
	}
	ENGINE_GL_FUNCTIONS(ENGINE_GL_LOAD)
#undef ENGINE_GL_LOAD
}

void GLFunctions::clear()
{
#define ENGINE_GL_CLEAR(name, result, params) name = nullptr;
	ENGINE_GL_FUNCTIONS(ENGINE_GL_CLEAR)
#undef ENGINE_GL_CLEAR
}

} // gr
