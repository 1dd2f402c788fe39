// The default resource manager: the file a base-name fallback records, the extension override, the default's references.
#include "hgr/DefaultResourceManager.h"

#include "gr/GraphicsException.h"
#include "gr/Texture.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

/** A texture that only knows the file it came from. */
class NamedTexture : public gr::Texture
{
public:
	// Keeps the name it was loaded under, so a test can read which file a request really loaded.
	explicit NamedTexture(const lang::String& name) : m_name(name) {}
	int getWidth() override { return 1; }
	int getHeight() override { return 1; }
	gr::SurfaceFormat getFormat() override { return gr::SurfaceFormat::R5G6B5; }
	void upload(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void reserved9(int) override {}
	gr::Rect getRect() override { return gr::Rect(0, 0, 1, 1); }
	void reserved11(int) override {}
	const lang::String& getName() override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

private:
	lang::String m_name;
};

/** Loads the names in `files`; every other name fails as a missing file would. Logs each load. */
class FileContext : public testsupport::FakeContext
{
public:
	std::set<std::string> files;
	// Every name tried, failures included, in call order.
	std::vector<std::string> loads;

	gr::Texture* loadTexture(const lang::String& name) override
	{
		loads.push_back(name.c_str());
		if (!files.count(name.c_str()))
			throw gr::GraphicsException(lang::Format("Cannot open {0}", name));
		return new NamedTexture(name);
	}
};

/** A manager whose extension override a test can set (nothing in the engine sets it). */
class OverridingManager : public hgr::DefaultResourceManager
{
public:
	OverridingManager(gr::Context* context, const char* extension) : DefaultResourceManager(context)
	{
		// m_extensionOverride is an inherited member of DefaultResourceManager that this subclass
		// can reach and set.
		m_extensionOverride = extension;
	}
};

class ResourceManagerTest : public ::testing::Test
{
protected:
	lang::Ptr<FileContext> context = new FileContext();
	lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);

	// Releases any default a test installed, so its references and cached textures don't carry
	// over into the next test.
	void TearDown() override { hgr::ResourceManager::releaseDefault(); }

	std::string loadedName(const lang::String& request)
	{
		return manager->getTexture(request)->getName().c_str();
	}
};

TEST_F(ResourceManagerTest, FallbackLoadsTheFileFirstRecordedUnderTheBaseName)
{
	// The failed load still records a/wood.png under the base name wood.png, and the later
	// fallback relies on that record.
	EXPECT_THROW(manager->getTexture("a/wood.png"), gr::GraphicsException);
	context->files = {"a/wood.png"};
	context->loads.clear();
	EXPECT_EQ("a/wood.png", loadedName("b/wood.png"));
	// The requested name is tried first; only after it fails does the manager load the recorded
	// a/wood.png.
	EXPECT_EQ((std::vector<std::string>{"b/wood.png", "a/wood.png"}), context->loads);
}

TEST_F(ResourceManagerTest, ExtensionOverrideReplacesTheLastFourCharacters)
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
		lang::Ptr<FileContext> files = new FileContext();
		files->files = {c.loaded};
		lang::Ptr<OverridingManager> overriding = new OverridingManager(files, c.extension);
		EXPECT_STREQ(c.loaded, overriding->getTexture(c.request)->getName().c_str()) << c.request;
	}
}

TEST_F(ResourceManagerTest, SetDefaultHoldsAReferenceAndReleasesThePreviousOne)
{
	hgr::ResourceManager::setDefault(manager);
	// The default holds one reference besides the fixture's Ptr, and installing the same manager
	// again keeps the count at two.
	EXPECT_EQ(2, manager->references());
	hgr::ResourceManager::setDefault(manager);
	EXPECT_EQ(2, manager->references());
	lang::Ptr<hgr::DefaultResourceManager> next = new hgr::DefaultResourceManager(context);
	hgr::ResourceManager::setDefault(next);
	// Replacing the default releases the reference it held on the previous manager.
	EXPECT_EQ(1, manager->references());
	EXPECT_EQ(next.ptr(), hgr::ResourceManager::getDefault(nullptr));
	hgr::ResourceManager::releaseDefault();
	EXPECT_EQ(1, next->references());
}

TEST_F(ResourceManagerTest, ReleasingTheDefaultDropsItsCachedTextures)
{
	context->files = {"t.png"};
	hgr::ResourceManager::setDefault(manager);
	lang::Ptr<gr::Texture> texture = manager->getTexture("t.png");
	// The count of two is the local Ptr plus the manager's cache.
	EXPECT_EQ(2, texture->references());
	manager = nullptr;
	// With the fixture's Ptr dropped, the default is the manager's last owner, so releasing it
	// destroys the manager and its cache's reference to the texture.
	hgr::ResourceManager::releaseDefault();
	EXPECT_EQ(1, texture->references());
}

} // namespace
