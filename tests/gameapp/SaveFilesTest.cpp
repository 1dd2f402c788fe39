// Player save files: encrypted round trips, broken and hostile files, and saves cut short by a killed process.
#include "HostTestSupport.h"

#include "gameapp/LuaSandbox.h"

#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lua/LuaException.h"
#include "support/Messages.h"

#include "lauxlib.h"
#include "lua.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace hosttest;

class SaveFilesTest : public HostFixture
{
protected:
	/** Loads name as the host does and returns the table as saved Lua text (empty table: ""). */
	std::string loadedText(const std::string& name)
	{
		lua::LuaTable table = host()->loadSavedLuaFile(name.c_str());
		host()->setTable("loaded", table);
		io::ByteArrayOutputStream out;
		host()->getTable("loaded").write(&out, 0, false);
		return std::string(out.data() ? out.data() : "", static_cast<size_t>(out.size()));
	}

	/** The bytes of a precompiled chunk of text. */
	std::string bytecodeOf(const std::string& text) { return hosttest::bytecodeOf(lua->getLua(), text); }
};

TEST_F(SaveFilesTest, ASavedTableLoadsBackEqualWithEveryDigitOfItsNumbers)
{
	run("scores = {level1 = 1234567, ratio = 0.1, on = true, off = false, name = 'say \"hi\"\\nbye',"
		" list = {1, 2.5, {x = -3}}}");
	host()->saveLuaFile("highscores.lua", "scores", true);

	const std::string file = readDocument("highscores.lua");
	EXPECT_EQ(std::string::npos, file.find("level1")) << "the save is not plain text";
	const std::string text = savedPlain("highscores.lua");
	EXPECT_NE(std::string::npos, text.find("level1 = 1234567\n")) << text;

	const lua::LuaTable loaded = host()->loadSavedLuaFile("highscores.lua");
	EXPECT_EQ(1234567.f, loaded.getNumber("level1"));
	EXPECT_EQ(0.1f, loaded.getNumber("ratio"));
	EXPECT_TRUE(loaded.getBoolean("on"));
	EXPECT_TRUE(loaded.isBoolean("off"));
	EXPECT_EQ(std::string("say \"hi\"\nbye"), loaded.getString("name").c_str());
	EXPECT_EQ(2.5f, loaded.getTable("list").getNumber(2));
	EXPECT_EQ(-3.f, loaded.getTable("list").getTable(3).getNumber("x"));
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(SaveFilesTest, OnlyATableIsSavedAndAFailedSaveKeepsTheOldFile)
{
	writeDocument("settings.lua", "old bytes");
	run("count = 3; loop = {}; loop.inner = {back = loop}");
	host()->saveLuaFile("settings.lua", "missing", true);
	host()->saveLuaFile("settings.lua", "count", true);
	const std::string message =
		testsupport::thrownMessage<lua::LuaException>([&] { host()->saveLuaFile("settings.lua", "loop", true); });
	EXPECT_EQ("Lua table to write contains itself", message);
	EXPECT_THROW(run("saveLuaFile('settings.lua', 'count')"), lua::LuaException);
	EXPECT_EQ("old bytes", readDocument("settings.lua"));
}

TEST_F(SaveFilesTest, APlainSaveGoesToTheEditorFolderUnencrypted)
{
	run("level = {name = 'one', stars = 3}");
	host()->saveLuaFile("level.lua", "level", false);
	EXPECT_EQ("<missing>", readDocument("level.lua"));
	EXPECT_EQ("<missing>", testsupport::readFile(bundle.file("level.lua")));
	const std::string text = readDocument("editor/level.lua");
	EXPECT_NE(std::string::npos, text.find("stars = 3\n")) << text;
	EXPECT_THROW(host()->saveLuaFile("absent-folder/level.lua", "level", false), io::IOException);
}

TEST_F(SaveFilesTest, UnreadableFilesLoadAsEmptyTablesSilently)
{
	const struct
	{
		const char* name;
		std::string bytes;
	} cases[] = {
		{"plain text", "a = 1\n"},
		{"another key", encrypted(CONTENT_KEY_HEX, "a = 1\n")},
		{"empty file", ""},
		{"larger than a sandboxed run may hold",
			encrypted(SAVE_KEY_HEX, "a = 1\n-- " + std::string(size_t(SANDBOX_MEMORY), 'x'))},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		writeDocument("levelStarLimits.lua", c.bytes);
		EXPECT_EQ("", loadedText("levelStarLimits.lua"));
		EXPECT_EQ("<missing>", readDocument("levelStarLimits.lua.corrupted"));
	}
	EXPECT_EQ("", loadedText("absent.lua"));
	EXPECT_TRUE(recorded.events().empty());
}

TEST_F(SaveFilesTest, BrokenOrHostileTextIsReportedAndKeptAside)
{
	const struct
	{
		const char* name;
		std::string plain;
		std::string kept;   // what the text assigned before it failed, as saved text
		const char* reason; // text in the "Load failed" reason
	} cases[] = {
		{"syntax error", "a = = 1\n", "", "Error while compiling Lua"},
		{"error after assignments", "a = 1\nb = {2}\nc = b.missing.field\nd = 3\n", "a = 1\nb = {\n    2\n}\n",
			"attempt to index field 'missing'"},
		{"precompiled chunk", bytecodeOf("a = 1"), "", "Precompiled Lua chunk refused"},
		{"endless loop", "a = 1\nwhile true do end\n", "a = 1\n", "instruction budget"},
		{"huge allocation", "local s = 'xxxxxxxxxxxxxxxx'\nfor i = 1, 40 do s = s .. s end\n", "",
			"bytes of memory"},
		{"reaching the globals", "a = print ~= nil or os ~= nil or _G ~= nil\nb = ('x'):rep(3)\n", "a = false\n",
			"attempt to index a string value"},
	};
	host();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		recorded.events().clear();
		testsupport::removeTree(documents.file("settings.lua.corrupted"));
		const std::string bytes = encrypted(SAVE_KEY_HEX, c.plain);
		writeDocument("settings.lua", bytes);

		EXPECT_EQ(c.kept, loadedText("settings.lua"));
		if (!c.reason)
		{
			EXPECT_TRUE(recorded.events().empty());
			continue;
		}
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ("Load failed", recorded.events()[0].name);
		EXPECT_EQ("settings.lua", recorded.events()[0].fileName);
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find(c.reason)) << recorded.events()[0].reason;
		EXPECT_EQ(bytes, readDocument("settings.lua.corrupted"));
	}
	// The limits are gone once a run ends: the scripts run on as before.
	EXPECT_EQ(nullptr, lua_gethook(lua->getLua()));
	run("big = _G.string.rep('y', 32 * 1024 * 1024)");
	EXPECT_TRUE(host()->isString("big"));
}

TEST_F(SaveFilesTest, AProcessKilledWhileSavingLeavesAWholeSave)
{
	run("settings = {old = 1}");
	host()->saveLuaFile("settings.lua", "settings", true);
	run("settings = {}; for i = 1, 20000 do settings['key' .. i] = i end");

	for (int pause : {0, 200, 1000, 3000, 10000, 30000})
	{
		SCOPED_TRACE(pause);
		const pid_t child = fork();
		ASSERT_NE(-1, child);
		if (child == 0)
		{
			for (;;)
				host()->saveLuaFile("settings.lua", "settings", true);
		}
		usleep(static_cast<useconds_t>(pause));
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);

		const lua::LuaTable loaded = host()->loadSavedLuaFile("settings.lua");
		const bool old = loaded.getNumber("old") == 1.f && loaded.size() == 1;
		const bool complete = loaded.size() == 20000 && loaded.getNumber("key20000") == 20000.f;
		EXPECT_TRUE(old || complete) << loaded.size() << " entries";
	}
	EXPECT_TRUE(recorded.events().empty());
}

} // namespace
