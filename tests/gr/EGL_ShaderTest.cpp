// The fixed-function shaders: built-in set, parameters, clones and the states each pass applies.
#include "RecordingContext.h"

#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_StateCache.h"
#include "gr/EGL_Texture.h"
#include "gr/GraphicsException.h"

#include "gtest/gtest.h"

using namespace gr;
using grtest::RecordingContext;

namespace
{

class EGL_ShaderTest : public RecordingContext
{
protected:
	lang::Ptr<EGL_Shader_Default> shader(const char* name)
	{
		// The cast relies on the built-in names being created as EGL_Shader_Default objects.
		return static_cast<EGL_Shader_Default*>(m_context->createShader(name));
	}

	// Runs one pass of the shader and returns the GL calls it made.
	std::string pass(Shader* s)
	{
		// The recording is cleared first, so the text returned holds only this pass's calls, made
		// in the order begin, beginPass, endPass, end.
		m_gl.clear();
		s->begin();
		s->beginPass(0);
		s->endPass();
		s->end();
		return m_gl.text();
	}
};

TEST_F(EGL_ShaderTest, TwelveBuiltInShadersWithTheirFlagsAndBlending)
{
	struct Case
	{
		const char* name;
		int flags;
		GLenum src, dst;
	};
	// sprite-alpha blends with GL_ONE for a colour that is already multiplied by its alpha, and
	// the straight-alpha shaders use GL_SRC_ALPHA.
	const Case cases[] = {
		{"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
		{"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
		{"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"diff-plain", 0x3000, GL_ONE, GL_ZERO},
		{"diff-tex", 0x6000, GL_ONE, GL_ZERO},
		{"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite", 0x1C000, GL_ONE, GL_ZERO},
		{"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
		{"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"lines-debug", 0x9000, GL_ONE, GL_ZERO},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		lang::Ptr<EGL_Shader_Default> s = shader(c.name);
		EXPECT_EQ(s->getName(), lang::String(c.name));
		EXPECT_EQ(s->getFlags(), c.flags);
		EXPECT_EQ(s->getBlendSource(), c.src);
		EXPECT_EQ(s->getBlendDestination(), c.dst);
	}
}

TEST_F(EGL_ShaderTest, DrawColourFollowsAlphaFactorAndBlending)
{
	struct Case
	{
		const char* name;
		float diffuse[4];
		float alpha;
		const char* colour;
	};
	const Case cases[] = {
		{"sprite-alpha", {1, 1, 1, 1}, 0.5f, "glColor4f(0.5, 0.5, 0.5, 0.5)"},		 // premultiplied
		{"sprite-straightalpha", {1, 1, 1, 1}, 0.5f, "glColor4f(1, 1, 1, 0.5)"},
		{"sprite", {1, 1, 1, 1}, 0.5f, "glColor4f(1, 1, 1, 0.5)"},
		{"sprite-plain", {1, 0, 0, 1}, 0.25f, "glColor4f(1, 0, 0, 0.25)"},
		{"sprite-alphaplain", {1, 0, 0, 1}, 0.25f, "glColor4f(1, 0, 0, 0.25)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		lang::Ptr<EGL_Shader_Default> s = shader(c.name);
		s->setVector("DIFFUSEC", c.diffuse);
		s->setFloat("ALPHA_FACTOR", c.alpha);
		pass(s);
		ASSERT_EQ(m_gl.count("glColor4f"), 1);
		EXPECT_EQ(m_gl.callsOf("glColor4f")[0], c.colour);
	}
	// These states stay on in the cache after the last pass has ended.
	EXPECT_TRUE(glStateCache.isEnabled(GL_BLEND));
	EXPECT_TRUE(glStateCache.isEnabled(GL_COLOR_MATERIAL));
}

TEST_F(EGL_ShaderTest, SpritePassSetsTheSpriteStatesOnce)
{
	lang::Ptr<EGL_Shader_Default> s = shader("sprite-alpha");
	lang::Ptr<Texture> t = m_context->createTexture(4, 4, 0, SurfaceFormat::A8B8G8R8, 0, 0);
	const std::string name = std::to_string(static_cast<EGL_Texture*>(t.ptr())->getGLTexture());
	s->setTexture("BASEMAP", t);
	// The cache started with unit 0 active, so no glActiveTexture(GL_TEXTURE0) is needed before
	// binding; the pass leaves unit 1 active.
	EXPECT_EQ(pass(s), "glColor4f(1, 1, 1, 1); glEnable(GL_TEXTURE_2D); glBindTexture(GL_TEXTURE_2D, " + name +
						   "); glActiveTexture(GL_TEXTURE1); glEnable(GL_NORMALIZE); glEnable(GL_BLEND); "
						   "glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); glDisable(GL_DEPTH_TEST); "
						   "glDepthMask(GL_FALSE)");
	// The same shader again costs only its colour.
	EXPECT_EQ(pass(s), "glColor4f(1, 1, 1, 1); glActiveTexture(GL_TEXTURE0); glActiveTexture(GL_TEXTURE1)");
}

TEST_F(EGL_ShaderTest, TexturedShaderWithoutBaseMapDrawsUntextured)
{
	lang::Ptr<Shader> s = shader("unlit-tex");
	// A texture enabled and bound beforehand shows that the pass clears it rather than leaving it
	// in place.
	glStateCache.setEnabled(GL_TEXTURE_2D, true);
	glStateCache.bindTexture(9);
	pass(s);
	EXPECT_TRUE(m_gl.has("glBindTexture(GL_TEXTURE_2D, 0)"));
	EXPECT_TRUE(m_gl.has("glDisable(GL_TEXTURE_2D)"));
	EXPECT_EQ(m_gl.count("glEnable(GL_TEXTURE_2D)"), 0);
}

TEST_F(EGL_ShaderTest, SecondMapIsAnAlphaMaskOnUnitOne)
{
	lang::Ptr<Shader> s = shader("unlit-tex");
	lang::Ptr<Texture> base = m_context->createTexture(4, 4, 0, SurfaceFormat::A8B8G8R8, 0, 0);
	lang::Ptr<Texture> mask = m_context->createTexture(4, 4, 0, SurfaceFormat::A8B8G8R8, 0, 0);
	s->setTexture("BASEMAP", base);
	s->setTexture("BASEMAP1", mask);
	pass(s);
	EXPECT_EQ(glStateCache.m_activeTexture, GLenum(GL_TEXTURE1));
	// Unit 1 takes its RGB unchanged from unit 0's result through GL_REPLACE of GL_PREVIOUS, so
	// only its alpha combining can change the output.
	EXPECT_EQ(m_gl.callsOf("glTexEnvi"),
		(std::vector<std::string>{"glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE)",
			"glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE)",
			"glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS)",
			"glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR)"}));
	EXPECT_EQ(glStateCache.m_boundTextures[1], static_cast<EGL_Texture*>(mask.ptr())->getGLTexture());
	EXPECT_EQ(glStateCache.m_boundTextures[0], static_cast<EGL_Texture*>(base.ptr())->getGLTexture());
}

TEST_F(EGL_ShaderTest, DepthTestedShaderTurnsDepthWritesOnAndCullsFaces)
{
	lang::Ptr<Shader> s = shader("unlit-plain");
	pass(s);
	EXPECT_TRUE(m_gl.has("glDepthFunc(GL_LESS)"));
	EXPECT_TRUE(m_gl.has("glEnable(GL_CULL_FACE)"));
	// The cache starts with depth writes and the depth test on, so only the depth function and
	// face culling are issued.
	EXPECT_EQ(m_gl.count("glDepthMask"), 0); // already on
	EXPECT_EQ(m_gl.count("glEnable(GL_DEPTH_TEST)"), 0);
	EXPECT_TRUE(glStateCache.m_depthMask);
}

TEST_F(EGL_ShaderTest, ParametersOnlyNamedOrTypedAsAcceptedHaveAnEffect)
{
	lang::Ptr<EGL_Shader_Default> s = shader("sprite");
	lang::Ptr<Texture> t = m_context->createTexture(4, 4, 0, SurfaceFormat::A8B8G8R8, 0, 0);
	// A texture given for a matrix parameter and a float given for PARAM_TIME are dropped, like
	// the lower-case name and the enum values 99 and -1.
	s->setTexture(Shader::PARAM_WORLDTM, t);
	s->setFloat(Shader::PARAM_TIME, 3.f);
	s->setFloat("alpha_factor", 3.f);		  // names compare case-sensitively
	s->setTexture(static_cast<Shader::ParameterType>(99), t); // outside the table: ignored
	s->setFloat(static_cast<Shader::ParameterType>(-1), 2.f);
	EXPECT_EQ(s->getBaseMap(), nullptr);
	EXPECT_EQ(s->getAlphaFactor(), 1.f);

	lang::Matrix4x4 m;
	m(0, 3) = 7.f;
	// The name "PROJTM" is not accepted; only the enum reaches the context's projection.
	s->setMatrix("PROJTM", m);
	EXPECT_TRUE(m_context->getProjectionTransform() == lang::Matrix4x4());
	s->setMatrix(Shader::PARAM_PROJTM, m);
	EXPECT_TRUE(m_context->getProjectionTransform() == m);
	s->setMatrix(Shader::PARAM_WORLDTM, m);
	EXPECT_TRUE(m_context->getWorldMatrix() == m);
}

TEST_F(EGL_ShaderTest, CameraPositionReachesTheContextOnlyWhenSorting)
{
	lang::Ptr<Shader> a = shader("diff-tex-alpha");
	lang::Ptr<Shader> b = shader("diff-tex-alpha");
	const float camera[4] = {1.f, 2.f, 3.f, 1.f};
	// With sorting off, the camera position is not passed on to the context.
	a->setVector(Shader::PARAM_CAMERAP, camera);
	EXPECT_TRUE(m_context->m_cameraPosition == lang::Vector4());
	b->setDepthSortMode(1); // shared by every copy of the registered shader
	EXPECT_EQ(a->getDepthSortMode(), 1);
	// With sorting on, the same call stores the position in the context, where depth sorting reads
	// it.
	a->setVector(Shader::PARAM_CAMERAP, camera);
	EXPECT_TRUE(m_context->m_cameraPosition == lang::Vector4(1.f, 2.f, 3.f, 1.f));
	EXPECT_EQ(shader("diff-tex")->getDepthSortMode(), 0);
	// Turned off again because the mode belongs to the shared record of every "diff-tex-alpha"
	// shader.
	b->setDepthSortMode(0);
}

TEST_F(EGL_ShaderTest, AllLightSlotsShareOneLight)
{
	lang::Ptr<EGL_Shader_Default> s = shader("diff-plain");
	const float p3[4] = {1.f, 2.f, 3.f, 0.f};
	const float p0[4] = {4.f, 5.f, 6.f, 1.f};
	s->setVector(Shader::PARAM_LIGHTP3, p3);
	// Each light slot writes the same single position and colour, so the slot written last wins.
	EXPECT_EQ(s->getLightPosition()[0], 1.f);
	s->setVector(Shader::PARAM_LIGHTP0, p0);
	EXPECT_EQ(s->getLightPosition()[0], 4.f);
	const float c7[4] = {0.5f, 0.5f, 0.5f, 1.f};
	s->setVector(Shader::PARAM_LIGHTC7, c7);
	EXPECT_EQ(s->getLightColour()[0], 0.5f);
}

TEST_F(EGL_ShaderTest, UnsetLightAndMaterialStartAtGLDefaults)
{
	lang::Ptr<Shader> s = shader("diff-plain");
	pass(s);
	// The light defaults to a direction along +z with black ambient, white diffuse and no
	// specular, and the material's specular is black.
	EXPECT_EQ(m_gl.callsOf("glLight"),
		(std::vector<std::string>{"glLightfv(GL_LIGHT0, GL_POSITION, 0, 0, 1, 0)",
			"glLightfv(GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 1)", "glLightfv(GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1)",
			"glLightfv(GL_LIGHT0, GL_SPECULAR, 0, 0, 0, 0)"}));
	EXPECT_TRUE(m_gl.has("glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, 0, 0, 0, 1)"));
	EXPECT_TRUE(m_gl.has("glColor4f(1, 1, 1, 1)")); // DIFFUSEC is white until set
	EXPECT_TRUE(glStateCache.isEnabled(GL_LIGHTING));
	EXPECT_TRUE(glStateCache.isEnabled(GL_LIGHT0));
}

TEST_F(EGL_ShaderTest, LightIsPlacedInViewSpace)
{
	lang::Ptr<Shader> s = shader("diff-plain");
	lang::Matrix4x4 view;
	view(0, 3) = 4.f;
	s->setMatrix(Shader::PARAM_VIEWTM, view);
	pass(s);
	const std::vector<std::string>& calls = m_gl.calls();
	// Both positions are stored one-based so that 0 means not found; load keeps the first match
	// and light the last.
	size_t load = 0, light = 0;
	for (size_t i = 0; i < calls.size(); ++i)
	{
		if (calls[i] == "glLoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1)" && !load)
			load = i + 1;
		if (calls[i].rfind("glLightfv(GL_LIGHT0, GL_POSITION", 0) == 0)
			light = i + 1;
	}
	ASSERT_NE(load, 0u) << m_gl.text();
	// GL turns a light position by the modelview matrix current when glLightfv runs, so the view
	// matrix must be loaded before it.
	EXPECT_LT(load, light);
}

TEST_F(EGL_ShaderTest, CloneCopiesParametersAndSharesTheRecord)
{
	lang::Ptr<EGL_Shader_Default> s = shader("sprite-plain");
	s->setFloat("LINE_WIDTH", 4.f);
	const float red[4] = {1.f, 0.f, 0.f, 1.f};
	s->setVector("DIFFUSEC", red);
	lang::Ptr<EGL_Shader_Default> copy = static_cast<EGL_Shader_Default*>(s->clone());
	// The copy starts with the original's values but keeps its own afterwards, as the line width
	// shows.
	EXPECT_EQ(copy->getLineWidth(), 4.f);
	EXPECT_EQ(copy->getDiffuse()[0], 1.f);
	EXPECT_EQ(copy->getDiffuse()[1], 0.f);
	copy->setFloat("LINE_WIDTH", 2.f);
	EXPECT_EQ(s->getLineWidth(), 4.f);
	copy->begin();
	// Being active belongs to the record shared by the clones, so starting the copy makes the
	// original active too.
	EXPECT_TRUE(s->isActive());
	copy->end();
	EXPECT_FALSE(s->isActive());
	EXPECT_EQ(s->reserved7(), 1);
	EXPECT_EQ(s->reserved29(), 1);
	EXPECT_EQ(s->reserved17(), 0);
	EXPECT_EQ(s->getPass(), 0); // every shader of this context belongs to pass 0
	EXPECT_TRUE(s->reserved18() == lang::Matrix4x4(0.f));
}

} // namespace
