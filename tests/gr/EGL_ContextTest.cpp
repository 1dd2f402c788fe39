// The OpenGL ES context: sizes and orientation, viewport and scissor, projections, clearing, presenting, targets.
#include "RecordingContext.h"

#include "gr/EGL_StateCache.h"
#include "gr/EGL_Texture.h"
#include "gr/Texture.h"

#include "gtest/gtest.h"

#include <cmath>

using namespace gr;
using grtest::RecordingContext;

namespace
{

// Adds nothing to RecordingContext; it only gives these tests their own fixture name.
class EGL_ContextTest : public RecordingContext
{
};

/** The 2 x 2 block of a projection that turns clip space, up to float rounding of the zeros. */
void expectTurn(const lang::Matrix4x4& p, float m00, float m01, float m10, float m11)
{
	// Only the top-left 2 x 2 block is checked, and the tolerance absorbs rounding where the sine
	// or cosine of a turn should be exactly 0.
	EXPECT_NEAR(p(0, 0), m00, 1e-6);
	EXPECT_NEAR(p(0, 1), m01, 1e-6);
	EXPECT_NEAR(p(1, 0), m10, 1e-6);
	EXPECT_NEAR(p(1, 1), m11, 1e-6);
}

TEST_F(EGL_ContextTest, TurnedContextSwapsLogicalSidesAndSetsThePhysicalViewport)
{
	// The fixture's context is dropped and the record cleared, so only the new context's start-up
	// calls are seen.
	m_context = nullptr;
	m_gl.clear();
	// With orientation 3 the logical sides swap to 480 x 320, while the screen keeps its physical
	// 320 x 480 and glViewport uses the physical size.
	m_context = EGL_Context::create(320, 480, 3, countPresent);
	EXPECT_EQ(m_context->getWidth(), 480);
	EXPECT_EQ(m_context->getHeight(), 320);
	EXPECT_EQ(m_context->getScreenWidth(), 320);
	EXPECT_EQ(m_context->getScreenHeight(), 480);
	EXPECT_TRUE(m_context->getViewport() == Rect(0, 0, 480, 320));
	// A new context sets clockwise front faces, then depth testing, then the full physical
	// viewport.
	EXPECT_EQ(m_gl.text(), "glFrontFace(GL_CW); glEnable(GL_DEPTH_TEST); glViewport(0, 0, 320, 480)");
}

TEST_F(EGL_ContextTest, EveryNewContextStartsFromAFreshStateCache)
{
	// The first context left GL_CW and depth testing in the cache; the next one must still set both.
	m_context->setScissor(Rect(0, 0, 10, 10));
	open(320, 480, 0);
	m_context = nullptr;
	m_gl.clear();
	m_context = EGL_Context::create(320, 480, 0, countPresent);
	EXPECT_EQ(m_gl.text(), "glFrontFace(GL_CW); glEnable(GL_DEPTH_TEST); glViewport(0, 0, 320, 480)");
	m_gl.clear();
	m_context->setScissor(Rect(0, 0, 10, 10));
	// The scissor enable is issued once for the new context, even though the earlier context had
	// already enabled it.
	EXPECT_EQ(m_gl.count("glEnable(GL_SCISSOR_TEST)"), 1);
}

TEST_F(EGL_ContextTest, ViewportAndScissorAreTurnedByTheOrientation)
{
	struct Case
	{
		int orientation;
		const char* viewport;
		const char* scissor;
	};
	// A 320 x 480 screen; the logical rectangle (10, 20)-(110, 70).
	const Case cases[] = {
		{0, "glViewport(0, 0, 320, 480)", "glScissor(10, 410, 100, 50)"},
		{1, "glViewport(0, 0, 320, 480)", "glScissor(250, 370, 50, 100)"},
		{2, "glViewport(0, 0, 320, 480)", "glScissor(210, 20, 100, 50)"},
		{3, "glViewport(0, 0, 320, 480)", "glScissor(20, 10, 50, 100)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.orientation);
		open(320, 480, c.orientation);
		// GL counts scissor boxes from the bottom-left of the physical screen. Orientation 0 gives
		// x 10, y 480 - 70 = 410, size 100 x 50; 2 gives x 320 - 110 = 210, y 20; 3 swaps the axes
		// to x 20, y 10, size 50 x 100; 1 gives x 320 - 70 = 250, y 480 - 110 = 370.
		m_context->setScissor(Rect(10, 20, 110, 70));
		EXPECT_EQ(m_gl.text(), std::string("glEnable(GL_SCISSOR_TEST); ") + c.scissor);

		// The viewport of a part of the screen turns the same way.
		m_gl.clear();
		m_context->setViewport(Rect(10, 20, 110, 70));
		// Replacing the first nine characters, "glScissor", with glViewport gives the expected
		// call, because a part-screen viewport turns into the same box as the scissor.
		EXPECT_EQ(m_gl.text(), std::string(c.scissor).replace(0, 9, "glViewport"));
		// getViewport still returns the logical rectangle, not the turned one.
		EXPECT_TRUE(m_context->getViewport() == Rect(10, 20, 110, 70));

		m_gl.clear();
		m_context->setViewport(Rect(0, 0, m_context->getWidth(), m_context->getHeight()));
		// In each of the four orientations the full logical viewport becomes the full physical
		// screen.
		EXPECT_EQ(m_gl.text(), c.viewport);
	}
}

TEST_F(EGL_ContextTest, AScreenThatShowsTheFrameTurnedTakesOnlyTheRestOfTheTurn)
{
	struct Case
	{
		int orientation;
		int shown;
		const char* viewport;
		const char* scissor;
		float m00, m01, m10, m11;
	};
	// A 320 x 480 screen; the logical rectangle (10, 20)-(110, 70). A window that shows the frame turned as
	// the context turns it takes the logical picture upright; one turned otherwise takes the difference.
	const Case cases[] = {
		{0, 0, "glViewport(0, 0, 320, 480)", "glScissor(10, 410, 100, 50)", 1, 0, 0, 1},
		{1, 1, "glViewport(0, 0, 480, 320)", "glScissor(10, 250, 100, 50)", 1, 0, 0, 1},
		{2, 2, "glViewport(0, 0, 320, 480)", "glScissor(10, 410, 100, 50)", 1, 0, 0, 1},
		{3, 3, "glViewport(0, 0, 480, 320)", "glScissor(10, 250, 100, 50)", 1, 0, 0, 1},
		{3, 1, "glViewport(0, 0, 480, 320)", "glScissor(370, 20, 100, 50)", -1, 0, 0, -1},
		{0, 3, "glViewport(0, 0, 480, 320)", "glScissor(410, 210, 50, 100)", 0, 1, -1, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " shown " << c.shown);
		// screenOrientation is a static of EGL_Context, set before open so it is in force for the
		// context used below.
		EGL_Context::screenOrientation = c.shown;
		open(320, 480, c.orientation);
		// For orientation 3 shown as 1, the turn left over is a half turn: x 480 - 110 = 370 and y
		// 20 on a 480 x 320 surface. For 0 shown as 3 it is a quarter turn: x 480 - 70 = 410, y
		// 320 - 110 = 210, with the size swapped to 50 x 100.
		m_context->setScissor(Rect(10, 20, 110, 70));
		EXPECT_EQ(m_gl.text(), std::string("glEnable(GL_SCISSOR_TEST); ") + c.scissor);
		m_context->setViewport(Rect(10, 20, 110, 70));
		m_gl.clear();
		m_context->setViewport(Rect(0, 0, m_context->getWidth(), m_context->getHeight()));
		EXPECT_EQ(m_gl.text(), c.viewport);

		m_context->setIdentityProjection();
		const lang::Matrix4x4& p = m_context->getProjectionTransform();
		// The projection carries only the turn left over: a half turn negates both axes, a quarter
		// turn gives (0, 1, -1, 0), and no turn leaves the identity.
		expectTurn(p, c.m00, c.m01, c.m10, c.m11);
		if (c.orientation == c.shown)
			EXPECT_TRUE(p == lang::Matrix4x4()) << "an upright picture needs no rotation at all";
	}
	// Being static, the value would otherwise stay in force for later tests in the process.
	EGL_Context::screenOrientation = 0;
}

TEST_F(EGL_ContextTest, WholeScreenScissorInTurnedContext)
{
	open(320, 480, 3);
	// The whole logical 480 x 320 rectangle maps back onto the whole physical 320 x 480 screen.
	m_context->setScissor(Rect(0, 0, 480, 320));
	EXPECT_TRUE(m_gl.has("glScissor(0, 0, 320, 480)"));
	EXPECT_TRUE(m_context->getViewport() == Rect(0, 0, 480, 320));
}

TEST_F(EGL_ContextTest, UnchangedResolutionOrOrientationDoesNothing)
{
	// Queues a quad so the test can also check that nothing flushes it.
	m_context->fillRect(0xFFFFFFFF, 0, 0, 10, 10);
	m_gl.clear();
	// These match the size and orientation the fixture's context already has, so neither call
	// issues GL or flushes the queued quad.
	m_context->setResolution(480, 320);
	m_context->setOrientation(0);
	EXPECT_EQ(m_gl.text(), "");
	EXPECT_FALSE(m_context->getSpriteBatch()->isEmpty());
}

TEST_F(EGL_ContextTest, ChangingOrientationResetsTheViewportButNotTheProjection)
{
	m_context->setIdentityProjection();
	const lang::Matrix4x4 before = m_context->getProjectionTransform();
	// A quarter turn swaps the logical width to 320 and resets the viewport to the full logical
	// screen, while the projection set before it stays as it was.
	m_context->setOrientation(1);
	EXPECT_EQ(m_context->getWidth(), 320);
	EXPECT_TRUE(m_context->getViewport() == Rect(0, 0, 320, 480));
	EXPECT_TRUE(m_context->getProjectionTransform() == before);
}

TEST_F(EGL_ContextTest, IdentityProjectionIsTheOrientationTurn)
{
	struct Case
	{
		int orientation;
		float m00, m01, m10, m11;
	};
	// Each case is the 2 x 2 turn of one orientation: 0 none, 1 and 3 opposite quarter turns, 2 a
	// half turn.
	const Case cases[] = {{0, 1, 0, 0, 1}, {1, 0, 1, -1, 0}, {2, -1, 0, 0, -1}, {3, 0, -1, 1, 0}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.orientation);
		open(320, 480, c.orientation);
		m_context->setIdentityProjection();
		const lang::Matrix4x4& p = m_context->getProjectionTransform();
		expectTurn(p, c.m00, c.m01, c.m10, c.m11);
		// The depth row is left untouched by the turn.
		EXPECT_EQ(p(2, 2), 1.f);
	}
}

TEST_F(EGL_ContextTest, ProjectionIsLoadedOnlyWhenItChanges)
{
	open(320, 480, 2);
	m_context->setIdentityProjection();
	// The first call after open selects the projection matrix mode and loads it once; the repeat
	// below finds the same matrix and issues nothing.
	EXPECT_EQ(m_gl.count("glMatrixMode(GL_PROJECTION)"), 1);
	EXPECT_EQ(m_gl.count("glLoadMatrixf"), 1);
	m_gl.clear();
	m_context->setIdentityProjection();
	EXPECT_EQ(m_gl.text(), "");
}

TEST_F(EGL_ContextTest, PerspectiveProjectionMapsDepthOntoZeroToOne)
{
	const float fov = 1.2f, nearPlane = 2.f, farPlane = 10.f, aspect = 1.5f;
	m_context->setPerspectiveProjection(fov, nearPlane, farPlane, aspect);
	const lang::Matrix4x4& p = m_context->getProjectionTransform();
	// s is the cotangent of half the field of view, and the y scale is s times the aspect.
	const float s = std::fabs(1.f / std::tan(fov / 2.f));
	EXPECT_FLOAT_EQ(p(0, 0), s);
	EXPECT_FLOAT_EQ(p(1, 1), s * aspect);
	// The depth terms are far / (far - near) = 10 / 8 and -near * far / (far - near) = -20 / 8, so
	// z = 2 gives (2.5 - 2.5) / 2 = 0 and z = 10 gives (12.5 - 2.5) / 10 = 1.
	EXPECT_FLOAT_EQ(p(2, 2), 10.f / 8.f);
	EXPECT_FLOAT_EQ(p(2, 3), -20.f / 8.f);
	// Row 3 copies z into w for the perspective divide.
	EXPECT_EQ(p(3, 2), 1.f);
	EXPECT_EQ(p(3, 3), 0.f);
	// A point on the near plane goes to depth 0, one on the far plane to depth 1.
	const lang::Vector4 n = p.transform(lang::Vector4(0.f, 0.f, nearPlane, 1.f));
	const lang::Vector4 f = p.transform(lang::Vector4(0.f, 0.f, farPlane, 1.f));
	EXPECT_NEAR(n.z / n.w, 0.f, 1e-6);
	EXPECT_NEAR(f.z / f.w, 1.f, 1e-6);
}

TEST_F(EGL_ContextTest, WorldViewIsScaledAndMovedByTheScaleBias)
{
	lang::Matrix4x4 view;
	view(0, 3) = 10.f;
	lang::Matrix4x4 world;
	world(1, 1) = 3.f;
	m_context->setViewMatrix(view);
	m_context->setWorldMatrix(world);
	const float scaleBias[4] = {2.f, 1.f, 1.f, 0.f};
	m_context->loadWorldViewMatrix(scaleBias);
	// view x world = diag(1, 3, 1) moved by x 10; scaled by 2 and moved by (1, 1, 0) before it.
	EXPECT_EQ(m_gl.text(), "glLoadMatrixf(2, 0, 0, 0, 0, 6, 0, 0, 0, 0, 2, 0, 11, 3, 0, 1)");
	m_gl.clear();
	m_context->loadWorldViewMatrix(scaleBias);
	// A repeat with the same matrices and bias loads nothing.
	EXPECT_EQ(m_gl.text(), "");
	m_context->loadViewMatrix();
	// loadViewMatrix loads the view alone, without the world scale or the bias.
	EXPECT_EQ(m_gl.text(), "glLoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1)");
}

TEST_F(EGL_ContextTest, ClearIsLimitedToTheClipRectangleAndLeavesDepthWritesOff)
{
	m_context->clear(0xFF000000, true, true, false);
	// The 64000 square box starting at -32000 comes from the starting clip rectangle, with y
	// counted up from the bottom of the 320 high screen: 320 - 32000 = -31680. Depth writes are
	// turned off after the depth clear.
	EXPECT_EQ(m_gl.text(), "glEnable(GL_SCISSOR_TEST); glScissor(-32000, -31680, 64000, 64000); "
						   "glClearColor(0, 0, 0, 1); glClear(0x4100); glDepthMask(GL_FALSE)");
	m_gl.clear();
	// A clip rectangle 20 high gives y = 320 - 20 = 300. The scissor test is already on, so only
	// glScissor is issued, and no glDepthMask follows this time.
	m_context->getDrawState()->clipRect = Rect(0, 0, 100, 20);
	m_context->clear(0x80FF0000, true, false, true);
	// Alpha comes from the top byte: 0x80 / 255 is 0.501961, and red 0xFF gives 1.
	EXPECT_EQ(m_gl.text(), "glScissor(0, 300, 100, 20); glClearColor(1, 0, 0, 0.501961); glClear(0x4400)");
}

TEST_F(EGL_ContextTest, FlippingTheFrontFaceTwiceReturnsToClockwise)
{
	m_context->flipFrontFace();
	// Each flip issues glFrontFace, starting from the clockwise face a new context sets.
	EXPECT_EQ(m_context->getFrontFace(), GLenum(GL_CCW));
	m_context->flipFrontFace();
	EXPECT_EQ(m_context->getFrontFace(), GLenum(GL_CW));
	EXPECT_EQ(m_gl.text(), "glFrontFace(GL_CCW); glFrontFace(GL_CW)");
}

TEST_F(EGL_ContextTest, ReleaseAndResumeMakeNoGLCallWithoutShadowCopies)
{
	lang::Ptr<Texture> texture = m_context->createTexture(4, 4, 0, SurfaceFormat::A8R8G8B8, 0, 0);
	m_gl.clear();
	m_context->releaseContext();
	m_context->resumeContext();
	EXPECT_EQ(m_gl.text(), "");
}

TEST_F(EGL_ContextTest, PresentDrawsWhatIsQueuedThenCallsTheCallback)
{
	// With nothing queued, present issues no GL call but still runs the callback given at
	// creation, which counts into presents.
	m_context->present();
	EXPECT_EQ(m_gl.text(), "");
	EXPECT_EQ(presents, 1);

	m_context->fillRect(0xFFFFFFFF, 0, 0, 10, 10);
	m_context->present();
	// One quad is two triangles, six indices, drawn during present before the callback runs.
	EXPECT_EQ(m_gl.count("glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, mem)"), 1);
	EXPECT_TRUE(m_context->getSpriteBatch()->isEmpty());
	EXPECT_EQ(presents, 2);
}

TEST_F(EGL_ContextTest, RenderTargetGetsItsOwnFramebufferAndUnturnedViewport)
{
	open(320, 480, 1);
	// A 64 x 32 texture to be set as the render target, in a context turned to orientation 1.
	lang::Ptr<Texture> target = m_context->createTexture(64, 32, 0, SurfaceFormat::A8R8G8B8, 0, 8);
	m_gl.clear();
	m_context->setRenderTarget(target);
	// getFramebuffer gives the name the bind used; a zero would be the screen's framebuffer.
	const GLuint framebuffer = static_cast<EGL_Texture*>(target.ptr())->getFramebuffer();
	ASSERT_NE(framebuffer, 0u);
	EXPECT_EQ(m_gl.text(),
		"glBindFramebufferOES(GL_FRAMEBUFFER_OES, " + std::to_string(framebuffer) + "); glViewport(0, 0, 64, 32)");
	EXPECT_TRUE(m_context->getViewport() == Rect(0, 0, 64, 32));

	// Scissor boxes count from the target's bottom edge, without a turn; so does the projection.
	m_gl.clear();
	m_context->setScissor(Rect(0, 0, 16, 8));
	// y counts up from the target's bottom edge: 32 - 8 = 24.
	EXPECT_EQ(m_gl.text(), "glEnable(GL_SCISSOR_TEST); glScissor(0, 24, 16, 8)");
	m_context->setIdentityProjection();
	EXPECT_TRUE(m_context->getProjectionTransform() == lang::Matrix4x4());

	m_gl.clear();
	// Passing null returns to the screen: framebuffer 0 and the physical viewport in GL, while
	// getViewport gives the logical 480 x 320.
	m_context->setRenderTarget(nullptr);
	EXPECT_EQ(m_gl.text(), "glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0); glViewport(0, 0, 320, 480)");
	EXPECT_TRUE(m_context->getViewport() == Rect(0, 0, 480, 320));
}

TEST_F(EGL_ContextTest, KeptValuesOfANewContext)
{
	EXPECT_FALSE(m_context->getFlags());
	EXPECT_TRUE(*m_context->getMatrix3x4() == lang::Matrix3x4());
	// A new context's depth range starts as 1 then 0.
	EXPECT_EQ(m_context->getDepthRange()[0], 1.f);
	EXPECT_EQ(m_context->getDepthRange()[1], 0.f);
	EXPECT_EQ(m_context->getPlatformType(), Context::PLATFORM_OPENGL_ES);
	EXPECT_TRUE(m_context->getFormat() == SurfaceFormat::R5G6B5);
	EXPECT_TRUE(m_context->isReady());
	EXPECT_EQ(m_context->getShaderPath().length(), 0);
	EXPECT_EQ(m_context->getTime(), 0.f);

	m_context->setDepthRange(0.5f, 2.f);
	m_context->setTime(1.5f);
	m_context->setFlags(true);
	// Changing the screen size alone leaves the logical width as it was.
	m_context->setScreenSize(640, 960);
	EXPECT_EQ(m_context->getDepthRange()[1], 2.f);
	EXPECT_EQ(m_context->getTime(), 1.5f);
	EXPECT_TRUE(m_context->getFlags());
	EXPECT_EQ(m_context->getScreenWidth(), 640);
	EXPECT_EQ(m_context->getWidth(), 480);
}

TEST_F(EGL_ContextTest, TexturesLeaveTheListInAnyOrder)
{
	lang::Ptr<Texture> a = m_context->createTexture(4, 4, 0, SurfaceFormat::A8R8G8B8, 0, 0);
	lang::Ptr<Texture> b = m_context->createTexture(4, 4, 0, SurfaceFormat::A8R8G8B8, 0, 0);
	lang::Ptr<Texture> c = m_context->createTexture(4, 4, 0, SurfaceFormat::A8R8G8B8, 0, 0);
	// Dropping b removes it from the list, and a and c keep their order.
	b = nullptr;
	const lang::Array<BaseTexture*>& list = m_context->getTextures();
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list[0], a.ptr());
	EXPECT_EQ(list[1], c.ptr());
	a = nullptr;
	c = nullptr;
	// The list holds plain pointers and loses each texture once its last reference goes.
	EXPECT_EQ(m_context->getTextures().size(), 0);
}

} // namespace
