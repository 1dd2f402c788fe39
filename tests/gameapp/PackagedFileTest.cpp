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
	// A wrong key's noise mostly fails the padding check, and now and then (the archive differs each run)
	// passes it and is no archive: the line is the same either way, as it is for a damaged archive.
	const char* const unreadable = "EXCEPTION: Cannot read scripts/blocks.lua: wrong content key or damaged file\n";
	const struct
	{
		const char* name;
		std::string bytes;
		const char* reason; // text in the "Load failed" reason; null when nothing is reported
		const char* printed; // the line printed for a file that cannot be read; "" for none
	} cases[] = {
		{"wrong key", encrypted(SAVE_KEY_HEX, archive), nullptr, unreadable},
		{"damaged archive", encrypted(CONTENT_KEY_HEX, archive.substr(0, archive.size() / 2)), nullptr, unreadable},
		{"no archive", encrypted(CONTENT_KEY_HEX, "a = 1\n"), nullptr, unreadable},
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

		EXPECT_EQ(c.printed, printed);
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

TEST_F(PackagedFileTest, UnpackingNeedsTheKeyAndAnIntactArchiveAndAnyFailureSaysSo)
{
	REQUIRE_TOOL("7zz");
	const std::string archive = ziptest::make7z({{"file.lua", "x = 1\n"}});
	const std::string packaged = encrypted(CONTENT_KEY_HEX, archive);
	EXPECT_EQ("x = 1\n", stringOf(unpackPackagedFile(keyOf(CONTENT_KEY_HEX), bytesOf(packaged))));

	const auto unpackMessage = [](const char* keyHex, const std::string& bytes) {
		return testsupport::thrownMessage<lang::Exception>([&] { unpackPackagedFile(keyOf(keyHex), bytesOf(bytes)); });
	};
	// Noise that decrypts is what a wrong key gives when its padding happens to pass, and what a damaged
	// archive gives under the right key: neither can be told from the other, so both say the same.
	const struct
	{
		const char* name;
		const char* keyHex;
		std::string bytes;
	} cases[] = {
		{"wrong key", SAVE_KEY_HEX, packaged},
		{"cut short", CONTENT_KEY_HEX, packaged.substr(0, packaged.size() - 1)},
		{"noise that decrypts", SAVE_KEY_HEX, encrypted(SAVE_KEY_HEX, "noise, not an archive")},
		{"half an archive", CONTENT_KEY_HEX, encrypted(CONTENT_KEY_HEX, archive.substr(0, archive.size() / 2))},
	};
	for (const auto& c : cases)
		EXPECT_EQ(WRONG_KEY_CAUSE, unpackMessage(c.keyHex, c.bytes)) << c.name;
}

} // namespace
