// Particle systems loaded from description files: resources, buffers, copies, and each renderer's vertices.
#include "DescriptionText.h"
#include "SceneContext.h"

#include "gr/VertexFormat.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ParticleSystemDescription.h"
#include "io/IOException.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

#include "gtest/gtest.h"

#include <cmath>

using hgr::ParticleSystem;
using hgrtest::descriptionText;
using hgrtest::LoggingPrimitive;
using hgrtest::LoggingShader;

namespace
{

// Fields initialise in declaration order, so the resource manager is built on a scene context that
// already exists; a test that replaces m_context must rebuild m_manager on it too, as the
// projected-quad test does.
class ParticleSystemTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir m_dir{"hgr"};
	lang::Ptr<hgrtest::SceneContext> m_context = new hgrtest::SceneContext;
	lang::Ptr<hgr::DefaultResourceManager> m_manager = new hgr::DefaultResourceManager(m_context);
	hgr::Camera m_camera;

	/** Writes a description file below the scratch folder and returns its path. */
	std::string describe(const std::string& name, const std::map<std::string, std::string>& changes = {})
	{
		const std::string path = m_dir.file(name);
		testsupport::writeFile(path, descriptionText(changes));
		return path;
	}

	lang::Ptr<ParticleSystem> load(const std::map<std::string, std::string>& changes = {})
	{
		// The path returned by describe is a temporary that lives to the end of the full
		// expression, so its c_str() stays valid for the whole constructor call; the empty folder
		// arguments make the texture and shader resolve beside smoke.txt.
		return new ParticleSystem(m_context, describe("smoke.txt", changes).c_str(), m_manager, "", "");
	}

	static LoggingShader* shaderOf(ParticleSystem* system)
	{
		// The cast holds because SceneContext::createShader supplies the description's shader, and
		// it only ever creates LoggingShader objects.
		return static_cast<LoggingShader*>(system->getDescription()->shader.ptr());
	}

	static LoggingPrimitive* primitiveOf(ParticleSystem* system)
	{
		// SceneContext likewise only creates LoggingPrimitive objects; before the first draw
		// getPrimitive() is nullptr, and the cast keeps it null.
		return static_cast<LoggingPrimitive*>(system->getPrimitive());
	}

	/** A particle of the given size at a camera-space position, coloured white, frame 0. */
	static ParticleSystem::Particle particleAt(float x, float y, float z, float size)
	{
		// Value-initialised, so any field not set below, such as frame, velocity and elasticity,
		// starts from zero.
		ParticleSystem::Particle p = {};
		p.position = lang::Vector3(x, y, z);
		p.size = size;
		p.red = p.green = p.blue = p.alpha = 1.f;
		return p;
	}

	static void emit(ParticleSystem* system, const std::vector<ParticleSystem::Particle>& particles)
	{
		// Each call adds a new emitter, so two calls give the system two emitters rather than one
		// larger one.
		ParticleSystem::Emitter emitter;
		for (const ParticleSystem::Particle& p : particles)
			emitter.particles.add(p);
		system->getEmitters().add(emitter);
	}

	/** A projection whose w is the camera-space depth. */
	void projectByDepth()
	{
		lang::Matrix4x4 p(1.f);
		// Row 3 picks z as w, so a camera-space point (0.5, 0.25, 2) gets w = 2 and z = 2, and
		// after the divide it sits at (0.25, 0.125) with z = 1.
		p(3, 2) = 1.f;
		p(3, 3) = 0.f;
		m_context->setProjectionTransform(p);
		// On a 480 by 320 viewport that point lands at x = (0.25 + 1) / 2 · 480 = 300 and y = (1 −
		// 0.125) / 2 · 320 = 140, the centre the screen-space test expects.
		m_context->setViewport(gr::Rect(480, 320));
	}
};

} // namespace

TEST_F(ParticleSystemTest, LoadingResolvesTextureAndShaderBesideTheFile)
{
	lang::Ptr<ParticleSystem> system = load();
	const std::string path = m_dir.file("smoke.txt");
	EXPECT_EQ(std::string(system->getName().c_str()), path);
	EXPECT_EQ(system->getFlags(), 145);
	EXPECT_EQ(m_context->textureLoads, std::vector<std::string>{m_dir.file("spark.png")});
	EXPECT_EQ(m_context->shaderNames, std::vector<std::string>{m_dir.file("sprite-straightalpha")});
	ParticleSystem::Description* d = system->getDescription();
	// The loaded texture reaches the shader under the name BASEMAP, the only texture name
	// LoggingShader keeps.
	EXPECT_EQ(shaderOf(system)->baseMap.ptr(), d->texture.ptr());
	EXPECT_EQ(d->frameStep, 0.5f);
	EXPECT_EQ(system->getEmitters().size(), 0);
	EXPECT_EQ(system->getStopTime(), 5.f);
	EXPECT_EQ(system->getLifeTime(), 7.f);
	EXPECT_EQ(system->getBasis().getColumn(2), lang::Vector3(0.f, 1.f, 0.f));
	// No primitive exists until a render actually draws particles.
	EXPECT_EQ(system->getPrimitive(), nullptr);
}

TEST_F(ParticleSystemTest, GivenFoldersReplaceTheFilesFolder)
{
	// A folder given without a trailing slash ("textures") and one given with it ("shaders/") both
	// yield a single separator in the loaded names.
	lang::Ptr<ParticleSystem> system =
		new ParticleSystem(m_context, describe("smoke.txt").c_str(), m_manager, "textures", "shaders/");
	EXPECT_EQ(m_context->textureLoads, std::vector<std::string>{"textures/spark.png"});
	EXPECT_EQ(m_context->shaderNames, std::vector<std::string>{"shaders/sprite-straightalpha"});
}

TEST_F(ParticleSystemTest, WithoutAManagerTheDefaultOneLoads)
{
	// With a null manager the constructor falls back to ResourceManager::getDefault, which the
	// test finds built on m_context and holding the same texture; releaseDefault at the end keeps
	// that default out of later tests.
	lang::Ptr<ParticleSystem> system =
		new ParticleSystem(m_context, describe("smoke.txt").c_str(), nullptr, "", "");
	hgr::ResourceManager* created = hgr::ResourceManager::getDefault(nullptr);
	EXPECT_EQ(static_cast<hgr::DefaultResourceManager*>(created)->getContext(), m_context.ptr());
	EXPECT_EQ(created->getTexture(m_dir.file("spark.png").c_str()), system->getDescription()->texture.ptr());
	hgr::ResourceManager::releaseDefault();
}

TEST_F(ParticleSystemTest, LoadFailuresPropagate)
{
	EXPECT_THROW(new ParticleSystem(m_context, m_dir.file("none.txt").c_str(), m_manager, "", ""),
		io::IOException);
	// A TextureFrames value that is not a perfect square is rejected, and the message names the
	// description file's path.
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { load({{"textureframes", "3"}}); }),
		"Invalid value in \"" + m_dir.file("smoke.txt") + "\": TextureFrames=3 (not square of integer)");
	// Marking the texture missing makes SceneContext::loadTexture throw, and that exception
	// reaches the caller with its message unchanged.
	m_context->missing.insert(m_dir.file("spark.png"));
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { load(); }),
		"Failed to open " + m_dir.file("spark.png"));
}

TEST_F(ParticleSystemTest, ACopySharesTheDescriptionAndStartsWithoutParticles)
{
	lang::Ptr<ParticleSystem> system = load({{"particleusernormal", "0 0 1"}});
	lang::Matrix3x4 moved;
	moved(1, 3) = 3.f;
	// Any transform other than the default would do here; the copy must carry it over while
	// leaving the emitted particles behind.
	system->setTransform(moved);
	emit(system, {particleAt(0, 0, 5, 1)});

	lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(system->clone());
	EXPECT_EQ(copy->getDescription(), system->getDescription());
	EXPECT_EQ(copy->getEmitters().size(), 0);
	EXPECT_EQ(system->getEmitters().size(), 1);
	EXPECT_EQ(copy->getTransform(), moved);
	EXPECT_EQ(copy->getName(), system->getName());
	EXPECT_EQ(copy->getBasis(), system->getBasis());
	// The particleusernormal override becomes the basis's third column, which is (0, 1, 0) with
	// the default description.
	EXPECT_EQ(copy->getBasis().getColumn(2), lang::Vector3(0.f, 0.f, 1.f));
	EXPECT_EQ(copy->getFlags(), 145);

	lang::Array<gr::Shader*> shaders;
	copy->getShaders(shaders);
	ASSERT_EQ(shaders.size(), 1);
	EXPECT_EQ(shaders[0], system->getDescription()->shader.ptr());
}

TEST_F(ParticleSystemTest, NothingIsDrawnWithoutParticlesOtherPassesOrARenderer)
{
	lang::Ptr<ParticleSystem> system = load();
	for (gr::Context::PlatformType type :
		{gr::Context::PLATFORM_DEFAULT, gr::Context::PLATFORM_4, gr::Context::PLATFORM_5})
	{
		m_context->platform = type;
		system->render(m_context, &m_camera, 0);
	}
	emit(system, {particleAt(0, 0, 5, 1)});
	m_context->platform = gr::Context::PLATFORM_4;
	system->render(m_context, &m_camera, 1);  // the shader draws in pass 0
	// Even with particles present, the OpenGL ES platform type leads to no drawing, no primitive
	// and no log entry.
	m_context->platform = gr::Context::PLATFORM_OPENGL_ES;
	system->render(m_context, &m_camera, 0);
	EXPECT_EQ(system->getPrimitive(), nullptr);
	EXPECT_EQ(m_context->log, "");
	EXPECT_EQ(m_context->dynamicPrimitive.ptr(), nullptr);
}

TEST_F(ParticleSystemTest, FixedPointQuadsAreIntegerCornersInCameraSpaceWithTwoTrianglesEach)
{
	lang::Ptr<ParticleSystem> system = load();
	// begin() now returns 2, so the one filled primitive is rendered once per pass, as the log
	// below shows.
	shaderOf(system)->passes = 2;
	ParticleSystem::Particle first = particleAt(10.6f, -3.2f, 50.f, 4.f);
	first.frame = 3;
	emit(system, {first, particleAt(0, 0, 20, 2)});
	m_context->platform = gr::Context::PLATFORM_4;
	system->render(m_context, &m_camera, 0);

	LoggingPrimitive* primitive = primitiveOf(system);
	ASSERT_NE(primitive, nullptr);
	EXPECT_EQ(primitive->getType(), 3);
	// The primitive is sized for 20 particles from the description, not for the two emitted; the
	// used part is given by the range ends checked below.
	EXPECT_EQ(primitive->getVertexCount(), 4 * 20);
	EXPECT_EQ(primitive->getIndexCount(), 6 * 20);
	// Texture coordinates read back below are raw values scaled by 4096, and the primitive's
	// translation holds the factor 1/4096.
	EXPECT_EQ(primitive->getTranslation()[0], 1.f / 4096.f);
	EXPECT_EQ(m_context->primitiveUsages, std::vector<int>{2});
	// The vertices are written under a single lock before the shader begins, so every pass reuses
	// the same data.
	EXPECT_EQ(m_context->log, "lock2;unlock;begin;pass0;render;endPass;pass1;render;endPass;end;");
	EXPECT_EQ(primitive->getShader(), system->getDescription()->shader.ptr());
	// LoggingShader records a matrix only when it is the identity, so world and view are both set
	// to identity: the vertices are already in camera space.
	EXPECT_EQ(shaderOf(system)->matrices, (std::vector<int>{gr::Shader::PARAM_WORLDTM, gr::Shader::PARAM_VIEWTM}));

	EXPECT_EQ(primitive->getVertexRangeEnd(), 8);
	EXPECT_EQ(primitive->getIndexRangeEnd(), 12);
	std::vector<int> indices(12);
	primitive->getIndices(0, indices.data(), 12);
	// A quad whose first vertex is b takes indices b, b+2, b+1 and b, b+3, b+2; the second
	// particle starts at b = 4.
	EXPECT_EQ(indices, (std::vector<int>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
	// Corners are computed in floats and truncated toward zero: x 10.6 ∓ 2 gives 8.6 and 12.6, so
	// 8 and 12; y −3.2 ± 2 gives −1.2 and −5.2, so −1 and −5. The order runs left-upper,
	// right-upper, right-lower, left-lower, with upper meaning larger y.
	EXPECT_EQ(primitive->component(gr::VertexFormat::COMPONENT_POSITION, 0, 4),
		(std::vector<float>{8, -1, 50, 0, 12, -1, 50, 0, 12, -5, 50, 0, 8, -5, 50, 0}));
	// The values fit frames laid out in a 2 by 2 grid: frame 3 spans u and v from 0.5 to 1, which
	// is 2048 to 4096 after scaling by 4096.
	EXPECT_EQ(primitive->component(gr::VertexFormat::COMPONENT_TEXCOORD0, 0, 4),
		(std::vector<float>{2048, 2048, 0, 0, 4096, 2048, 0, 0, 4096, 4096, 0, 0, 2048, 4096, 0, 0}));
}

TEST_F(ParticleSystemTest, ParticlesBeforeTheFrontPlaneAreSkipped)
{
	lang::Ptr<ParticleSystem> system = load();
	m_camera.setFrontPlane(2.f);
	const float limit = 2.f + 0.00001f;
	// The first particle lies one float step in front of the front plane plus 0.00001 and is
	// dropped; the second lies exactly on that limit and is kept.
	emit(system, {particleAt(0, 0, std::nextafter(limit, 0.f), 2), particleAt(7, 0, limit, 2)});
	m_context->platform = gr::Context::PLATFORM_4;
	system->render(m_context, &m_camera, 0);
	EXPECT_EQ(primitiveOf(system)->getVertexRangeEnd(), 4);
	// Only the kept particle at x = 7 is written, and with half size 1 its first corner's x is 6.
	EXPECT_EQ(primitiveOf(system)->component(gr::VertexFormat::COMPONENT_POSITION, 0, 1)[0], 6.f);
}

TEST_F(ParticleSystemTest, WorldUpParticlesTurnAgainstTheCamerasRoll)
{
	lang::Ptr<ParticleSystem> system = load({{"textureview", "WORLDUP"}});
	lang::Matrix3x4 rolled(0.f);  // right (0, 1, 0), up (-1, 0, 0), forward (0, 0, 1)
	rolled(1, 0) = 1.f;
	rolled(0, 1) = -1.f;
	rolled(2, 2) = 1.f;
	m_camera.setWorldTransform(rolled);
	emit(system, {particleAt(-0.5f, 0.5f, 50, 4)});  // (0.5, 0.5, 50) in camera space
	m_context->platform = gr::Context::PLATFORM_4;
	// Truncation toward zero turns the turned corner (−1.5, −1.5) into (−1, −1).
	system->render(m_context, &m_camera, 0);
	// Unrolled, corner 1 would be (-1.5, 2.5); turned by a quarter it is (-1.5, -1.5).
	EXPECT_EQ(primitiveOf(system)->component(gr::VertexFormat::COMPONENT_POSITION, 0, 1),
		(std::vector<float>{-1, -1, 50, 0}));
}

TEST_F(ParticleSystemTest, FixedPointQuadsAlignedToTheUserNormalLieInTheParticlesPlane)
{
	lang::Ptr<ParticleSystem> system = load({{"particlealignedtousernormal", "true"}});
	ParticleSystem::Particle p = particleAt(10.5f, 0.5f, 50.f, 4.f);
	p.orientation = lang::Matrix3x3(0.f);  // the plane of x and z
	p.orientation.setColumn(0, lang::Vector3(1.f, 0.f, 0.f));
	p.orientation.setColumn(1, lang::Vector3(0.f, 0.f, 1.f));
	// The third column is the plane's normal; the quad is spanned by the first two columns, x and
	// z.
	p.orientation.setColumn(2, lang::Vector3(0.f, -1.f, 0.f));
	emit(system, {p});
	m_context->platform = gr::Context::PLATFORM_4;
	// Corner 1 is the centre (10.5, 0.5, 50) moved −2 along x and +2 along z, giving (8.5, 0.5,
	// 52), which truncates to (8, 0, 52); corner 2 is (12.5, 0.5, 52), giving (12, 0, 52).
	system->render(m_context, &m_camera, 0);
	// Facing the camera, corner 1 would be (8.5, 2.5, 50).
	EXPECT_EQ(primitiveOf(system)->component(gr::VertexFormat::COMPONENT_POSITION, 0, 2),
		(std::vector<float>{8, 0, 52, 0, 12, 0, 52, 0}));
}

TEST_F(ParticleSystemTest, FixedPointIndicesNeverWrapPastSixteenBits)
{
	// The description allows 3 × 5000 = 15000 particles, more than one primitive holds, so the
	// primitive limit decides the split.
	lang::Ptr<ParticleSystem> system = load({{"systemmaxemissions", "3"}, {"emissionmaxparticles", "5000"}});
	const int count = 11000;
	emit(system, std::vector<ParticleSystem::Particle>(size_t(count), particleAt(0, 0, 5, 2)));
	m_context->platform = gr::Context::PLATFORM_4;
	system->render(m_context, &m_camera, 0);

	LoggingPrimitive* primitive = primitiveOf(system);
	const int perPrimitive = ParticleSystem::MAX_PARTICLES_PER_PRIMITIVE;
	// 6 × 10922 = 65532 indices and a largest index of 4 × 10922 − 1 = 43687 both stay below
	// 65536.
	EXPECT_EQ(perPrimitive, 10922);
	EXPECT_EQ(primitive->getVertexCount(), 4 * perPrimitive);
	// The 11000 particles make one full draw of 10922 and a second of 78 from the same primitive,
	// with indices starting again at 0.
	ASSERT_EQ(primitive->draws.size(), 2u);
	EXPECT_EQ(primitive->draws[0].vertices, 4 * perPrimitive);
	EXPECT_EQ(primitive->draws[0].indices, 6 * perPrimitive);
	EXPECT_EQ(primitive->draws[0].largestIndex, 4 * perPrimitive - 1);
	EXPECT_EQ(primitive->draws[1].vertices, 4 * (count - perPrimitive));
	EXPECT_EQ(primitive->draws[1].largestIndex, 4 * (count - perPrimitive) - 1);
}

TEST_F(ParticleSystemTest, ScreenSpaceQuadsArePixelsAroundTheProjectedCentre)
{
	lang::Ptr<ParticleSystem> system = load();
	projectByDepth();
	ParticleSystem::Particle p = particleAt(0.5f, 0.25f, 2.f, 0.2f);
	p.red = 2.f;
	p.green = -1.f;
	p.blue = 0.5f;
	emit(system, {p});
	m_context->platform = gr::Context::PLATFORM_DEFAULT;
	// Half size 0.2 / 2 at depth 2 is 0.05 in clip units; times 240, half the viewport width, that
	// is 12 pixels, and y uses the same 12 so the quad stays square.
	system->render(m_context, &m_camera, 0);

	LoggingPrimitive* primitive = primitiveOf(system);
	// Screen-space quads use six unindexed vertices each, two triangles that repeat corners 1 and
	// 3, with room for 20 particles.
	EXPECT_EQ(primitive->getVertexCount(), 6 * 20);
	EXPECT_EQ(primitive->getIndexCount(), 0);
	EXPECT_EQ(primitive->getVertexRangeEnd(), 6);
	// No matrices are set, because positions arrive already transformed to pixels.
	EXPECT_TRUE(shaderOf(system)->matrices.empty());
	// Centre (300, 140), half size 12 pixels; corners 1, 2, 3, 1, 3, 4; z = 1 and w = 1 / depth.
	const std::vector<float> corners = {288, 128, 1, 0.5f, 312, 128, 1, 0.5f, 312, 152, 1, 0.5f, 288, 128, 1, 0.5f,
		312, 152, 1, 0.5f, 288, 152, 1, 0.5f};
	std::vector<float> positions = primitive->component(gr::VertexFormat::COMPONENT_TRANSFORMED_POSITION, 0, 6);
	for (size_t i = 0; i < corners.size(); ++i)
		EXPECT_FLOAT_EQ(positions[i], corners[i]) << i;
	uint32_t colour = 0;
	void* data = nullptr;
	int stride = 0;
	primitive->getVertexPointer(gr::VertexFormat::COMPONENT_DIFFUSE, &data, &stride);
	memcpy(&colour, static_cast<uint8_t*>(data) + 5 * stride, 4);
	// Colours are clamped to 0..1 and packed alpha, red, green, blue from the high byte: red 2
	// gives FF, green −1 gives 00, blue 0.5 · 255 = 127.5 gives 7F, and alpha 1 gives FF.
	EXPECT_EQ(colour, 0xFFFF007Fu);
	// Vertex 2 is corner 3, the far corner of frame 0, which is (0.5, 0.5) in the 2 by 2 frame
	// grid.
	EXPECT_EQ(primitive->component(gr::VertexFormat::COMPONENT_TEXCOORD0, 2, 1),
		(std::vector<float>{0.5f, 0.5f, 0, 0}));
}

TEST_F(ParticleSystemTest, StretchedScreenSpaceQuadsPassThroughTheirProjectedCorners)
{
	lang::Ptr<ParticleSystem> system = load();
	projectByDepth();
	ParticleSystem::Particle p = particleAt(0.f, 0.f, 2.f, 0.2f);
	// The centre projects to (240, 160), and the expected quad, stretched along the velocity,
	// reaches 24 pixels either side in x and 8 in y.
	p.elasticity = 0.2f;
	p.velocity = lang::Vector3(1.f, 0.f, 0.f);
	emit(system, {p});
	m_context->platform = gr::Context::PLATFORM_DEFAULT;
	system->render(m_context, &m_camera, 0);

	const std::vector<float> corners = {216, 152, 264, 152, 264, 168, 216, 152, 264, 168, 216, 168};
	std::vector<float> positions =
		primitiveOf(system)->component(gr::VertexFormat::COMPONENT_TRANSFORMED_POSITION, 0, 6);
	for (size_t v = 0; v < 6; ++v)
	{
		EXPECT_FLOAT_EQ(positions[4 * v], corners[2 * v]) << v;
		EXPECT_FLOAT_EQ(positions[4 * v + 1], corners[2 * v + 1]) << v;
	}
}

TEST_F(ParticleSystemTest, ProjectedQuadsAreNormalisedAndFollowTheOrientation)
{
	struct Case
	{
		int orientation;
		float dx, dy;  // corner offsets from the centre (0.25, 0.125)
	};
	for (const Case& c : {Case{0, 0.05f, 0.075f}, Case{1, 0.05f, 8.f / 240.f}})
	{
		// Each case gets a fresh context and a manager built on it, so the dynamic primitive and
		// the shader's matrix log start empty; without the new manager, load would use the
		// previous context.
		m_context = new hgrtest::SceneContext;
		m_manager = new hgr::DefaultResourceManager(m_context);
		lang::Ptr<ParticleSystem> system = load();
		projectByDepth();
		// For orientation 0, dx is 0.05 in clip units and dy is scaled by 480/320 to 0.075;
		// orientation 1 scales by 320/480 instead, giving 0.05 · 320 / 480 = 8/240.
		m_context->orientation = c.orientation;
		emit(system, {particleAt(0.5f, 0.25f, 2.f, 0.2f)});
		m_context->platform = gr::Context::PLATFORM_5;
		system->render(m_context, &m_camera, 0);

		// PLATFORM_5 draws through the context's shared dynamic primitive rather than a primitive
		// of its own.
		LoggingPrimitive* primitive = m_context->dynamicPrimitive;
		ASSERT_EQ(primitive, primitiveOf(system));
		EXPECT_EQ(primitive->getVertexCount(), 6 * 20);
		// Only the projection is set, as identity, because the positions written are already
		// projected.
		EXPECT_EQ(shaderOf(system)->matrices, std::vector<int>{gr::Shader::PARAM_PROJTM});
		std::vector<float> first = primitive->component(gr::VertexFormat::COMPONENT_POSITION, 0, 1);
		std::vector<float> fourth = primitive->component(gr::VertexFormat::COMPONENT_POSITION, 5, 1);
		EXPECT_FLOAT_EQ(first[0], 0.25f - c.dx) << c.orientation;
		EXPECT_FLOAT_EQ(first[1], 0.125f + c.dy) << c.orientation;
		EXPECT_FLOAT_EQ(fourth[0], 0.25f - c.dx) << c.orientation;
		EXPECT_FLOAT_EQ(fourth[1], 0.125f - c.dy) << c.orientation;
		// w holds 1 / depth, which is 1 / 2.
		EXPECT_FLOAT_EQ(first[3], 0.5f);
	}
}
