// The 2D sprite batch and the context's lines, rectangles and screen-mapped images that feed it.
#include "RecordingContext.h"

#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_StateCache.h"
#include "gr/GraphicsException.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include "gtest/gtest.h"

#include <climits>
#include <limits>

using namespace gr;
using grtest::RecordingContext;

namespace
{

// Colours are ARGB; HALF_RED has alpha 0x80, which is 128.
const uint32_t OPAQUE_RED = 0xFFFF0000;
const uint32_t HALF_RED = 0x80FF0000;

class EGL_SpriteBatchTest : public RecordingContext
{
protected:
	EGL_SpriteBatch& batch() { return *m_context->getSpriteBatch(); }
	Context::DrawState& state() { return *m_context->getDrawState(); }
	// "(none)" stands for a batch that has not chosen a shader yet.
	std::string shaderName() { return batch().getShader() ? batch().getShader()->getName().c_str() : "(none)"; }
};

// A shader whose start fails, as a lost GL resource or an allocation would.
class FailingShader : public EGL_Shader_Default
{
public:
	FailingShader(EGL_Context* context) : EGL_Shader_Default(context, "failing", FLAG_NO_DEPTH) {}
	// lang::throwError does not return, so begin has no return statement.
	int begin() override { lang::throwError(GraphicsException(lang::Format("begin failed"))); }
};

TEST_F(EGL_SpriteBatchTest, OpaqueAndTranslucentRectanglesShareOneBatchWithTheFirstShader)
{
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	m_context->fillRect(HALF_RED, 20, 0, 10, 10);
	// Each rectangle adds 4 vertices and 6 indices; the translucent one keeps the opaque one's
	// shader rather than starting a new batch.
	EXPECT_EQ(batch().getVertexCount(), 8);
	EXPECT_EQ(batch().getIndexCount(), 12);
	EXPECT_EQ(shaderName(), "sprite-plain");
	// Nothing reaches GL until the batch is flushed.
	EXPECT_EQ(m_gl.text(), "");

	batch().flush();
	EXPECT_EQ(m_gl.callsOf("glDraw"),
		std::vector<std::string>{"glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, mem)"});
	EXPECT_TRUE(batch().isEmpty());
}

TEST_F(EGL_SpriteBatchTest, QuadCornersAreKeptInClipSpace)
{
	// The logical screen here is 480 x 320: x 0 maps to -1 and 480 to 1, y 0 to 1 and 320 to -1,
	// all at z 0.001.
	m_context->fillRect(OPAQUE_RED, 0, 0, 480, 320);
	const lang::Array<float>& p = batch().getPositions();
	ASSERT_EQ(p.size(), 12);
	// c0 top-left (-1, 1), c1 top-right, c2 bottom-left, c3 bottom-right (1, -1).
	const float expected[12] = {-1, 1, 0.001f, 1, 1, 0.001f, -1, -1, 0.001f, 1, -1, 0.001f};
	for (int i = 0; i < 12; ++i)
		EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
}

TEST_F(EGL_SpriteBatchTest, EveryQuadGetsTwoTrianglesOfItsOwnCornersFromTheSharedIndexList)
{
	for (int i = 0; i < 3; ++i)
		m_context->fillRect(OPAQUE_RED, 10 * i, 0, 10, 10);
	m_gl.clear();
	batch().flush();
	// Quad k uses corners 4k to 4k + 3 in the order 0, 1, 2, 2, 1, 3.
	const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
	EXPECT_EQ(grtest::RecordingGL::lastIndices(), expected);
}

TEST_F(EGL_SpriteBatchTest, AFullBatchDrawsBeforeTheNextQuad)
{
	for (int i = 0; i < EGL_SpriteBatch::MAX_QUADS; ++i)
		m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	EXPECT_EQ(m_gl.count("glDraw"), 0);
	// The quad that no longer fits first flushes all MAX_QUADS * 6 indices, then starts a new
	// batch alone with its 4 vertices.
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	EXPECT_EQ(m_gl.callsOf("glDraw"), std::vector<std::string>{lang::Format(
		"glDrawElements(GL_TRIANGLES, {0}, GL_UNSIGNED_SHORT, mem)", EGL_SpriteBatch::MAX_QUADS * 6).format().c_str()});
	EXPECT_EQ(batch().getVertexCount(), 4);
}

TEST_F(EGL_SpriteBatchTest, TranslucentColourIsStoredFrom0To255AndUsesTheBlendingShader)
{
	m_context->fillRect(HALF_RED, 0, 0, 10, 10);
	EXPECT_EQ(shaderName(), "sprite-alphaplain");
	const lang::Array<float>& c = batch().getColours();
	// 4 vertices of 4 colour components each; alpha 0x80 is stored as 128, not as 0.5.
	ASSERT_EQ(c.size(), 16);
	EXPECT_FLOAT_EQ(c[0], 255.f);
	EXPECT_FLOAT_EQ(c[1], 0.f);
	EXPECT_FLOAT_EQ(c[2], 0.f);
	EXPECT_FLOAT_EQ(c[3], 128.f);
}

TEST_F(EGL_SpriteBatchTest, DrawStateAlphaAlsoChoosesTheBlendingShader)
{
	state().alpha = 0.5f;
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	EXPECT_EQ(shaderName(), "sprite-alphaplain");
}

TEST_F(EGL_SpriteBatchTest, ElementsWhollyOffScreenAreDropped)
{
	// A line of width 1 on y = 0 has nothing inside the screen, like a rectangle starting at x
	// 500, one above y 0 and a line left of x 0.
	m_context->drawLine(OPAQUE_RED, 0, 0, 100, 0, 1); // on the top edge: nothing of it below
	m_context->fillRect(OPAQUE_RED, 500, 0, 10, 10);
	m_context->fillRect(OPAQUE_RED, 0, -20, 10, 10);
	m_context->drawLine(OPAQUE_RED, -30, 5, -10, 5, 1);
	EXPECT_TRUE(batch().isEmpty());
	// Dropped elements do not choose a shader either.
	EXPECT_EQ(batch().getShader(), nullptr);

	// From 470 to 480 the rectangle is still on the 480-wide screen.
	m_context->fillRect(OPAQUE_RED, 470, 0, 10, 10);
	EXPECT_EQ(batch().getVertexCount(), 4);
}

TEST_F(EGL_SpriteBatchTest, LineOfNoLengthAddsNothing)
{
	// A line of no length adds nothing whatever its width.
	m_context->drawLine(OPAQUE_RED, 7, 9, 7, 9, 4);
	EXPECT_TRUE(batch().isEmpty());
}

TEST_F(EGL_SpriteBatchTest, LineWidthFollowsTheScaleAcrossTheLine)
{
	struct Case
	{
		int x1, y1, width;
		float scaleX, scaleY;
		int expected;
	};
	const Case cases[] = {
		{100, 0, 3, 1.f, 2.f, 6},	  // horizontal: the vertical scale counts
		{0, 100, 2, 3.f, 1.f, 6},	  // vertical: the horizontal scale counts
		{50, 50, 1, 0.5f, 0.5f, 1},	  // 0.5 truncates to 0 and is raised to 1
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.expected);
		batch().reset();
		state().scaleX = c.scaleX;
		state().scaleY = c.scaleY;
		// Horizontal width 3 x scaleY 2 = 6; vertical 2 x scaleX 3 = 6; the diagonal 1 x 0.5 = 0.5
		// truncates to 0 and is raised to the minimum of 1.
		m_context->drawLine(OPAQUE_RED, 10, 10, 10 + c.x1, 10 + c.y1, c.width);
		EXPECT_EQ(batch().getMode(), EGL_SpriteBatch::MODE_LINES);
		EXPECT_EQ(batch().getLineWidth(), c.expected);
		EXPECT_EQ(batch().getVertexCount(), 2);
	}

	// A vertical line on the left edge stays on screen under any horizontal scale; its width must not overflow.
	const float scales[] = {1e20f, std::numeric_limits<float>::quiet_NaN()};
	const int widths[] = {INT_MAX, 1};
	for (int i = 0; i < 2; ++i)
	{
		batch().reset();
		state().scaleX = scales[i];
		state().scaleY = 1.f;
		m_context->drawLine(OPAQUE_RED, 0, 10, 0, 110, 2);
		EXPECT_EQ(batch().getVertexCount(), 2);
		// 2 x 1e20 is held at INT_MAX, and a NaN width falls back to 1.
		EXPECT_EQ(batch().getLineWidth(), widths[i]);
	}
}

TEST_F(EGL_SpriteBatchTest, LinesFlushAsLinesWithTheirWidth)
{
	m_context->drawLine(OPAQUE_RED, 0, 5, 100, 5, 3);
	m_context->drawLine(OPAQUE_RED, 0, 15, 100, 15, 3);
	m_context->drawLine(OPAQUE_RED, 0, 25, 100, 25, 2);
	// The two width-3 lines share one batch of 4 vertices, which is drawn when the width-2 line
	// arrives.
	EXPECT_EQ(m_gl.callsOf("glDraw"), std::vector<std::string>{"glDrawArrays(GL_LINES, 0, 4)"});
	EXPECT_TRUE(m_gl.has("glLineWidth(3)"));
	batch().flush();
	EXPECT_TRUE(m_gl.has("glLineWidth(2)"));
}

TEST_F(EGL_SpriteBatchTest, TranslationAloneDoesNotFlushButClipOrAlphaDoes)
{
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	state().tx = 30.f;
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	// A translation alone leaves the batch open: 8 vertices and still no draw.
	EXPECT_EQ(batch().getVertexCount(), 8);
	EXPECT_EQ(m_gl.count("glDraw"), 0);

	state().clipRect = Rect(0, 0, 100, 100);
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	// A new clip rectangle flushes the open batch first, then starts another with the new quad's 4
	// vertices.
	EXPECT_EQ(m_gl.count("glDraw"), 1);
	EXPECT_EQ(batch().getVertexCount(), 4);

	state().alpha = 0.75f;
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	EXPECT_EQ(m_gl.count("glDraw"), 2);
}

TEST_F(EGL_SpriteBatchTest, FlushScissorsToTheCapturedClipAndPassesAlpha)
{
	state().clipRect = Rect(10, 20, 110, 70);
	state().alpha = 0.5f;
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	state().clipRect = Rect(0, 0, 480, 320); // later changes do not reach the batch already open
	m_gl.clear();
	batch().flush();
	// The rectangle (10, 20)-(110, 70) becomes a GL scissor from the bottom: y = 320 - 70 = 250,
	// width 100, height 50.
	EXPECT_TRUE(m_gl.has("glScissor(10, 250, 100, 50)")) << m_gl.text();
	// The plain shader takes its colour from the vertices; the alpha factor reaches the current colour.
	EXPECT_TRUE(m_gl.has("glColor4f(1, 1, 1, 0.5)")) << m_gl.text();
	EXPECT_TRUE(m_gl.has("glColorPointer(4, GL_UNSIGNED_BYTE, 4, mem)")) << m_gl.text();
}

TEST_F(EGL_SpriteBatchTest, FlushAfterResetDoesNothing)
{
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	batch().reset();
	batch().flush();
	EXPECT_EQ(m_gl.text(), "");
	// Reset drops both the queued quads and the shader, so the flush has nothing to draw.
	EXPECT_EQ(batch().getShader(), nullptr);
}

TEST_F(EGL_SpriteBatchTest, TexturedQuadsAreCountedPerQuadAndPerFlush)
{
	lang::Ptr<Image> image = m_context->createImage(16, 16, 0, SurfaceFormat::A8R8G8B8, 0);
	const float mapping[4] = {16.f, 16.f, 0.f, 0.f};
	m_context->m_statistics.clear();
	m_context->drawImage(image, mapping, 0, 0, 16, 16);
	m_context->drawImage(image, mapping, 20, 0, 16, 16);
	batch().flush();
	// Each image counts once and each flush holding images counts once; the later flush of a
	// rectangle only does not add to the flush count.
	EXPECT_EQ(m_context->m_statistics.renderedImages, 2);
	EXPECT_EQ(m_context->m_statistics.renderedImageFlushes, 1);
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	batch().flush();
	EXPECT_EQ(m_context->m_statistics.renderedImageFlushes, 1);
}

TEST_F(EGL_SpriteBatchTest, ScreenMappedImageKeepsThePictureFixedToTheScreen)
{
	lang::Ptr<Image> image = m_context->createImage(100, 50, 0, SurfaceFormat::A8R8G8B8, 0);
	const float mapping[4] = {128.f, 64.f, 5.f, 0.f};
	m_context->drawImage(image, mapping, 45, 50, 100, 50);
	// Images take the premultiplied-alpha sprite shader.
	EXPECT_EQ(shaderName(), "sprite-alpha");
	const lang::Array<float>& t = batch().getTexCoords();
	ASSERT_EQ(t.size(), 8);
	// s = (X' + 5) / (100 / 128 * 128): one copy of the picture per 100 logical pixels.
	EXPECT_FLOAT_EQ(t[0], 0.5f);
	EXPECT_FLOAT_EQ(t[1], 50.f / 50.f);
	EXPECT_FLOAT_EQ(t[2], 1.5f);
	EXPECT_FLOAT_EQ(t[7], 100.f / 50.f);
}

TEST_F(EGL_SpriteBatchTest, FailedFlushLeavesTheBatchEmptyAndUsable)
{
	lang::Ptr<Shader> failing = new FailingShader(m_context);
	const float corners[12] = {-1, 1, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0};
	// The quad is added directly with no colours or texture coordinates so that only the shader
	// can fail.
	batch().add(EGL_SpriteBatch::MODE_QUADS, failing, corners, nullptr, nullptr, nullptr, 1);
	EXPECT_THROW(batch().flush(), GraphicsException);
	// Even though begin threw, the flush emptied the batch and let go of the shader.
	EXPECT_TRUE(batch().isEmpty());
	EXPECT_EQ(batch().getShader(), nullptr);

	m_gl.clear();
	// A fresh quad after the failure starts a new batch and draws normally.
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	batch().flush();
	EXPECT_EQ(m_gl.count("glDrawElements"), 1);
}

TEST_F(EGL_SpriteBatchTest, StartingAnotherShaderDrawsTheQueuedSpritesFirst)
{
	m_context->fillRect(OPAQUE_RED, 0, 0, 10, 10);
	lang::Ptr<Shader> shader = m_context->createShader("unlit-plain");
	shader->begin();
	// Starting another shader flushes the queued rectangle first, so it is drawn with its own
	// states before the new shader's.
	EXPECT_EQ(m_gl.count("glDrawElements"), 1);
	shader->end();
}

} // namespace
