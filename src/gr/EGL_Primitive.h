// The OpenGL ES primitive: main-memory vertex data mirrored into GL buffers and drawn with client arrays.
#pragma once

#include "gr/DIPrimitive.h"
#include "gr/GLFunctions.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;
class Shader;

/**
 * Keeps its data in DIPrimitive's storage and, unless it is dynamic (usage 4),
 * one GL buffer per vertex component plus one for the indices, uploaded when
 * an edit is unlocked. Dynamic primitives draw straight from memory.
 */
class EGL_Primitive : public DIPrimitive
{
public:
	/** Primitive types: points, lines, line strip, triangles, triangle strip, triangle fan. */
	static const int TYPE_COUNT = 6;
	static const int TYPE_TRIANGLES = 3;
	static const int USAGE_DYNAMIC = 4;
	/** Lock mode bits: the data were written (uploaded at unlock); leave the indices out of the upload. */
	static const int LOCK_WRITE = 2;
	static const int LOCK_SKIP_INDICES = 4;
	/** The lock of the depth sort: reading and writing. */
	static const int LOCK_SORT = 3;
	static const int MAX_VERTEX_BUFFERS = 16;

	EGL_Primitive(EGL_Context* context, int type, const VertexFormat& format, int vertexCount, int indexCount,
		int usage);
	~EGL_Primitive() override;

	void lock(int mode) override { m_lockMode = mode; }
	/** Uploads the edited data when the lock mode says they were written. */
	void unlock() override;
	void setShader(Shader* shader) override;
	/** Draws the ranges between the caller's shader begin/beginPass and endPass/end. */
	void render() override;
	int getType() const override { return m_type; }
	Shader* getShader() const override { return m_shader; }

	void allocateStorage(const VertexFormat& format, int vertexCount, int indexCount) override;
	void freeStorage() override;

	int getUsage() const { return m_usage; }
	int getLockMode() const { return m_lockMode; }
	GLuint getIndexBuffer() const { return m_indexBuffer; }
	GLuint getVertexBuffer(int component) const { return m_vertexBuffers[component]; }

	/** The GL mode of a primitive type; (GLenum)-1, which GL rejects, for an unknown type. */
	static GLenum toGLMode(int type);

private:
	EGL_Context* m_context;
	lang::Ptr<Shader> m_shader;
	GLuint m_indexBuffer;
	GLuint m_vertexBuffers[MAX_VERTEX_BUFFERS];
	int m_type;
	int m_lockMode;
	int m_usage;

	void deleteBuffers();
	void depthSort();
	void enableArrays();
	void loadTextureMatrices();
	void draw();
	void disableArrays();
};

} // gr
