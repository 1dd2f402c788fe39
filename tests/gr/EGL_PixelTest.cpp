// Drawing on the real GL, read back and compared with expected pictures.
#include "ImageFiles.h"

#include "gr/EGL_Context.h"
#include "gr/EGL_StateCache.h"
#include "gr/Image.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "lang/Ptr.h"
#include "support/GLTestWindow.h"
#include "support/Processes.h"

#include "gtest/gtest.h"

#include <memory>

using namespace gr;
using testsupport::GLTestWindow;
using grtest::Pixels;

namespace
{
// Rasterisers may round an edge or a blend differently by a step or two.
const int TOLERANCE = 3;
const uint32_t BLACK = 0xFF000000;
const uint32_t RED = 0xFFFF0000;
const uint32_t GREEN = 0xFF00FF00;
const uint32_t BLUE = 0xFF0000FF;

class EGL_PixelTest : public ::testing::Test
{
protected:
	std::unique_ptr<GLTestWindow> m_window;
	lang::Ptr<EGL_Context> m_context;

	// A window of the physical size and a context on it; false without a GL, which fails the test.
	bool open(int width, int height, int orientation)
	{
		m_context = nullptr;
		m_window.reset();
		m_window.reset(new GLTestWindow(width, height));
		if (!m_window->ok())
			return false;
		m_context = EGL_Context::create(width, height, orientation, GLTestWindow::present);
		return true;
	}

	Pixels frame() { return GLTestWindow::presentedFrame(); }

	void TearDown() override
	{
		m_context = nullptr;
		m_window.reset();
		EGL_Context::screenOrientation = 0;
	}
};

#define OPEN_WINDOW(w, h, o) ASSERT_TRUE(open(w, h, o)) << "no GL: " << m_window->error()

TEST_F(EGL_PixelTest, FilledRectangleLandsInTheTurnedFrameForEachOrientation)
{
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		SCOPED_TRACE(orientation);
		OPEN_WINDOW(48, 32, orientation);
		m_context->clear(BLACK, true, true, false);
		// A red bar along the logical top edge and a green block at the logical top-left corner show the turn.
		m_context->fillRect(RED, 0, 0, m_context->getWidth(), 4);
		m_context->fillRect(GREEN, 2, 6, 8, 5);
		m_context->present();
		EXPECT_TRUE(grtest::matchesExpected("fill-rect-orientation-" + std::to_string(orientation), 48, 32, frame(),
			TOLERANCE));
	}
}

TEST_F(EGL_PixelTest, LoadedImageWithAlphaBlendsOverTheBackground)
{
	OPEN_WINDOW(64, 48, 0);
	// An 8 x 8 picture: opaque red on the left, half-covering green on the right (alpha premultiplied,
	// as the sprite shaders take it), fully transparent in the bottom-right quarter.
	Pixels pixels;
	for (int y = 0; y < 8; ++y)
	{
		for (int x = 0; x < 8; ++x)
		{
			if (x < 4)
				pixels.insert(pixels.end(), {255, 0, 0, 255});
			else if (y < 4)
				pixels.insert(pixels.end(), {0, 128, 0, 128});
			else
				pixels.insert(pixels.end(), {0, 0, 0, 0});
		}
	}
	grtest::ScratchDir files;
	const std::string path = files.file("picture.png");
	ASSERT_TRUE(grtest::writePNG(path, 8, 8, pixels));
	lang::Ptr<Image> image = m_context->loadImage(path.c_str());

	m_context->clear(BLUE, true, true, false);
	image->draw(m_context, 4.f, 4.f, 0, 0, 8, 8, 32.f, 32.f);
	// The same picture faded to half by the drawing state.
	m_context->getDrawState()->alpha = 0.5f;
	image->draw(m_context, 40.f, 4.f, 0, 0, 8, 8, 16.f, 16.f);
	m_context->getDrawState()->alpha = 1.f;
	// Only the top-left quarter of the picture, stretched.
	image->draw(m_context, 40.f, 28.f, 0, 0, 4, 4, 16.f, 16.f);
	m_context->present();
	EXPECT_TRUE(grtest::matchesExpected("image-alpha", 64, 48, frame(), TOLERANCE));
}

TEST_F(EGL_PixelTest, LinesOfSeveralWidthsAndDirections)
{
	OPEN_WINDOW(64, 48, 0);
	m_context->clear(BLACK, true, true, false);
	m_context->drawLine(RED, 4, 4, 60, 4, 1);
	m_context->drawLine(GREEN, 4, 10, 60, 10, 3);
	m_context->drawLine(BLUE, 8, 16, 8, 44, 2);
	m_context->drawLine(0xFFFFFFFF, 16, 16, 56, 44, 1);
	m_context->drawLine(0x80FFFF00, 16, 44, 56, 16, 4); // translucent yellow over the white diagonal
	m_context->present();
	EXPECT_TRUE(grtest::matchesExpected("lines", 64, 48, frame(), TOLERANCE));
}

TEST_F(EGL_PixelTest, ClipRectangleLimitsDrawingAndClearing)
{
	OPEN_WINDOW(64, 48, 0);
	m_context->clear(BLACK, true, true, false);
	Context::DrawState* state = m_context->getDrawState();
	state->clipRect = Rect(8, 8, 40, 30);
	m_context->clear(BLUE, true, false, false);
	m_context->fillRect(RED, 0, 0, 64, 20);
	state->clipRect = Rect(30, 20, 60, 44);
	m_context->fillRect(GREEN, 20, 0, 44, 48);
	m_context->present();
	EXPECT_TRUE(grtest::matchesExpected("clip-rect", 64, 48, frame(), TOLERANCE));
}

TEST_F(EGL_PixelTest, RenderTargetIsDrawnIntoAndThenOntoTheScreen)
{
	OPEN_WINDOW(64, 48, 0);
	lang::Ptr<Texture> target = m_context->createTexture(32, 32, 0, SurfaceFormat::A8R8G8B8, 0, 8);

	// Into the target: its own 32 x 32 frame, unturned. 2D coordinates stay those of the logical screen,
	// so the whole 64 x 48 screen maps onto the target.
	m_context->setRenderTarget(target);
	m_context->clear(0xFFFFFFFF, true, true, false);
	m_context->fillRect(RED, 0, 0, 16, 8);
	m_context->fillRect(BLUE, 24, 24, 8, 8);
	m_context->setRenderTarget(nullptr);

	// Onto the screen: a textured quad of a static, indexed primitive drawn with the "sprite" shader.
	m_context->clear(BLACK, true, true, false);
	VertexFormat format;
	format.setPosition(VertexFormat::DF_V3_32);
	format.addTextureCoordinates(VertexFormat::DF_V2_32);
	lang::Ptr<Primitive> quad = m_context->createPrimitive(3, format, 4, 6, 0);
	{
		LockGuard lock(quad, 2);
		// Clip-space corners of the logical square (8, 8)-(40, 40); t runs upward as GL stores the target.
		const float corners[4][4] = {{-0.75f, 0.6666667f, 0.001f, 1.f}, {0.25f, 0.6666667f, 0.001f, 1.f},
			{-0.75f, -0.6666667f, 0.001f, 1.f}, {0.25f, -0.6666667f, 0.001f, 1.f}};
		const float texCoords[4][4] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
		quad->setVertexPositions(0, &corners[0][0], 4);
		quad->setVertexTextureCoordinates(0, 0, &texCoords[0][0], 4);
		const int indices[6] = {0, 1, 2, 2, 1, 3};
		quad->setIndices(0, indices, 6);
	}
	lang::Ptr<Shader> shader = m_context->createShader("sprite");
	shader->setTexture("BASEMAP", target);
	quad->setShader(shader);
	m_context->setIdentityProjection();
	const int passes = shader->begin();
	for (int pass = 0; pass < passes; ++pass)
	{
		shader->beginPass(pass);
		quad->render();
		shader->endPass();
	}
	shader->end();
	m_context->present();
	EXPECT_TRUE(grtest::matchesExpected("render-target", 64, 48, frame(), TOLERANCE));
}

TEST_F(EGL_PixelTest, ETC1ImageIsSampledByTheGL)
{
	OPEN_WINDOW(64, 48, 0);
	ASSERT_TRUE(m_context->hasExtension(EGL_Context::ETC1_EXTENSION));
	// Four ETC1 blocks in differential mode: base colour red (31, 0, 0), table 0, every pixel +2.
	const uint8_t redBlock[8] = {0xF8, 0x00, 0x00, 0x02, 0, 0, 0, 0};
	std::vector<uint8_t> data = grtest::makePVR(8, 8, 1, 0x36, 0, SurfaceFormat::ETC1_RGB_4BPP, 0);
	for (size_t at = data.size() - 32; at < data.size(); at += 8)
		std::copy(redBlock, redBlock + 8, data.begin() + long(at));
	grtest::ScratchDir files;
	const std::string path = files.file("red.pvr");
	ASSERT_TRUE(grtest::writeFile(path, data));
	lang::Ptr<Image> image = m_context->loadImage(path.c_str());
	EXPECT_TRUE(image->getFormat() == SurfaceFormat::ETC1_RGB_4BPP);

	m_context->clear(BLACK, true, true, false);
	image->draw(m_context, 8.f, 8.f, 0, 0, 8, 8, 24.f, 24.f);
	m_context->present();
	const Pixels& pixels = frame();
	const size_t centre = (size_t(20) * 64 + 20) * 4;
	EXPECT_GE(pixels[centre], 250);
	EXPECT_LE(pixels[centre + 1], 5);
	EXPECT_TRUE(grtest::matchesExpected("etc1-image", 64, 48, pixels, TOLERANCE));
}

// Bars, a clipped clear and a diagonal line: every step that turns (viewport, scissor, projection) shows.
void drawTurnScene(EGL_Context* context)
{
	context->clear(BLACK, true, true, false);
	context->getDrawState()->clipRect = Rect(3, 5, 20, 14);
	context->clear(BLUE, true, false, false);
	context->getDrawState()->clipRect = Rect(-32000, -32000, 32000, 32000);
	context->fillRect(RED, 0, 0, context->getWidth(), 4);
	context->fillRect(GREEN, 2, 6, 8, 5);
	context->drawLine(0xFFFFFFFF, 4, 20, 28, 30, 1);
	context->present();
}

// Each turn a test of its own: each opens two windows, whose GL start is many times as slow on a busy machine.
class EGL_PixelTurnTest : public EGL_PixelTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EGL_PixelTurnTest, AScreenThatShowsTheTurnTakesTheUprightPictureStraight)
{
	const int orientation = GetParam();
	// What an unturned context of the logical size draws.
	const bool turned = orientation != 2;
	const int width = turned ? 32 : 48;
	const int height = turned ? 48 : 32;
	EGL_Context::screenOrientation = 0;
	OPEN_WINDOW(width, height, 0);
	drawTurnScene(m_context);
	const Pixels upright = frame();

	// A 48 x 32 frame turned by the orientation, into a screen that shows it so turned.
	m_context = nullptr;
	m_window.reset();
	m_window.reset(new GLTestWindow(width, height));
	ASSERT_TRUE(m_window->ok()) << m_window->error();
	EGL_Context::screenOrientation = orientation;
	m_context = EGL_Context::create(48, 32, orientation, GLTestWindow::present);
	EXPECT_EQ(width, m_context->getWidth());
	drawTurnScene(m_context);
	EXPECT_TRUE(frame() == upright);
}

INSTANTIATE_TEST_SUITE_P(Orientations, EGL_PixelTurnTest, ::testing::Range(1, 4));

TEST_F(EGL_PixelTest, NoThreadOfTheGLIsLeftAtTheLowestPriorityForTheExitToWaitOn)
{
	// The process's exit waits for the GL library's threads to end. One at the lowest priority barely runs
	// on a busy machine, and under the sanitizers its own end has much to do (it hands its freed memory
	// back), so the process outlived its finished test by a minute: the shader cache's writer was one.
	OPEN_WINDOW(32, 48, 0);
	drawTurnScene(m_context);
	m_context = nullptr;
	m_window.reset();
	const std::vector<std::string> threads = testsupport::lowestPriorityThreads();
	EXPECT_TRUE(threads.empty()) << "at the lowest priority: " << ::testing::PrintToString(threads);
}

} // namespace
