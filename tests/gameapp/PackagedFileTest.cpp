// Packaged Lua files made here with 7zz and the cipher: loaded into a new table or the host's, failures reported.
#include "HostTestSupport.h"

#include "gameapp/PackagedFile.h"
#include "lang/Exception.h"

namespace
{

using namespace hosttest;

class PackagedFileTest : public HostFixture
{
protected:
	void SetUp() override
	{
		HostFixture::SetUp();
		testsupport::runIn(bundle.path(), "mkdir scripts");
	}

	/** Writes scripts/name into the bundle: text packed by 7zz, encrypted with keyHex. */
	void writePackaged(const std::string& name, const std::string& text, const char* keyHex = CONTENT_KEY_HEX)
	{
		writeBytes(name, encrypted(keyHex, ziptest::make7z({{"file.lua", text}})));
	}

	void writeBytes(const std::string& name, const std::string& bytes)
	{
		testsupport::writeFile(bundle.file("scripts/" + name), bytes);
	}
};

TEST_F(PackagedFileTest, ANamedTableReceivesTheAssignmentsAndNoOtherGlobalChanges)
{
	REQUIRE_TOOL("7zz");
	writePackaged("starLimits.lua", "level1 = {3, 5}\nfunction f() return 7 end\nname = \"stars\"\n");
	host()->loadPackagedLuaFile("scripts/starLimits.lua", "starTable");

	ASSERT_TRUE(host()->isTable("starTable"));
	const lua::LuaTable table = host()->getTable("starTable");
	EXPECT_EQ(5.f, table.getTable("level1").getNumber(2));
	EXPECT_EQ(std::string("stars"), table.getString("name").c_str());
	EXPECT_FALSE(host()->isTable("level1"));
	EXPECT_EQ(std::string(), host()->getString("name").c_str());
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(PackagedFileTest, AnEmptyTableNameRunsTheFileInTheHostsTable)
{
	REQUIRE_TOOL("7zz");
	writePackaged("loadlist.lua", "loadList = {\"a\", \"b\"}\ncount = 2\n");
	host()->loadPackagedLuaFile("scripts/loadlist.lua", "");
	EXPECT_EQ(2.f, host()->getNumber("count"));
	EXPECT_EQ(std::string("b"), host()->getTable("loadList").getString(2).c_str());
}

TEST_F(PackagedFileTest, OnlyTheFirstEntryOfTheArchiveRuns)
{
	REQUIRE_TOOL("7zz");
	writeBytes("two.lua",
		encrypted(CONTENT_KEY_HEX, ziptest::make7z({{"a.lua", "first = 1\n"}, {"b.lua", "second = 2\n"}})));
	host()->loadPackagedLuaFile("scripts/two.lua", "");
	EXPECT_EQ(1.f, host()->getNumber("first"));
	EXPECT_FALSE(host()->isNumber("second"));
}

TEST_F(PackagedFileTest, FailuresLeaveTheTargetAsItWasAndOnlyBrokenTextIsReported)
{
	REQUIRE_TOOL("7zz");
	const std::string archive = ziptest::make7z({{"file.lua", "a = 1\n"}});
	const struct
	{
		const char* name;
		std::string bytes;
		const char* reason; // text in the "Load failed" reason; null when nothing is reported
		const char* printed; // the start of the line printed for a file that cannot be read; "" for none
	} cases[] = {
		{"wrong key", encrypted(SAVE_KEY_HEX, archive), nullptr,
			"EXCEPTION: Cannot read scripts/blocks.lua: wrong content key or damaged file\n"},
		{"damaged archive", encrypted(CONTENT_KEY_HEX, archive.substr(0, archive.size() / 2)), nullptr,
			"EXCEPTION: Cannot read scripts/blocks.lua: damaged archive: Error opening 7zip file. Error "},
		{"no archive", encrypted(CONTENT_KEY_HEX, "a = 1\n"), nullptr,
			"EXCEPTION: Cannot read scripts/blocks.lua: damaged archive: Error opening 7zip file. Error "},
		{"syntax error", encrypted(CONTENT_KEY_HEX, ziptest::make7z({{"file.lua", "a = = 1\n"}})),
			"Error while compiling Lua: ", ""},
		{"run-time error", encrypted(CONTENT_KEY_HEX, ziptest::make7z({{"file.lua", "a = 1\nb = nothing.x\n"}})),
			"scripts/blocks.lua:2: attempt to index global 'nothing'", ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		recorded.events().clear();
		run("blockTable = {kept = true}");
		writeBytes("blocks.lua", c.bytes);
		testing::internal::CaptureStdout();
		host()->loadPackagedLuaFile("scripts/blocks.lua", "blockTable");
		const std::string printed = testing::internal::GetCapturedStdout();

		if (*c.printed)
		{
			EXPECT_EQ(0u, printed.find(c.printed)) << printed;
			EXPECT_EQ(printed.size() - 1, printed.find('\n')) << "one line: " << printed;
		}
		else
		{
			EXPECT_EQ("", printed);
		}
		EXPECT_TRUE(host()->getTable("blockTable").getBoolean("kept"));
		if (!c.reason)
		{
			EXPECT_TRUE(recorded.events().empty());
			continue;
		}
		ASSERT_EQ(1u, recorded.events().size());
		const RecordedEvents::Event& event = recorded.events()[0];
		EXPECT_EQ("Load failed", event.name);
		EXPECT_EQ("scripts/blocks.lua", event.fileName);
		EXPECT_NE(std::string::npos, event.reason.find(c.reason)) << event.reason;
	}
}

TEST_F(PackagedFileTest, AssignmentsBeforeAnErrorStayInTheHostsTable)
{
	REQUIRE_TOOL("7zz");
	writePackaged("achievements.lua", "early = 1\n_G.error('stop')\nlate = 2\n");
	host()->loadPackagedLuaFile("scripts/achievements.lua", "");
	EXPECT_EQ(1.f, host()->getNumber("early"));
	EXPECT_FALSE(host()->isNumber("late"));
	ASSERT_EQ(1u, recorded.events().size());
	EXPECT_NE(std::string::npos, recorded.events()[0].reason.find("stop"));
}

TEST_F(PackagedFileTest, AMissingFileRaisesNothing)
{
	host()->loadPackagedLuaFile("scripts/absent.lua", "blockTable");
	EXPECT_FALSE(host()->isTable("blockTable"));
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(PackagedFileTest, UnpackingNeedsTheKeyAndAnIntactArchive)
{
	REQUIRE_TOOL("7zz");
	const std::string packaged = encrypted(CONTENT_KEY_HEX, ziptest::make7z({{"file.lua", "x = 1\n"}}));
	EXPECT_EQ("x = 1\n", stringOf(unpackPackagedFile(keyOf(CONTENT_KEY_HEX), bytesOf(packaged))));

	// A wrong key gives noise: mostly its padding check fails, but now and then (the archive differs each
	// run) the padding passes and the noise is no archive. Either way nothing comes out of it.
	const auto unpackMessage = [](const char* keyHex, const std::string& bytes) {
		return testsupport::thrownMessage<lang::Exception>([&] { unpackPackagedFile(keyOf(keyHex), bytesOf(bytes)); });
	};
	unpackMessage(SAVE_KEY_HEX, packaged);
	// Both ways on purpose: bytes that do not decrypt say so, noise that does is a damaged archive in the
	// reader's words.
	EXPECT_EQ(WRONG_KEY_CAUSE, unpackMessage(CONTENT_KEY_HEX, packaged.substr(0, packaged.size() - 1)));
	const std::string noise = unpackMessage(SAVE_KEY_HEX, encrypted(SAVE_KEY_HEX, "noise, not an archive"));
	EXPECT_EQ(std::string(DAMAGED_ARCHIVE_CAUSE) + ": Error opening 7zip file. Error 17", noise);
}

} // namespace
