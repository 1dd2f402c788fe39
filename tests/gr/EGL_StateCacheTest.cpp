// The GL state cache makes a GL call only when the wanted state differs from what it last set.
#include "RecordingGL.h"

#include "gr/EGL_StateCache.h"

#include "gtest/gtest.h"

#include <functional>

using gr::glStateCache;
using grtest::RecordingGL;

namespace
{

class EGL_StateCacheTest : public ::testing::Test
{
protected:
	RecordingGL m_gl;

	// glStateCache is one global shared by every test, so it is reset before each one; otherwise
	// values set by an earlier test would hide calls this test expects to see.
	void SetUp() override { glStateCache.reset(); }
};

TEST_F(EGL_StateCacheTest, CapabilityReachesGLOnlyWhenItChanges)
{
	// The second identical enable is dropped, and the disable goes out because it differs from the
	// cached true.
	glStateCache.setEnabled(GL_DEPTH_TEST, true);
	glStateCache.setEnabled(GL_DEPTH_TEST, true);
	glStateCache.setEnabled(GL_DEPTH_TEST, false);
	glStateCache.setEnabled(GL_MULTISAMPLE, true); // on at start
	glStateCache.setEnabled(GL_DITHER, false);	   // believed off at start, though GL starts with it on
	EXPECT_EQ(m_gl.text(), "glEnable(GL_DEPTH_TEST); glDisable(GL_DEPTH_TEST)");
}

TEST_F(EGL_StateCacheTest, UnknownCapabilityStartsDisabled)
{
	// An enum the cache has no entry for starts as disabled, so disabling it sends nothing and
	// only the enable reaches GL.
	const GLenum fogLikeUnknown = 0x8F00;
	glStateCache.setEnabled(fogLikeUnknown, false);
	EXPECT_TRUE(m_gl.calls().empty());
	glStateCache.setEnabled(fogLikeUnknown, true);
	EXPECT_EQ(m_gl.text(), "glEnable(0x8f00)");
}

TEST_F(EGL_StateCacheTest, Texture2DIsKeptPerActiveUnit)
{
	glStateCache.setEnabled(GL_TEXTURE_2D, true);
	// GL_TEXTURE_2D is cached per active unit, so unit 1 gets its own enable even though unit 0
	// already has it on.
	glStateCache.setActiveTexture(GL_TEXTURE1);
	glStateCache.setEnabled(GL_TEXTURE_2D, true);
	glStateCache.setActiveTexture(GL_TEXTURE0);
	// Unit 0 still holds its earlier enable, so only the switch back to GL_TEXTURE0 is sent and no
	// third glEnable follows.
	glStateCache.setEnabled(GL_TEXTURE_2D, true);
	EXPECT_EQ(m_gl.text(), "glEnable(GL_TEXTURE_2D); glActiveTexture(GL_TEXTURE1); glEnable(GL_TEXTURE_2D); "
						   "glActiveTexture(GL_TEXTURE0)");
	EXPECT_TRUE(glStateCache.isEnabled(GL_TEXTURE_2D));
	// The test reads unit 1's GL_TEXTURE_2D flag at key GL_TEXTURE_2D + 1.
	EXPECT_TRUE(glStateCache.m_enabled.get(GL_TEXTURE_2D + 1));
}

TEST_F(EGL_StateCacheTest, EachSetterSkipsTheValueItAlreadyHolds)
{
	struct Case
	{
		const char* call;
		std::function<void()> set;
	};
	const Case cases[] = {
		{"glActiveTexture(GL_TEXTURE2)", [] { glStateCache.setActiveTexture(GL_TEXTURE2); }},
		{"glClientActiveTexture(GL_TEXTURE3)", [] { glStateCache.setClientActiveTexture(GL_TEXTURE3); }},
		{"glBindTexture(GL_TEXTURE_2D, 7)", [] { glStateCache.bindTexture(7); }},
		{"glBlendFunc(GL_SRC_ALPHA, GL_ZERO)", [] { glStateCache.setBlendFunc(GL_SRC_ALPHA, GL_ZERO); }},
		{"glDepthFunc(GL_LESS)", [] { glStateCache.setDepthFunc(GL_LESS); }},
		{"glFrontFace(GL_CW)", [] { glStateCache.setFrontFace(GL_CW); }},
		{"glBindBuffer(GL_ARRAY_BUFFER, 4)", [] { glStateCache.bindArrayBuffer(4); }},
		{"glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 5)", [] { glStateCache.bindElementArrayBuffer(5); }},
		{"glClearColor(0, 0, 0.5, 0)", [] { glStateCache.setClearColor(0.f, 0.f, 0.5f, 0.f); }},
		{"glLineWidth(3)", [] { glStateCache.setLineWidth(3.f); }},
		{"glDepthMask(GL_FALSE)", [] { glStateCache.setDepthMask(false); }},
		{"glViewport(1, 2, 3, 4)", [] { glStateCache.setViewport(1, 2, 3, 4); }},
		{"glScissor(5, 6, 7, 8)", [] { glStateCache.setScissor(5, 6, 7, 8); }},
	};
	// Each value differs from its start value, so the first call must reach GL and the second must
	// be skipped, leaving exactly one recorded call.
	for (const Case& c : cases)
	{
		// Names the failing setter in the gtest output.
		SCOPED_TRACE(c.call);
		m_gl.clear();
		c.set();
		c.set();
		EXPECT_EQ(m_gl.text(), c.call);
	}
}

TEST_F(EGL_StateCacheTest, StartValuesMakeNoCall)
{
	// Each argument equals the value the cache assumes after reset, so none of these setters may
	// emit a call.
	glStateCache.setActiveTexture(GL_TEXTURE0);
	glStateCache.setClientActiveTexture(GL_TEXTURE0);
	glStateCache.bindTexture(0);
	glStateCache.setBlendFunc(GL_ONE, GL_ZERO);
	glStateCache.setFrontFace(GL_CCW);
	glStateCache.bindArrayBuffer(0);
	glStateCache.bindElementArrayBuffer(0);
	glStateCache.setClearColor(0.f, 0.f, 0.f, 0.f);
	glStateCache.setLineWidth(1.f);
	glStateCache.setDepthMask(true);
	glStateCache.setClientState(GL_VERTEX_ARRAY, false);
	EXPECT_EQ(m_gl.text(), "");
}

TEST_F(EGL_StateCacheTest, BlendPairChangesAsOneCall)
{
	// Changing only the source factor still sends the whole pair, because glBlendFunc takes both
	// factors in one call.
	glStateCache.setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glStateCache.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	EXPECT_EQ(m_gl.text(), "glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)");
}

TEST_F(EGL_StateCacheTest, IdentityProjectionAtStartLoadsNothing)
{
	// The cached projection starts as identity, so loading identity is skipped, and the matrix
	// mode is not switched either.
	glStateCache.loadMatrix(GL_PROJECTION, lang::Matrix4x4());
	EXPECT_EQ(m_gl.text(), "");
	EXPECT_EQ(glStateCache.m_matrixMode, GLenum(GL_MODELVIEW));
}

TEST_F(EGL_StateCacheTest, MatrixIsLoadedTransposedAndModeSwitchedOnlyWhenLoading)
{
	lang::Matrix4x4 m;
	m(0, 3) = 5.f; // a translation in the engine's row-major layout
	m(1, 0) = 2.f;
	// The row-major matrix goes to GL transposed: m(1, 0) = 2 lands at index 1 and m(0, 3) = 5 at
	// index 12 of the glLoadMatrixf list.
	glStateCache.loadMatrix(GL_PROJECTION, m);
	glStateCache.loadMatrix(GL_PROJECTION, m);
	// The modelview matrix also starts as identity, so this load is skipped; the next one switches
	// the mode to GL_MODELVIEW and then loads.
	glStateCache.loadMatrix(GL_MODELVIEW, lang::Matrix4x4());
	glStateCache.loadMatrix(GL_MODELVIEW, m);
	EXPECT_EQ(m_gl.text(), "glMatrixMode(GL_PROJECTION); glLoadMatrixf(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1); "
						   "glMatrixMode(GL_MODELVIEW); glLoadMatrixf(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1)");
}

TEST_F(EGL_StateCacheTest, TextureMatricesAreKeptPerActiveUnit)
{
	lang::Matrix4x4 m;
	m(0, 0) = 2.f;
	glStateCache.loadMatrix(GL_TEXTURE, m);
	glStateCache.setActiveTexture(GL_TEXTURE1);
	glStateCache.loadMatrix(GL_TEXTURE, m);
	glStateCache.setActiveTexture(GL_TEXTURE0);
	m_gl.clear();
	// Unit 0's texture matrix was kept while unit 1 was loaded, so reloading the same matrix on
	// unit 0 sends nothing.
	glStateCache.loadMatrix(GL_TEXTURE, m);
	EXPECT_EQ(m_gl.text(), "");
	// Slot TEXTURE_MATRIX_BASE + 1 holds unit 1's loaded matrix, and slot + 2 still holds identity
	// because unit 2 was never loaded.
	EXPECT_EQ(glStateCache.m_matrices[gr::EGL_StateCache::TEXTURE_MATRIX_BASE + 1](0, 0), 2.f);
	EXPECT_EQ(glStateCache.m_matrices[gr::EGL_StateCache::TEXTURE_MATRIX_BASE + 2](0, 0), 1.f);
}

TEST_F(EGL_StateCacheTest, NegativeScissorSizeIsSentAsZeroAndNeverMatchesAgain)
{
	glStateCache.setScissor(0, 0, -5, 10);
	// The negative width is sent as 0 but is compared as -5, so the repeat goes to GL again.
	glStateCache.setScissor(0, 0, -5, 10);
	EXPECT_EQ(m_gl.text(), "glScissor(0, 0, 0, 10); glScissor(0, 0, 0, 10)");
	m_gl.clear();
	// After the sends, the cache compares against width 0, so this call matches and is skipped.
	glStateCache.setScissor(0, 0, 0, 10);
	EXPECT_EQ(m_gl.text(), "");
}

TEST_F(EGL_StateCacheTest, TextureCoordinateArrayBelongsToItsClientUnit)
{
	// The coordinate array is switched per client unit, so the cache changes the client active
	// texture before each enable.
	glStateCache.setClientState(GL_TEXTURE_COORD_ARRAY, true, 1);
	glStateCache.setClientState(GL_TEXTURE_COORD_ARRAY, true, 0);
	glStateCache.setClientState(GL_TEXTURE_COORD_ARRAY, true, 1);
	glStateCache.setClientState(GL_VERTEX_ARRAY, true);
	// Three coordinate-array calls give two enables, one per unit; the vertex array is enabled
	// with no unit argument.
	EXPECT_EQ(m_gl.text(), "glClientActiveTexture(GL_TEXTURE1); glEnableClientState(GL_TEXTURE_COORD_ARRAY); "
						   "glClientActiveTexture(GL_TEXTURE0); glEnableClientState(GL_TEXTURE_COORD_ARRAY); "
						   "glClientActiveTexture(GL_TEXTURE1); glEnableClientState(GL_VERTEX_ARRAY)");
}

TEST_F(EGL_StateCacheTest, ResetReturnsToStartValuesAndForgettingCapabilitiesKeepsTheRest)
{
	glStateCache.setEnabled(GL_BLEND, true);
	glStateCache.setDepthFunc(GL_LESS);
	glStateCache.forgetCapabilities();
	m_gl.clear();
	glStateCache.setEnabled(GL_MULTISAMPLE, true); // unknown now, so it counts as off
	// After forgetCapabilities an unknown capability counts as off, so disabling GL_BLEND sends
	// nothing.
	glStateCache.setEnabled(GL_BLEND, false);
	// forgetCapabilities leaves the depth function cached, so setting GL_LESS again is skipped.
	glStateCache.setDepthFunc(GL_LESS);
	EXPECT_EQ(m_gl.text(), "glEnable(GL_MULTISAMPLE)");

	glStateCache.reset();
	m_gl.clear();
	// After reset GL_MULTISAMPLE counts as on again, so enabling it sends nothing.
	glStateCache.setEnabled(GL_MULTISAMPLE, true);
	glStateCache.setDepthFunc(GL_LESS);
	// This viewport is the cache's start value, so it sends nothing; the depth function went back
	// to its start value, so GL_LESS is sent.
	glStateCache.setViewport(-10000, -10000, 20000, 20000);
	EXPECT_EQ(m_gl.text(), "glDepthFunc(GL_LESS)");
}

} // namespace
