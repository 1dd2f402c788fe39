// The one table of OpenGL ES 1.1 entry points that the graphics backend calls.
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

namespace gr
{

/**
 * Every GL function the engine uses, as X(name, result, parameters). The
 * framebuffer-object functions are extensions that the system's GL library
 * may not export, so every entry is fetched through the window system's
 * procedure lookup rather than linked; tests install recording functions.
 */
#define ENGINE_GL_FUNCTIONS(X) \
	X(glActiveTexture, void, (GLenum texture)) \
	X(glBindBuffer, void, (GLenum target, GLuint buffer)) \
	X(glBindFramebufferOES, void, (GLenum target, GLuint framebuffer)) \
	X(glBindRenderbufferOES, void, (GLenum target, GLuint renderbuffer)) \
	X(glBindTexture, void, (GLenum target, GLuint texture)) \
	X(glBlendFunc, void, (GLenum sfactor, GLenum dfactor)) \
	X(glBufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage)) \
	X(glCheckFramebufferStatusOES, GLenum, (GLenum target)) \
	X(glClear, void, (GLbitfield mask)) \
	X(glClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
	X(glClientActiveTexture, void, (GLenum texture)) \
	X(glColor4f, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
	X(glColorPointer, void, (GLint size, GLenum type, GLsizei stride, const void* pointer)) \
	X(glCompressedTexImage2D, void, (GLenum target, GLint level, GLenum internalformat, GLsizei width, \
		GLsizei height, GLint border, GLsizei imageSize, const void* data)) \
	X(glDeleteBuffers, void, (GLsizei n, const GLuint* buffers)) \
	X(glDeleteFramebuffersOES, void, (GLsizei n, const GLuint* framebuffers)) \
	X(glDeleteRenderbuffersOES, void, (GLsizei n, const GLuint* renderbuffers)) \
	X(glDeleteTextures, void, (GLsizei n, const GLuint* textures)) \
	X(glDepthFunc, void, (GLenum func)) \
	X(glDepthMask, void, (GLboolean flag)) \
	X(glDisable, void, (GLenum cap)) \
	X(glDisableClientState, void, (GLenum array)) \
	X(glDrawArrays, void, (GLenum mode, GLint first, GLsizei count)) \
	X(glDrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* indices)) \
	X(glEnable, void, (GLenum cap)) \
	X(glEnableClientState, void, (GLenum array)) \
	X(glFinish, void, ()) \
	X(glFramebufferRenderbufferOES, void, (GLenum target, GLenum attachment, GLenum renderbuffertarget, \
		GLuint renderbuffer)) \
	X(glFramebufferTexture2DOES, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, \
		GLint level)) \
	X(glFrontFace, void, (GLenum mode)) \
	X(glGenBuffers, void, (GLsizei n, GLuint* buffers)) \
	X(glGenFramebuffersOES, void, (GLsizei n, GLuint* framebuffers)) \
	X(glGenRenderbuffersOES, void, (GLsizei n, GLuint* renderbuffers)) \
	X(glGenTextures, void, (GLsizei n, GLuint* textures)) \
	X(glGetIntegerv, void, (GLenum pname, GLint* data)) \
	X(glGetString, const GLubyte*, (GLenum name)) \
	X(glLightfv, void, (GLenum light, GLenum pname, const GLfloat* params)) \
	X(glLineWidth, void, (GLfloat width)) \
	X(glLoadMatrixf, void, (const GLfloat* m)) \
	X(glMaterialfv, void, (GLenum face, GLenum pname, const GLfloat* params)) \
	X(glMatrixMode, void, (GLenum mode)) \
	X(glNormalPointer, void, (GLenum type, GLsizei stride, const void* pointer)) \
	X(glPixelStorei, void, (GLenum pname, GLint param)) \
	X(glReadPixels, void, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, \
		void* pixels)) \
	X(glRenderbufferStorageOES, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
	X(glScissor, void, (GLint x, GLint y, GLsizei width, GLsizei height)) \
	X(glTexCoordPointer, void, (GLint size, GLenum type, GLsizei stride, const void* pointer)) \
	X(glTexEnvi, void, (GLenum target, GLenum pname, GLint param)) \
	X(glTexImage2D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, \
		GLint border, GLenum format, GLenum type, const void* pixels)) \
	X(glTexParameteri, void, (GLenum target, GLenum pname, GLint param)) \
	X(glTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, \
		GLsizei height, GLenum format, GLenum type, const void* pixels)) \
	X(glVertexPointer, void, (GLint size, GLenum type, GLsizei stride, const void* pointer)) \
	X(glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height))

/** The dispatch table: one pointer per entry point, all null until loaded or installed. */
struct GLFunctions
{
#define ENGINE_GL_MEMBER(name, result, params) result(GL_APIENTRY* name) params;
	ENGINE_GL_FUNCTIONS(ENGINE_GL_MEMBER)
#undef ENGINE_GL_MEMBER

	/** Signature of a window system's procedure lookup (SDL_GL_GetProcAddress, eglGetProcAddress). */
	typedef void* (*ProcAddressFunc)(const char* name);

	/**
	 * Fetches every entry point through getProcAddress for the GL context
	 * that is current. Throws GraphicsException "GL function {0} not found"
	 * naming the first one missing; the table is then left cleared.
	 */
	void load(ProcAddressFunc getProcAddress);

	/** Sets every entry to null. */
	void clear();
};

/** The table every GL call of the engine goes through. */
extern GLFunctions gl;

} // gr
