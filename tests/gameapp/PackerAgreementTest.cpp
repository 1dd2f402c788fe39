// Files packed by the data set's packer load through the host; a wrong key or a damaged archive loads nothing.
#include "HostTestSupport.h"

#ifdef ENGINE_DATA_MAKER

#include <cstdlib>

namespace
{

using namespace hosttest;

class PackerAgreementTest : public HostFixture
{
protected:
	void SetUp() override
	{
		HostFixture::SetUp();
		REQUIRE_TOOL("7zz");
		testsupport::runIn(bundle.path(), "mkdir scripts");
	}

	/** Packs Lua text with the packer and the keys file into the bundle's scripts/name. */
	void pack(const std::string& name, const std::string& text, const std::string& keysFile)
	{
		const std::string source = documents.file("source.lua");
		testsupport::writeFile(source, text);
		const std::string command = std::string("'") + ENGINE_DATA_MAKER + "' pack '" + keysFile + "' '" + source +
			"' '" + bundle.file("scripts/" + name) + "'";
		ASSERT_EQ(0, system(command.c_str())) << command;
	}
};

TEST_F(PackerAgreementTest, APackedScriptLoadsIntoItsTable)
{
	pack("starLimits.lua", "-- limits\nlevel1 = { 300, 600, 900 }\nname = \"stars\"\n", bundle.file("keys.conf"));
	host()->loadPackagedLuaFile("scripts/starLimits.lua", "starTable");

	ASSERT_TRUE(host()->isTable("starTable"));
	const lua::LuaTable table = host()->getTable("starTable");
	EXPECT_EQ(900.f, table.getTable("level1").getNumber(3));
	EXPECT_EQ(std::string("stars"), table.getString("name").c_str());
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(PackerAgreementTest, AWrongKeyOrADamagedArchiveLoadsNothingAndBrokenTextIsReported)
{
	// A keys file of another data set: its content key is this one's save key.
	const std::string otherKeys = documents.file("other.conf");
	testsupport::writeFile(otherKeys, std::string("content = ") + SAVE_KEY_HEX + "\nsave = " + CONTENT_KEY_HEX +
			"\nanalytics = " + ANALYTICS_KEY_HEX + "\n");
	const struct
	{
		const char* name;
		const char* text;
		bool otherKey;
		bool damage;
		bool reported; // "Load failed" names the file
	} cases[] = {
		{"wrong key", "a = 1\n", true, false, false},
		{"damaged archive", "a = 1\n", false, true, false},
		{"broken text", "a = = 1\n", false, false, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		recorded.events().clear();
		pack("blocks.lua", c.text, c.otherKey ? otherKeys : bundle.file("keys.conf"));
		if (c.damage)
		{
			// The cipher stays intact; a run of bytes inside the archive is not what the packer wrote.
			std::string archive = decrypted(CONTENT_KEY_HEX, testsupport::readFile(bundle.file("scripts/blocks.lua")));
			ASSERT_GT(archive.size(), 40u);
			for (size_t i = 12; i < archive.size() - 8; ++i)
				archive[i] = static_cast<char>(archive[i] ^ 0x5a);
			testsupport::writeFile(bundle.file("scripts/blocks.lua"), encrypted(CONTENT_KEY_HEX, archive));
		}
		host()->loadPackagedLuaFile("scripts/blocks.lua", "blockTable");

		EXPECT_FALSE(host()->isTable("blockTable"));
		if (!c.reported)
		{
			EXPECT_TRUE(recorded.events().empty());
			continue;
		}
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ("Load failed", recorded.events()[0].name);
		EXPECT_EQ("scripts/blocks.lua", recorded.events()[0].fileName);
	}
}

} // namespace

#endif
