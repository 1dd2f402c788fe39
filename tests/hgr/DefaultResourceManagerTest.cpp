// The resource manager: textures once per name with the base-name fallback and the extension override, cube
// textures, shaders, particle systems once per base name, and the engine-wide default and its references.
#include "DescriptionText.h"
#include "SceneContext.h"

#include "gr/GraphicsException.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystemDescription.h"
#include "lang/Globals.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

#include "gtest/gtest.h"

using hgr::DefaultResourceManager;
using hgr::ResourceManager;

namespace
{

/** A manager whose extension override a test can set (nothing in the engine sets it). */
class OverridingManager : public DefaultResourceManager
{
public:
	// m_extensionOverride is a protected member of the base class and is set only here.
	OverridingManager(gr::Context* context, const char* extension) : DefaultResourceManager(context)
	{
		m_extensionOverride = extension;
	}
};

// Each test gets a new context and manager. TearDown releases the engine-wide default so that one
// test's default does not carry into the next.
class DefaultResourceManagerTest : public ::testing::Test
{
protected:
	lang::Ptr<hgrtest::SceneContext> m_context = new hgrtest::SceneContext;
	lang::Ptr<DefaultResourceManager> m_manager = new DefaultResourceManager(m_context);

	// Returns the name the loaded texture carries. This differs from the request when the
	// base-name fallback or the extension override chose another file.
	std::string loadedName(const char* name) { return m_manager->getTexture(name)->getName().c_str(); }
	std::string failureOf(const char* name)
	{
		// Returns the message of the IOException that the texture request throws.
		return testsupport::thrownMessage<io::IOException>([&] { m_manager->getTexture(name); });
	}

	void TearDown() override { ResourceManager::releaseDefault(); }
};

typedef std::vector<std::string> Names;

} // namespace

TEST_F(DefaultResourceManagerTest, ATextureIsLoadedOncePerName)
{
	gr::Texture* first = m_manager->getTexture("x.png");
	EXPECT_EQ(m_manager->getTexture("x.png"), first);
	// The cache key is the whole requested name, so "y/x.png" is a second load even though it
	// shares the base name.
	EXPECT_NE(m_manager->getTexture("y/x.png"), first);
	EXPECT_EQ(m_context->textureLoads, (Names{"x.png", "y/x.png"}));
}

TEST_F(DefaultResourceManagerTest, AFailedTextureIsServedFromItsBaseName)
{
	gr::Texture* leaf = m_manager->getTexture("leaf");
	m_context->missing.insert("a/b/leaf.png");
	// The load of the missing name is still attempted and recorded. The texture returned is the
	// one already held for its base name, with no further load.
	EXPECT_EQ(m_manager->getTexture("a/b/leaf.png"), leaf);
	EXPECT_EQ(m_context->textureLoads, (Names{"leaf", "a/b/leaf.png"}));
}

TEST_F(DefaultResourceManagerTest, AFailedTextureWithoutABaseNameFailsAndIsTriedAgain)
{
	m_context->missing.insert("a/wood.png");
	m_context->missing.insert("b/wood.png");
	EXPECT_EQ(failureOf("a/wood.png"), "Failed to open a/wood.png");
	// The base name's entry now remembers a/wood.png, and its fallback loads that file.
	EXPECT_EQ(failureOf("b/wood.png"), "Failed to open a/wood.png");
	// Each request records two loads: first the name itself, then a/wood.png through the base
	// name's entry.
	EXPECT_EQ(m_context->textureLoads, (Names{"a/wood.png", "a/wood.png", "b/wood.png", "a/wood.png"}));

	// Once the recorded file is there, the fallback serves it for the name that is still missing.
	m_context->missing = {"b/wood.png"};
	// Clearing the log makes the expectation below count only the loads made from here on.
	m_context->textureLoads.clear();
	EXPECT_EQ(loadedName("b/wood.png"), "a/wood.png");
	EXPECT_EQ(m_context->textureLoads, (Names{"b/wood.png", "a/wood.png"}));

	m_context->missing.clear();
	// The earlier failures were not cached, so b/wood.png is tried again and now loads its own
	// file.
	EXPECT_EQ(loadedName("b/wood.png"), "b/wood.png");
	EXPECT_EQ(loadedName("c/wood.png"), "c/wood.png");
}

TEST_F(DefaultResourceManagerTest, ExtensionOverrideReplacesTheLastFourCharacters)
{
	const struct
	{
		const char* extension;
		const char* request;
		const char* loaded;
	} cases[] = {{"", "x.png", "x.png"}, {".pvr", "tree.png", "tree.pvr"}, {".pvr", "a.png", "a.pvr"},
		{".pvr", "a.pn", "a.pn"}, {".pvr", "abcd", "abcd"}};
	for (const auto& c : cases)
	{
		// A new context for each case keeps textureLoads down to that case's single load.
		lang::Ptr<hgrtest::SceneContext> context = new hgrtest::SceneContext;
		lang::Ptr<OverridingManager> overriding = new OverridingManager(context, c.extension);
		EXPECT_STREQ(c.loaded, overriding->getTexture(c.request)->getName().c_str()) << c.request;
		EXPECT_EQ(context->textureLoads, (Names{c.loaded})) << c.request;
	}
}

TEST_F(DefaultResourceManagerTest, CubeTexturesAreRefusedEveryTime)
{
	// The refusal repeats on the second call, so nothing is cached for a refused cube texture.
	for (int i = 0; i < 2; ++i)
		EXPECT_EQ(testsupport::thrownMessage<gr::GraphicsException>([&] { m_manager->getCubeTexture("sky.dds"); }),
			"Cube textures not supported");
}

TEST_F(DefaultResourceManagerTest, ShadersComeFreshFromTheContext)
{
	lang::Ptr<gr::Shader> a = m_manager->getShader("fx/glow", 0);
	lang::Ptr<gr::Shader> b = m_manager->getShader("fx/glow", 3);
	// The same name requested twice gives two distinct shaders, and the context is asked each
	// time.
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(m_context->shaderNames, (Names{"fx/glow", "fx/glow"}));
}

TEST_F(DefaultResourceManagerTest, AParticleSystemIsReadOncePerBaseNameAndHandedOutAsCopies)
{
	testsupport::ScratchDir dir("hgr");
	const std::string fx = dir.file("smoke.txt");
	const std::string other = dir.file("smoke.cfg");

	// The file does not exist yet, so reading it fails before it is written.
	EXPECT_THROW(m_manager->getParticleSystem(fx.c_str(), "", ""), io::IOException);
	testsupport::writeFile(fx, hgrtest::descriptionText());

	hgr::ParticleSystem* cached = m_manager->getParticleSystem(fx.c_str(), "", "");
	// A count of 1 means the returned system has no holder other than the manager's cache.
	EXPECT_EQ(cached->references(), 1);
	// smoke.cfg was never written. It is served as a copy of the cached system because the two
	// paths share the base name.
	lang::Ptr<hgr::ParticleSystem> copy = m_manager->getParticleSystem(other.c_str(), "tex", "");
	EXPECT_NE(copy.ptr(), cached);
	EXPECT_EQ(copy->getDescription(), cached->getDescription());
	EXPECT_EQ(copy->getName(), cached->getName());
	// The texture named in the file is loaded once, from the file's directory. Making the copy
	// loads nothing more.
	EXPECT_EQ(m_context->textureLoads, (Names{dir.file("spark.png")}));
}

TEST_F(DefaultResourceManagerTest, TheDefaultIsCreatedOnceAndReleasedSafely)
{
	ResourceManager::releaseDefault();  // none yet: nothing happens
	ResourceManager* first = ResourceManager::getDefault(m_context);
	lang::Ptr<hgrtest::SceneContext> another = new hgrtest::SceneContext;
	// Once a default exists, later calls return it and ignore the context they pass.
	EXPECT_EQ(ResourceManager::getDefault(another), first);
	EXPECT_EQ(static_cast<DefaultResourceManager*>(first)->getContext(), m_context.ptr());

	ResourceManager::setDefault(m_manager);
	// Setting the same manager again does not add a reference. The two references are the
	// fixture's pointer and the default.
	ResourceManager::setDefault(m_manager);
	EXPECT_EQ(m_manager->references(), 2);
	EXPECT_EQ(ResourceManager::getDefault(another), m_manager.ptr());

	// A new default releases the previous one.
	lang::Ptr<DefaultResourceManager> next = new DefaultResourceManager(m_context);
	ResourceManager::setDefault(next);
	EXPECT_EQ(m_manager->references(), 1);
	EXPECT_EQ(next->references(), 2);
	EXPECT_EQ(ResourceManager::getDefault(another), next.ptr());

	// The second release finds no default and does nothing.
	ResourceManager::releaseDefault();
	ResourceManager::releaseDefault();
	EXPECT_EQ(lang::globals.m_resourceManager, nullptr);
	EXPECT_EQ(m_manager->references(), 1);
	EXPECT_EQ(next->references(), 1);
}

TEST_F(DefaultResourceManagerTest, ReleasingTheDefaultDropsItsCachedTextures)
{
	ResourceManager::setDefault(m_manager);
	lang::Ptr<gr::Texture> texture = m_manager->getTexture("t.png");
	// The two references are the local pointer and the manager's cache.
	EXPECT_EQ(texture->references(), 2);
	m_manager = nullptr;
	// The fixture's pointer is gone, so releasing the default destroys the manager, and its cache
	// lets go of the texture.
	ResourceManager::releaseDefault();
	EXPECT_EQ(texture->references(), 1);
}
