// OpenGL ES primitives (GL buffers, client arrays, drawing, depth sort) and palettes.
#include "RecordingContext.h"

#include "gr/EGL_Palette.h"
#include "gr/EGL_Primitive.h"
#include "gr/EGL_StateCache.h"
#include "gr/GraphicsException.h"
#include "gr/LockGuard.h"
#include "gr/Shader.h"

#include "gtest/gtest.h"

#include <cstring>

using namespace gr;
using grtest::RecordingContext;

namespace
{

const int TRIANGLES = 3;
const int LINE_STRIP = 2;
const int STATIC = 0;

class EGL_PrimitiveTest : public RecordingContext
{
protected:
	static VertexFormat positions()
	{
		VertexFormat f;
		f.setPosition(VertexFormat::DF_V3_32);
		return f;
	}

	static VertexFormat texturedPositions(int sets)
	{
		VertexFormat f = positions();
		for (int i = 0; i < sets; ++i)
			f.addTextureCoordinates(VertexFormat::DF_V2_32);
		return f;
	}

	// The cast relies on the context creating EGL_Primitive objects, which lets the tests reach
	// buffer names, lock mode and draw ranges that Primitive does not expose.
	lang::Ptr<EGL_Primitive> make(int type, const VertexFormat& format, int vertices, int indices, int usage)
	{
		return static_cast<EGL_Primitive*>(m_context->createPrimitive(type, format, vertices, indices, usage));
	}

	// Fills triangles side by side along x, triangle t at depth z = t, with indices 0, 1, 2, 3, ... (wrapping).
	static void fill(Primitive* p)
	{
		// Locking for writing makes the guard's unlock upload the data to the GL buffers of a
		// static primitive. Position (v, v % 3, v / 3) puts vertices 3t to 3t + 2 at depth t, and
		// an index count above the vertex count wraps: 18 indices over 12 vertices end with 0 to 5
		// again.
		LockGuard lock(p, EGL_Primitive::LOCK_WRITE);
		for (int v = 0; v < p->getVertexCount(); ++v)
		{
			const float position[4] = {float(v), float(v % 3), float(v / 3), 1.f};
			p->setVertexPositions(v, position, 1);
		}
		for (int i = 0; i < p->getIndexCount(); ++i)
		{
			const int index = i % p->getVertexCount();
			p->setIndices(i, &index, 1);
		}
	}
};

TEST_F(EGL_PrimitiveTest, DynamicPrimitiveHasNoBuffersAndDrawsFromMemory)
{
	// A dynamic primitive keeps its arrays in memory, so creating, locking, unlocking and
	// destroying it make no GL calls at all; only render does.
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, texturedPositions(1), 6, 0, EGL_Primitive::USAGE_DYNAMIC);
	EXPECT_EQ(m_gl.count("glGenBuffers"), 0);
	p->lock(EGL_Primitive::LOCK_WRITE);
	p->unlock();
	EXPECT_EQ(p->getLockMode(), 0);
	EXPECT_EQ(m_gl.text(), "");

	p->render();
	// "mem" marks a pointer into memory; the strides are 12 bytes for three floats and 8 for two,
	// and every client state enabled for the draw is disabled after it.
	EXPECT_EQ(m_gl.text(), "glEnableClientState(GL_VERTEX_ARRAY); glVertexPointer(3, GL_FLOAT, 12, mem); "
						   "glEnableClientState(GL_TEXTURE_COORD_ARRAY); glTexCoordPointer(2, GL_FLOAT, 8, mem); "
						   "glDrawArrays(GL_TRIANGLES, 0, 6); glDisableClientState(GL_VERTEX_ARRAY); "
						   "glDisableClientState(GL_TEXTURE_COORD_ARRAY)");
	m_gl.clear();
	p = nullptr;
	EXPECT_EQ(m_gl.text(), "");
}

TEST_F(EGL_PrimitiveTest, StaticPrimitiveMirrorsEachComponentIntoItsBuffer)
{
	// Usage 0 gives one GL buffer per vertex component: here positions and one set of texture
	// coordinates.
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, texturedPositions(1), 6, 0, STATIC);
	EXPECT_EQ(m_gl.count("glGenBuffers"), 2); // no index buffer without indices
	EXPECT_EQ(p->getIndexBuffer(), 0u);
	const std::string v = std::to_string(p->getVertexBuffer(0));
	// Index 7 names the buffer of the texture-coordinate set in this format.
	const std::string t = std::to_string(p->getVertexBuffer(7));

	m_gl.clear();
	fill(p);
	// 72 bytes is 6 vertices of 3 floats, 48 is 6 vertices of 2 floats; each upload binds its
	// buffer and unbinds it again straight after.
	EXPECT_EQ(m_gl.text(), "glBindBuffer(GL_ARRAY_BUFFER, " + v + "); glBufferData(GL_ARRAY_BUFFER, 72, mem, "
							   "GL_STATIC_DRAW); glBindBuffer(GL_ARRAY_BUFFER, 0); glBindBuffer(GL_ARRAY_BUFFER, " +
							   t + "); glBufferData(GL_ARRAY_BUFFER, 48, mem, GL_STATIC_DRAW); "
								   "glBindBuffer(GL_ARRAY_BUFFER, 0)");

	m_gl.clear();
	p->render();
	// With buffers bound, the array pointers become null, that is offset 0 into the bound buffer.
	EXPECT_TRUE(m_gl.has("glVertexPointer(3, GL_FLOAT, 12, null)"));
	EXPECT_TRUE(m_gl.has("glTexCoordPointer(2, GL_FLOAT, 8, null)"));
	EXPECT_TRUE(m_gl.has("glDrawArrays(GL_TRIANGLES, 0, 6)"));
	EXPECT_EQ(m_gl.count("glBindBuffer(GL_ELEMENT_ARRAY_BUFFER"), 0);

	// The buffer bound last is unbound before it is deleted.
	m_gl.clear();
	p = nullptr;
	EXPECT_EQ(m_gl.text(), "glDeleteBuffers(1, " + v + "); glBindBuffer(GL_ARRAY_BUFFER, 0); glDeleteBuffers(1, " +
							   t + ")");
}

TEST_F(EGL_PrimitiveTest, IndexedRangeDrawsFromItsByteOffset)
{
	// 12 vertices and 18 indices, drawn only between index 6 and index 12.
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, positions(), 12, 18, STATIC);
	fill(p);
	p->setIndexRangeBegin(6);
	p->setIndexRangeEnd(12);
	m_context->m_statistics.clear();
	m_gl.clear();
	p->render();
	EXPECT_TRUE(m_gl.has("glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, " + std::to_string(p->getIndexBuffer()) + ")"));
	// The offset 12 is the range start times 2 bytes per GL_UNSIGNED_SHORT index.
	EXPECT_TRUE(m_gl.has("glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 12)")) << m_gl.text();
	// Six indices make 2 triangles; the point counter takes the vertex count, 12, not the number
	// of indices drawn.
	EXPECT_EQ(m_context->m_statistics.renderedTriangles, 2);
	EXPECT_EQ(m_context->m_statistics.renderedPoints, 12);
	EXPECT_EQ(m_context->m_statistics.renderedPrimitives, 1);
}

TEST_F(EGL_PrimitiveTest, DrawRangesPastTheDataAreClippedToIt)
{
	// The index range 12 to 30000 is cut to the 18 indices there are, which leaves 6 to draw.
	lang::Ptr<EGL_Primitive> indexed = make(TRIANGLES, positions(), 12, 18, EGL_Primitive::USAGE_DYNAMIC);
	fill(indexed);
	indexed->setIndexRangeBegin(12);
	indexed->setIndexRangeEnd(30000);
	lang::Ptr<EGL_Primitive> plain = make(LINE_STRIP, positions(), 10, 0, EGL_Primitive::USAGE_DYNAMIC);
	// The vertex range -5 to 400 is cut to 0 to 10, so a range outside the data is clipped rather
	// than refused.
	plain->setVertexRangeBegin(-5);
	plain->setVertexRangeEnd(400);
	m_gl.clear();
	indexed->render();
	plain->render();
	const std::vector<std::string> draws = m_gl.callsOf("glDraw");
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].rfind("glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT", 0), 0u) << draws[0];
	EXPECT_EQ(draws[1], "glDrawArrays(GL_LINE_STRIP, 0, 10)");
}

TEST_F(EGL_PrimitiveTest, NonIndexedLineStripCountsItsVerticesAsTheCountersSay)
{
	lang::Ptr<EGL_Primitive> p = make(LINE_STRIP, positions(), 10, 0, STATIC);
	m_context->m_statistics.clear();
	p->render();
	EXPECT_TRUE(m_gl.has("glDrawArrays(GL_LINE_STRIP, 0, 10)"));
	EXPECT_EQ(m_context->m_statistics.renderedPoints, 10);
	// The triangle counter counts the line strip's 10 vertices as 10 - 2 = 8, as for a triangle
	// strip.
	EXPECT_EQ(m_context->m_statistics.renderedTriangles, 8);
}

TEST_F(EGL_PrimitiveTest, UnknownTypeDrawsWithAModeGLRejects)
{
	// Type 9 has no GL mode; it is passed to GL as 0xffffffff, which GL rejects with an error
	// rather than drawing.
	lang::Ptr<EGL_Primitive> p = make(9, positions(), 3, 0, EGL_Primitive::USAGE_DYNAMIC);
	p->render();
	EXPECT_TRUE(m_gl.has("glDrawArrays(0xffffffff, 0, 3)")) << m_gl.text();
}

TEST_F(EGL_PrimitiveTest, UnlockUploadsOnlyWhatTheLockModeSays)
{
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, positions(), 3, 3, STATIC);
	m_gl.clear();
	// Mode 1 has no LOCK_WRITE bit, so unlock uploads nothing.
	p->lock(1);
	p->unlock();
	EXPECT_EQ(m_gl.count("glBufferData"), 0);

	p->lock(EGL_Primitive::LOCK_WRITE | EGL_Primitive::LOCK_SKIP_INDICES);
	p->unlock();
	// 36 bytes is 3 vertices of 3 floats; the index buffer is left alone because of
	// LOCK_SKIP_INDICES.
	EXPECT_EQ(m_gl.callsOf("glBufferData"),
		std::vector<std::string>{"glBufferData(GL_ARRAY_BUFFER, 36, mem, GL_STATIC_DRAW)"});

	m_gl.clear();
	p->lock(EGL_Primitive::LOCK_WRITE);
	p->unlock();
	// A plain write lock uploads the index buffer first (3 indices of 2 bytes = 6) and then the
	// vertices.
	EXPECT_EQ(m_gl.callsOf("glBufferData"),
		(std::vector<std::string>{"glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6, mem, GL_STATIC_DRAW)",
			"glBufferData(GL_ARRAY_BUFFER, 36, mem, GL_STATIC_DRAW)"}));
}

TEST_F(EGL_PrimitiveTest, DepthSortRunsOnlyWhenTheShaderAsksForIt)
{
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, positions(), 9, 9, STATIC);
	fill(p);
	lang::Ptr<Shader> shader = m_context->createShader("diff-tex-alpha");
	p->setShader(shader);
	m_gl.clear();
	p->render();
	// Without depth sorting the indices stay as they are, so nothing is uploaded again.
	EXPECT_EQ(m_gl.count("glBufferData"), 0);

	// Farthest first from a camera at the origin: the triangles come out in reverse order.
	shader->setDepthSortMode(1);
	m_gl.clear();
	p->render();
	// Sorting rewrites the indices, which costs exactly one new upload of the index buffer.
	EXPECT_EQ(m_gl.count("glBufferData(GL_ELEMENT_ARRAY_BUFFER"), 1);
	int indices[9];
	p->getIndices(0, indices, 9);
	// The triangles sit at depths 0, 1 and 2, so the farthest, vertices 6 to 8, comes first and
	// the nearest, 0 to 2, last.
	EXPECT_EQ(indices[0], 6);
	EXPECT_EQ(indices[3], 3);
	EXPECT_EQ(indices[6], 0);
	// The sort mode is shared by every shader of that name, so it is turned back off for those
	// created later.
	shader->setDepthSortMode(0);
}

TEST_F(EGL_PrimitiveTest, PrimitiveWithoutShaderDrawsUnsorted)
{
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, positions(), 6, 6, STATIC);
	fill(p);
	m_gl.clear();
	p->render();
	EXPECT_EQ(m_gl.count("glBufferData"), 0);
	EXPECT_EQ(m_gl.count("glDrawElements"), 1);
}

TEST_F(EGL_PrimitiveTest, TextureArraysOfEverySetAreSwitchedOffAfterDrawing)
{
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, texturedPositions(2), 3, 0, EGL_Primitive::USAGE_DYNAMIC);
	p->render();
	// The second texture-coordinate set is pointed at through client texture unit 1.
	EXPECT_TRUE(m_gl.has("glClientActiveTexture(GL_TEXTURE1)"));
	EXPECT_EQ(m_gl.count("glEnableClientState(GL_TEXTURE_COORD_ARRAY)"), 2);
	EXPECT_EQ(m_gl.count("glDisableClientState(GL_TEXTURE_COORD_ARRAY)"), 2);
	// The state cache must also record both arrays as off, or a later primitive would skip
	// enabling them.
	EXPECT_FALSE(glStateCache.m_texCoordArrays[0]);
	EXPECT_FALSE(glStateCache.m_texCoordArrays[1]);
}

TEST_F(EGL_PrimitiveTest, TextureTransformBecomesTheTextureMatrix)
{
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, texturedPositions(1), 3, 0, EGL_Primitive::USAGE_DYNAMIC);
	const float transform[4] = {2.f, 0.5f, 0.25f, 0.f};
	p->setTextureTransform(transform);
	p->render();
	EXPECT_TRUE(m_gl.has("glMatrixMode(GL_TEXTURE)"));
	// transform[0] scales both s and t, and transform[1] and transform[2] translate them, stored
	// column-major in the last column.
	EXPECT_TRUE(m_gl.has("glLoadMatrixf(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5, 0.25, 0, 1)")) << m_gl.text();

	// Back to the identity for a primitive without a transform.
	m_gl.clear();
	lang::Ptr<EGL_Primitive> plain = make(TRIANGLES, texturedPositions(1), 3, 0, EGL_Primitive::USAGE_DYNAMIC);
	plain->render();
	// A primitive without a transform loads the identity, so the previous primitive's texture
	// matrix does not carry over.
	EXPECT_TRUE(m_gl.has("glLoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)")) << m_gl.text();
}

TEST_F(EGL_PrimitiveTest, ColoursAndNormalsUseTheirOwnArrays)
{
	VertexFormat f = positions();
	f.setDiffuse(VertexFormat::DF_V4_8);
	f.setDataType(VertexFormat::COMPONENT_NORMAL, VertexFormat::DF_V3_32);
	// Three client states follow: vertex, normal and colour; component 6 gets none.
	f.setDataType(VertexFormat::COMPONENT_6, VertexFormat::DF_V3_8); // kept, but drawn from no array
	lang::Ptr<EGL_Primitive> p = make(TRIANGLES, f, 3, 0, EGL_Primitive::USAGE_DYNAMIC);
	p->render();
	EXPECT_TRUE(m_gl.has("glNormalPointer(GL_FLOAT, 12, mem)"));
	// DF_V4_8 is drawn as four unsigned bytes with a 4-byte stride, and the normal as floats with
	// a 12-byte stride.
	EXPECT_TRUE(m_gl.has("glColorPointer(4, GL_UNSIGNED_BYTE, 4, mem)"));
	EXPECT_EQ(m_gl.count("glEnableClientState"), 3);
}

TEST_F(EGL_PrimitiveTest, PaletteWritesFromAndReadsIntoOtherFormats)
{
	lang::Ptr<Palette> palette = m_context->createPalette(16);
	EXPECT_EQ(palette->size(), 16);
	EXPECT_EQ(palette->getKind(), ContextObject::OBJECT_PALETTE);
	const uint32_t black = 0x00000000;
	// Every entry is zeroed first, so the later checks can tell written entries from untouched
	// ones.
	for (int i = 0; i < 16; ++i)
		palette->setEntries(i, &black, SurfaceFormat::A8R8G8B8, 1);

	const uint16_t src[2] = {0xF800, 0x001F}; // red and blue in 5-6-5
	palette->setEntries(4, src, SurfaceFormat::R5G6B5, 2);
	uint32_t all[16];
	palette->getEntries(0, all, SurfaceFormat::A8R8G8B8, 16);
	EXPECT_EQ(all[3], 0u);
	// 0xF800 has red 31 of 5 bits; shifted left by 3 it gives 0xF8, and the 5-6-5 source has no
	// alpha, so alpha becomes 0xFF.
	EXPECT_EQ(all[4], 0xFFF80000u); // made opaque
	EXPECT_EQ(all[5], 0xFF0000F8u);
	EXPECT_EQ(all[6], 0u);

	// The offset moves the destination: entries 0 and 1 land in elements 4 and 5.
	uint32_t dst[8] = {1, 1, 1, 1, 1, 1, 1, 1};
	palette->getEntries(4, dst, SurfaceFormat::A8R8G8B8, 2);
	// Elements 3 and 6 keep their 1, so only count elements are written.
	EXPECT_EQ(dst[3], 1u);
	EXPECT_EQ(dst[4], 0u);
	EXPECT_EQ(dst[5], 0u);
	EXPECT_EQ(dst[6], 1u);
}

TEST_F(EGL_PrimitiveTest, PaletteRangesOutsideTheTableThrow)
{
	lang::Ptr<Palette> palette = m_context->createPalette(4);
	uint32_t colours[8] = {};
	// Start 3 with count 2 reaches entry 4 of a 4-entry table; a negative start and a count of 5
	// are refused as well.
	EXPECT_THROW(palette->setEntries(3, colours, SurfaceFormat::A8R8G8B8, 2), GraphicsException);
	EXPECT_THROW(palette->setEntries(-1, colours, SurfaceFormat::A8R8G8B8, 1), GraphicsException);
	EXPECT_THROW(palette->getEntries(0, colours, SurfaceFormat::A8R8G8B8, 5), GraphicsException);
	// Start 0 with count 4 fills the table exactly and is allowed.
	EXPECT_NO_THROW(palette->setEntries(0, colours, SurfaceFormat::A8R8G8B8, 4));
	try
	{
		palette->setEntries(3, colours, SurfaceFormat::A8R8G8B8, 2);
	}
	catch (const GraphicsException& e)
	{
		// The message names the first and last entry asked for: 3 and 3 + 2 - 1 = 4.
		EXPECT_EQ(messageOf(e), "Palette entries 3 to 4 outside a palette of 4 entries");
	}
}

} // namespace
