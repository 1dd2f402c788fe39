// OpenGL ES images: power-of-two storage, source rectangles, placement, skipping and shader choice.
#include "RecordingContext.h"

#include "gr/EGL_Image.h"
#include "gr/Shader.h"

#include "gtest/gtest.h"

using namespace gr;
using grtest::RecordingContext;

namespace
{

// Fixture with shortcuts to the context's sprite batch and draw state, which the draw calls read
// and fill.
class EGL_ImageTest : public RecordingContext
{
protected:
	EGL_SpriteBatch& batch() { return *m_context->getSpriteBatch(); }
	Context::DrawState& state() { return *m_context->getDrawState(); }
	// "(none)" stands for a batch with no shader, so a failed comparison still prints something.
	std::string shaderName() { return batch().getShader() ? batch().getShader()->getName().c_str() : "(none)"; }

	lang::Ptr<Image> image(int width, int height, SurfaceFormat format = SurfaceFormat::A8R8G8B8)
	{
		return m_context->createImage(width, height, 0, format, 0);
	}

	// Corner i of the last quad added (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
	void corner(int i, float& x, float& y)
	{
		const lang::Array<float>& p = batch().getPositions();
		// Positions are three floats per corner, and each quad adds QUAD_CORNERS corners, so
		// corner i of the last quad starts this many floats from the end.
		const int base = p.size() - (EGL_SpriteBatch::QUAD_CORNERS - i) * 3;
		x = p[base];
		y = p[base + 1];
	}
};

TEST_F(EGL_ImageTest, PictureLivesInAPowerOfTwoTexture)
{
	lang::Ptr<Image> img = image(100, 50);
	EXPECT_EQ(img->getWidth(), 100);
	EXPECT_EQ(img->getHeight(), 50);
	EXPECT_EQ(img->getTexture()->getWidth(), 128);
	EXPECT_EQ(img->getTexture()->getHeight(), 64);
	EXPECT_TRUE(img->getFormat() == SurfaceFormat::A8B8G8R8);

	// The texture coordinates are the picture's share of the texture: 100 / 128 and 50 / 64 both
	// give 0.78125.
	img->draw(m_context, 0.f, 0.f, 0, 0, 100, 50, 100.f, 50.f);
	const lang::Array<float>& t = batch().getTexCoords();
	ASSERT_EQ(t.size(), 8);
	EXPECT_EQ(t[0], 0.f);
	EXPECT_EQ(t[1], 0.f);
	EXPECT_EQ(t[6], 0.78125f); // bottom-right s
	EXPECT_EQ(t[7], 0.78125f); // bottom-right t

	// Zero stays zero, and other values rise to the next power of two unless they already are one.
	EXPECT_EQ(EGL_Image::nextPowerOfTwo(0), 0);
	EXPECT_EQ(EGL_Image::nextPowerOfTwo(1), 1);
	EXPECT_EQ(EGL_Image::nextPowerOfTwo(5), 8);
	EXPECT_EQ(EGL_Image::nextPowerOfTwo(8), 8);
}

TEST_F(EGL_ImageTest, WholeScreenQuadSpansTheClipSquare)
{
	lang::Ptr<Image> img = image(16, 16);
	// Positions are in clip space, X = 2x / 480 - 1 and Y = 1 - 2y / 320, so a 480 x 320 quad at
	// the origin spans -1 to 1 on both axes.
	img->draw(m_context, 0.f, 0.f, 0, 0, 16, 16, 480.f, 320.f);
	float x, y;
	corner(0, x, y);
	EXPECT_FLOAT_EQ(x, -1.f);
	EXPECT_FLOAT_EQ(y, 1.f);
	corner(1, x, y);
	EXPECT_FLOAT_EQ(x, 1.f);
	EXPECT_FLOAT_EQ(y, 1.f);
	corner(2, x, y);
	EXPECT_FLOAT_EQ(x, -1.f);
	EXPECT_FLOAT_EQ(y, -1.f);
	corner(3, x, y);
	EXPECT_FLOAT_EQ(x, 1.f);
	EXPECT_FLOAT_EQ(y, -1.f);
}

TEST_F(EGL_ImageTest, QuadsOffTheEdgeAreSkippedExactlyAtTheBorder)
{
	lang::Ptr<Image> img = image(16, 16);
	// 480 maps to X = 1 and 320 to Y = -1. Quads that begin on the right or bottom border are
	// skipped, while those that end on the left or top border are still queued.
	img->draw(m_context, 480.f, 0.f, 0, 0, 16, 16, 16.f, 16.f); // left edge at X = 1
	EXPECT_TRUE(batch().isEmpty());
	img->draw(m_context, 0.f, 320.f, 0, 0, 16, 16, 16.f, 16.f); // top edge at Y = -1
	EXPECT_TRUE(batch().isEmpty());
	img->draw(m_context, -16.f, 0.f, 0, 0, 16, 16, 16.f, 16.f); // right edge at X = -1
	EXPECT_EQ(batch().getVertexCount(), 4);
	img->draw(m_context, 0.f, -16.f, 0, 0, 16, 16, 16.f, 16.f); // bottom edge at Y = 1
	EXPECT_EQ(batch().getVertexCount(), 8);
}

TEST_F(EGL_ImageTest, MirroredScaleSwapsTheEdgesThatAreTested)
{
	lang::Ptr<Image> img = image(16, 16);
	// Drawn at -100, the mirrored quad lands on screen and is queued; drawn at 100, it lands off
	// screen and is skipped, so the count stays at 4.
	state().scaleX = -1.f; // the picture is mirrored about the left screen edge
	img->draw(m_context, -100.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	EXPECT_EQ(batch().getVertexCount(), 4);
	img->draw(m_context, 100.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	EXPECT_EQ(batch().getVertexCount(), 4);
}

TEST_F(EGL_ImageTest, MatrixAndPivotApplyOnlyWithARotation)
{
	lang::Ptr<Image> img = image(16, 16);
	state().a = 0.f;
	state().b = 1.f;
	state().c = -1.f;
	state().d = 0.f;
	// With rotation zero the a, b, c, d matrix is ignored, and corner 1 sits at x 100 + 10 = 110.
	img->draw(m_context, 100.f, 100.f, 0, 0, 16, 16, 10.f, 10.f);
	float x, y;
	corner(1, x, y);
	EXPECT_FLOAT_EQ(x, 2.f * 110.f / 480.f - 1.f); // unturned: (110, 100)

	// A quarter turn in radians; the matrix turns corner 1's offset (10, 0) from the top-left
	// corner into (0, 10).
	state().rotation = 1.5707964f;
	img->draw(m_context, 100.f, 100.f, 0, 0, 16, 16, 10.f, 10.f);
	corner(1, x, y);
	EXPECT_FLOAT_EQ(x, 2.f * 100.f / 480.f - 1.f); // turned about its top-left corner: (100, 110)
	EXPECT_FLOAT_EQ(y, 1.f - 2.f * 110.f / 320.f);
}

TEST_F(EGL_ImageTest, TurnedQuadIsSkippedByItsBoundingBox)
{
	lang::Ptr<Image> img = image(16, 16);
	state().rotation = 0.1f;
	// The turned quad's bounding box starts well past the 480 wide screen, so the quad is dropped
	// before queuing.
	state().tx = 600.f;
	img->draw(m_context, 0.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	EXPECT_TRUE(batch().isEmpty());
}

TEST_F(EGL_ImageTest, OpaquePictureBlendsOnlyWhenFadedOut)
{
	lang::Ptr<Image> opaque = image(16, 16, SurfaceFormat::R5G6B5);
	// R5G6B5 has no alpha, so at full opacity the non-blending sprite shader is chosen; a faded
	// alpha needs sprite-alpha.
	opaque->draw(m_context, 0.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	EXPECT_EQ(shaderName(), "sprite");
	// Reset empties the batch so the next draw chooses its shader afresh.
	batch().reset();
	state().alpha = 0.5f;
	opaque->draw(m_context, 0.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	EXPECT_EQ(shaderName(), "sprite-alpha");
}

TEST_F(EGL_ImageTest, PreparedCoordinatesArePassedUnchanged)
{
	lang::Ptr<Image> img = image(16, 16);
	const float texCoords[8] = {0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.4f, 0.3f, 0.4f};
	// drawPrepared takes the texture coordinates as given, unlike draw, which derives them from a
	// source rectangle.
	img->drawPrepared(m_context, 0.f, 0.f, 16.f, 16.f, texCoords);
	const lang::Array<float>& t = batch().getTexCoords();
	EXPECT_EQ(t[0], 0.1f);
	EXPECT_EQ(t[3], 0.2f);
	EXPECT_EQ(t[6], 0.3f);
	EXPECT_EQ(t[7], 0.4f);
}

TEST_F(EGL_ImageTest, QueuedQuadsOfAnImageLetGoAreStillDrawn)
{
	lang::Ptr<Image> img = image(16, 16);
	img->draw(m_context, 0.f, 0.f, 0, 0, 16, 16, 16.f, 16.f);
	lang::Ptr<Texture> texture = img->getTexture();
	img = nullptr; // the batch keeps the image until its quads are drawn
	EXPECT_EQ(m_context->getTextures().size(), 1);
	// Two references: this Ptr, and the image the batch keeps alive until the flush.
	EXPECT_EQ(texture->references(), 2);
	m_gl.clear();
	// Flushing draws the queued quad and lets the batch release the image.
	batch().flush();
	EXPECT_EQ(m_gl.count("glDrawElements"), 1);
	EXPECT_EQ(texture->references(), 1); // the image went with the flush
}

TEST_F(EGL_ImageTest, UploadGoesToTheTexture)
{
	lang::Ptr<Image> img = image(3, 3, SurfaceFormat::R5G6B5);
	const uint16_t pixels[9] = {};
	m_gl.clear();
	// A pitch of 6 bytes is 3 pixels of 2 bytes each in R5G6B5.
	img->upload(0, 0, pixels, 6, 0, 3, 3, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
	EXPECT_TRUE(m_gl.has("glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, 3, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, mem)"));
}

} // namespace
