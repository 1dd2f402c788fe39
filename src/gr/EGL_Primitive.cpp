// The OpenGL ES primitive: main-memory vertex data mirrored into GL buffers and drawn with client arrays.
#include "gr/EGL_Primitive.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_StateCache.h"
#include "gr/LockGuard.h"
#include "gr/Shader.h"

#include <algorithm>
#include <cstdint>

namespace gr
{

namespace
{
// Count of vertex components; each loop below walks every one of them and looks up its data type.
const int COMPONENTS = VertexFormat::COMPONENT_COUNT;
const int TEXCOORD0 = VertexFormat::COMPONENT_TEXCOORD0;
const int TEXCOORD3 = VertexFormat::COMPONENT_TEXCOORD3;
// Byte alignment given to every component of the vertex format before storage is made.
const int COMPONENT_ALIGNMENT = 4;
const GLenum NO_GL_MODE = GLenum(-1);

// Indexed by primitive type in the order the header lists; TYPE_TRIANGLES (3) picks GL_TRIANGLES.
const GLenum GL_MODES[EGL_Primitive::TYPE_COUNT] = {
	GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// Values of the shader's depth-sort mode as stored by setDepthSortMode; depthSort switches on
// them.
enum DepthSortMode
{
	SORT_NONE = 0,
	SORT_BACK_TO_FRONT = 1,
	SORT_FRONT_TO_BACK = 2,
	SORT_INSIDE_OUT = 3,
	SORT_OUTSIDE_IN = 4
};

// The GL client array of a vertex component; 0 for components no array draws from.
GLenum clientArrayOf(int component)
{
	// All four texture coordinate sets map to the same GL array; the texture unit is chosen
	// separately from c - TEXCOORD0.
	switch (component)
	{
	case VertexFormat::COMPONENT_POSITION:
		return GL_VERTEX_ARRAY;
	case VertexFormat::COMPONENT_NORMAL:
		return GL_NORMAL_ARRAY;
	case VertexFormat::COMPONENT_DIFFUSE:
		return GL_COLOR_ARRAY;
	default:
		return component >= TEXCOORD0 && component <= TEXCOORD3 ? GL_TEXTURE_COORD_ARRAY : 0;
	}
}

// The GL element type of a vertex data type, from the bytes of one of its values.
GLenum elementTypeOf(int component, int dataType)
{
	const int dimension = VertexFormat::getDataDimension(dataType);
	// Bytes per scalar: a type of dimension 3 and 12 bytes gives 4, so GL_FLOAT. A dimension of 0
	// yields 0 and no division.
	const int bytes = dimension > 0 ? VertexFormat::getDataSize(dataType) / dimension : 0;
	switch (bytes)
	{
	case 1:
		// Diffuse bytes are colour channels, so unsigned; other one-byte data is signed.
		return component == VertexFormat::COMPONENT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
	case 2:
		return GL_SHORT;
	case 4:
		return GL_FLOAT;
	default:
		return 0;
	}
}
} // namespace

GLenum EGL_Primitive::toGLMode(int type)
{
	return type >= 0 && type < TYPE_COUNT ? GL_MODES[type] : NO_GL_MODE;
}

// Buffer names are zeroed before init so deleteBuffers only ever deletes names this object
// generated.
EGL_Primitive::EGL_Primitive(EGL_Context* context, int type, const VertexFormat& format, int vertexCount,
	int indexCount, int usage) :
	m_context(context), m_indexBuffer(0), m_type(type), m_lockMode(0), m_usage(usage)
{
	for (GLuint& name : m_vertexBuffers)
		name = 0;
	VertexFormat aligned = format;
	aligned.setComponentAlignment(COMPONENT_ALIGNMENT);
	init(aligned, vertexCount, indexCount);
}

EGL_Primitive::~EGL_Primitive()
{
	// The base destructor cannot reach this class's buffers any more: release them here.
	freeStorage();
}

// Dynamic primitives get no GL buffers, so their names stay 0. Others get an index buffer only
// when there are indices, and a vertex buffer per component present in the format.
void EGL_Primitive::allocateStorage(const VertexFormat& format, int vertexCount, int indexCount)
{
	DIPrimitive::allocateStorage(format, vertexCount, indexCount);
	if (m_usage == USAGE_DYNAMIC)
		return;
	if (indexCount > 0)
		gl.glGenBuffers(1, &m_indexBuffer);
	for (int c = 0; c < COMPONENTS; ++c)
	{
		if (format.getDataType(c) != VertexFormat::DF_NONE)
			gl.glGenBuffers(1, &m_vertexBuffers[c]);
	}
}

void EGL_Primitive::freeStorage()
{
	DIPrimitive::freeStorage();
	if (m_usage != USAGE_DYNAMIC)
		deleteBuffers();
}

// Deleting a bound buffer makes GL drop the binding, so the cache is reset to 0 first. Otherwise
// it would keep a stale name and skip a later bind of a reused name. Either target is checked for
// each name.
void EGL_Primitive::deleteBuffers()
{
	if (m_indexBuffer)
	{
		if (glStateCache.m_elementArrayBuffer == m_indexBuffer)
			glStateCache.bindElementArrayBuffer(0);
		if (glStateCache.m_arrayBuffer == m_indexBuffer)
			glStateCache.bindArrayBuffer(0);
		gl.glDeleteBuffers(1, &m_indexBuffer);
		m_indexBuffer = 0;
	}
	for (GLuint& name : m_vertexBuffers)
	{
		if (!name)
			continue;
		if (glStateCache.m_arrayBuffer == name)
			glStateCache.bindArrayBuffer(0);
		if (glStateCache.m_elementArrayBuffer == name)
			glStateCache.bindElementArrayBuffer(0);
		gl.glDeleteBuffers(1, &name);
		name = 0;
	}
}

void EGL_Primitive::setShader(Shader* shader)
{
	m_shader = shader;
}

// Only a write lock on a buffered primitive uploads. Each present component and the indices are
// re-sent whole, as count times stride bytes.
void EGL_Primitive::unlock()
{
	if (m_usage != USAGE_DYNAMIC && (m_lockMode & LOCK_WRITE))
	{
		if (!(m_lockMode & LOCK_SKIP_INDICES) && m_indexBuffer)
		{
			uint16_t* indices = nullptr;
			int indexSize = 0;
			getIndexPointer(&indices, &indexSize);
			glStateCache.bindElementArrayBuffer(m_indexBuffer);
			gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(getIndexCount()) * indexSize, indices, GL_STATIC_DRAW);
			// Unbinding afterwards keeps later client-array pointers read as memory addresses
			// rather than buffer offsets.
			glStateCache.bindElementArrayBuffer(0);
		}
		const VertexFormat& format = getVertexFormat();
		for (int c = 0; c < COMPONENTS; ++c)
		{
			if (format.getDataType(c) == VertexFormat::DF_NONE)
				continue;
			void* data = nullptr;
			int stride = 0;
			getVertexPointer(c, &data, &stride);
			glStateCache.bindArrayBuffer(m_vertexBuffers[c]);
			gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(getVertexCount()) * stride, data, GL_STATIC_DRAW);
			glStateCache.bindArrayBuffer(0);
		}
	}
	// The mode is cleared for every usage, dynamic included.
	m_lockMode = 0;
}

namespace
{
// The stored draw range clipped to what the primitive holds, so a range set past the end never makes GL
// read beyond the vertex or index data. Returns the count and sets the first element drawn.
int drawnCount(int begin, int end, int size, int* first)
{
	// Example: range 40..50 on a size of 30 becomes begin 30, end 30, count 0. Range -5..50
	// becomes 0..30, count 30.
	begin = std::max(0, std::min(begin, size));
	end = std::max(begin, std::min(end, size));
	*first = begin;
	return end - begin;
}
} // namespace

void EGL_Primitive::render()
{
	// The sort runs first under a read-write lock; its write bit makes unlock upload the sorted
	// data before drawing.
	depthSort();
	if (m_usage == USAGE_DYNAMIC)
		glStateCache.bindArrayBuffer(0);
	enableArrays();
	loadTextureMatrices();
	draw();
	disableArrays();
}

void EGL_Primitive::depthSort()
{
	// Without a shader nothing asks for a sort.
	if (!m_shader || m_shader->getDepthSortMode() == SORT_NONE || m_type != TYPE_TRIANGLES)
		return;
	// Indexed primitives count triangles by index, others by vertex; e.g. 10 indices give 3
	// triangles.
	const int triangles = (getIndexCount() > 0 ? getIndexCount() : getVertexCount()) / 3;
	if (triangles <= 0)
		return;

	LockGuard lock(this, LOCK_SORT);
	const float* camera = m_context->m_cameraPosition.data();
	// Null when the context holds no bones.
	const lang::Matrix4x4* bones = m_context->m_bones.size() > 0 ? m_context->m_bones.m_a : nullptr;
	switch (m_shader->getDepthSortMode())
	{
	case SORT_BACK_TO_FRONT:
		sortBackToFront(camera, m_context->getWorldMatrix(), bones, m_context->m_bones.size(), m_context->m_sortBuffer);
		break;
	case SORT_FRONT_TO_BACK:
		sortFrontToBack(camera, m_context->getWorldMatrix(), bones, m_context->m_bones.size(), m_context->m_sortBuffer);
		break;
	case SORT_INSIDE_OUT:
		sortInsideOut(m_context->m_sortBuffer);
		break;
	case SORT_OUTSIDE_IN:
		sortOutsideIn(m_context->m_sortBuffer);
		break;
	default:
		break;
	}
}

void EGL_Primitive::enableArrays()
{
	const VertexFormat& format = getVertexFormat();
	for (int c = 0; c < COMPONENTS; ++c)
	{
		const int dataType = format.getDataType(c);
		const GLenum array = clientArrayOf(c);
		if (dataType == VertexFormat::DF_NONE || !array)
			continue;
		glStateCache.setClientState(array, true, c - TEXCOORD0);

		void* data = nullptr;
		int stride = 0;
		getVertexPointer(c, &data, &stride);
		const void* pointer = data;
		// A buffered component is drawn from offset 0 of its own buffer, so the pointer becomes
		// null.
		if (m_usage != USAGE_DYNAMIC)
		{
			glStateCache.bindArrayBuffer(m_vertexBuffers[c]);
			pointer = nullptr;
		}
		const GLint size = VertexFormat::getDataDimension(dataType);
		const GLenum type = elementTypeOf(c, dataType);
		switch (array)
		{
		case GL_VERTEX_ARRAY:
			gl.glVertexPointer(size, type, stride, pointer);
			break;
		case GL_NORMAL_ARRAY:
			gl.glNormalPointer(type, stride, pointer);
			break;
		case GL_COLOR_ARRAY:
			gl.glColorPointer(size, type, stride, pointer);
			break;
		default:
			gl.glTexCoordPointer(size, type, stride, pointer);
			break;
		}
	}
}

void EGL_Primitive::loadTextureMatrices()
{
	const VertexFormat& format = getVertexFormat();
	for (int c = TEXCOORD0; c <= TEXCOORD3; ++c)
	{
		if (format.getDataType(c) == VertexFormat::DF_NONE)
			continue;
		// s becomes k s + du and t becomes k t + dv.
		lang::Matrix4x4 m;
		// Without a texture transform the default-constructed matrix is loaded unchanged.
		// Otherwise t[0] is the scale and t[1], t[2] the offsets.
		if (!hasIdentityTextureTransform())
		{
			const float* t = getTextureTransform();
			m(0, 0) = t[0];
			m(1, 1) = t[0];
			m(0, 3) = t[1];
			m(1, 3) = t[2];
		}
		// Each coordinate set's matrix goes to the unit matching its index.
		glStateCache.setActiveTexture(GL_TEXTURE0 + (c - TEXCOORD0));
		glStateCache.loadMatrix(GL_TEXTURE, m);
	}
}

void EGL_Primitive::draw()
{
	const GLenum mode = toGLMode(m_type);
	Context::Statistics& stats = m_context->m_statistics;
	if (getIndexCount() > 0)
	{
		// For a dynamic primitive m_indexBuffer is 0, so this unbinds and the offset below becomes
		// a memory address.
		glStateCache.bindElementArrayBuffer(m_indexBuffer);
		// A buffer object is addressed by offset, a dynamic primitive's indices by their memory address.
		uintptr_t base = 0;
		if (m_usage == USAGE_DYNAMIC)
		{
			uint16_t* indices = nullptr;
			int indexSize = 0;
			getIndexPointer(&indices, &indexSize);
			base = reinterpret_cast<uintptr_t>(indices);
		}
		int begin = 0;
		const int count = drawnCount(getIndexRangeBegin(), getIndexRangeEnd(), getIndexCount(), &begin);
		// Each index is two bytes: a range starting at index 6 begins 12 bytes in.
		gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(base + 2u * uintptr_t(begin)));
		// Points are counted from the stored vertex range, not the clipped one.
		stats.renderedPoints += getVertexRangeEnd() - getVertexRangeBegin();
		stats.renderedTriangles += count / 3;
	}
	else
	{
		glStateCache.bindElementArrayBuffer(0);
		int begin = 0;
		const int count = drawnCount(getVertexRangeBegin(), getVertexRangeEnd(), getVertexCount(), &begin);
		gl.glDrawArrays(mode, begin, count);
		stats.renderedPoints += count;
		stats.renderedTriangles += count - 2;
	}
	++stats.renderedPrimitives;
}

// Mirrors enableArrays' test, so exactly the arrays it enabled are disabled.
void EGL_Primitive::disableArrays()
{
	const VertexFormat& format = getVertexFormat();
	for (int c = 0; c < COMPONENTS; ++c)
	{
		const GLenum array = clientArrayOf(c);
		if (format.getDataType(c) != VertexFormat::DF_NONE && array)
			glStateCache.setClientState(array, false, c - TEXCOORD0);
	}
}

} // gr
