// Hostile Lua text through every way text enters from outside: refused with its reason, the game unharmed.
#include "ContentServerFixture.h"
#include "LevelTestSupport.h"

#include "gameapp/LevelDownload.h"
#include "gameapp/LuaSandbox.h"
#include "support/SteppingDeadlineClock.h"

#include <chrono>
#include <functional>
#include <string>

namespace
{

using namespace leveltest;

/** A level of count wooden cubes, all at one point: a few hundred bytes that build a heavy pile. */
std::string cubePile(int count)
{
	return "theme = 'meadow'\nworld = {}\nfor i = 1, " + std::to_string(count) +
		" do world['c' .. i] = { name = 'c' .. i, definition = 'wood_cube', x = 15, y = -1, angle = 0 } end\n";
}

/** The sandbox's deadline in the tests. */
const std::chrono::milliseconds DEADLINE_MILLIS(1000);
/**
 * The move of the tests' clock at each look, where a test holds it: the deadline passes after ten thousand
 * looks, past what the texts that end by another limit take, and quick to reach for those that do not.
 */
const std::chrono::microseconds CLOCK_STEP(100);

/**
 * Joins 2 KB strings without end: each join is one instruction of C work, so the clock's looks at each
 * allocation stop it long before the instruction budget.
 */
const char* const CONCATENATION_LOOP =
	"local s = 'xxxxxxxx' for i = 1, 7 do s = s .. s end\nwhile true do local t = s .. s end\n";

class OutsideTextTest : public LevelFixture
{
protected:
	hosttest::ContentServer server;

	void SetUp() override
	{
		LevelFixture::SetUp();
		REQUIRE_TOOL("7zz");
		setSetting(SANDBOX_DEADLINE_SETTING, std::to_string(DEADLINE_MILLIS.count() / 1000.0).c_str());
		testsupport::runIn(documents.path(), "mkdir editor");
		run("function update() frames = (frames or 0) + 1 end function removeBlocks() end");
	}

	void setSetting(const char* key, const char* value)
	{
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting(key, value);
		pf::PlatformInfo::set(info);
	}

	/**
	 * What a hostile text could change in the game's interpreter: its globals, the functions of the
	 * host's table (the tests' own calls add data there), the string methods.
	 */
	std::string interpreterPrint()
	{
		run("local function count(t, kind) local n = 0 "
			"  for _, v in _G.pairs(t) do if not kind or _G.type(v) == kind then n = n + 1 end end return n end "
			"__print = count(_G) .. ' ' .. count(this, 'function') .. ' ' .. "
			"  _G.tostring(_G.getmetatable('').__index == _G.string) .. ' ' .. _G.type(_G.string.rep)");
		return host()->getString("__print").c_str();
	}

	/** Runs frames on the host; true when the scripts' "update" ran in each. */
	bool framesRun()
	{
		const float before = host()->getNumber("frames");
		for (int i = 0; i < 3; ++i)
			host()->update(1.f / 60.f);
		return host()->getNumber("frames") == before + 3.f;
	}

	/** Downloads a packaged level as the level of key; the load status at the end. */
	LoadStatus downloadPackaged(const std::string& packaged, const std::string& key)
	{
		run("levelURLbase = '" + server.url("/index?") + "'");
		server.route("/index", okReply("url," + server.url("/level") + ",error,0"));
		server.route("/level", okReply(packaged));
		run("loadLevelFile('levels/absent', '" + key + "')");
		waitForStatus();
		return loadStatus();
	}

	LoadStatus download(const std::string& text, const std::string& key)
	{
		return downloadPackaged(packagedLevel(text), key);
	}

	/** Loads the saved copy of key, with no server to fall back on; the final status. */
	int loadSavedCopy(const std::string& key)
	{
		run("levelURLbase = '" + deadServerUrl("/index?") + "'");
		run("loadLevelFile('levels/absent', '" + key + "')");
		return waitForStatus();
	}

	/** Loads the editor file name.lua over a previous level; true when the previous level stayed. */
	bool editorLevelRefused(const std::string& name)
	{
		run("loadedObjects = { previous = true } loadLevelEditor('" + name + "') loadLevel()");
		return text("loadedObjects.previous") == "true";
	}
};

TEST_F(OutsideTextTest, HostileTextIsRefusedOnEveryWayInAndTheGameGoesOn)
{
	const struct
	{
		const char* name;
		std::string text;
		const char* reason;
	} cases[] = {
		{"empty string repeated", "x = (''):rep(2147483520)\n", "attempt to index a string value"},
		{"backtracking find", "x = ('a'):rep(30):find(('a?'):rep(30) .. ('a'):rep(30))\n",
			"attempt to index a string value"},
		{"lazy pattern", "x = ((' '):rep(1048576) .. 'a'):find((' .-'):rep(6) .. 'b')\n",
			"attempt to index a string value"},
		{"concatenation loop", CONCATENATION_LOOP, "ran past its"},
		{"endless loop", "world = {}\nwhile true do end\n", "ran past its"},
		{"memory bomb", hosttest::memoryBombText(), "bytes of memory"},
		{"deep recursion", "local function f(n) return 1 + f(n + 1) end\nworld = f(1)\n", "stack overflow"},
		{"bytecode", bytecodeOf(lua->getLua(), "world = {}"), "Precompiled Lua chunk refused"},
		{"metatable", "world = setmetatable({}, { __index = function() end })\n", "setmetatable"},
		{"cycle", "world = { a = {} }\nworld.a.back = world\n", "contains itself"},
	};
	// Each way in runs the text once, so it costs at most the deadline: the texts that run until it show that
	// every way keeps to it, and that it is the setting's.
	const auto withinDeadline = [](const char* way, const std::function<void()>& enter) {
		testsupport::SteppingDeadlineClock clock(CLOCK_STEP);
		enter();
		EXPECT_LE(clock.elapsedMillis(), clock.latestStopMillis(DEADLINE_MILLIS)) << way;
	};
	const std::string before = interpreterPrint();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string packaged = packagedLevel(c.text);
		// A download: a download error with the reason; nothing kept for "loadLevel", no copy saved.
		LoadStatus status{};
		withinDeadline("download", [&] { status = downloadPackaged(packaged, "fresh"); });
		EXPECT_EQ(-1, status.status);
		EXPECT_EQ(LEVEL_TEXT_REFUSED, status.error);
		EXPECT_NE(std::string::npos, status.errorMsg.find(c.reason)) << status.errorMsg;
		EXPECT_EQ("<missing>", readDocument("fresh.lua"));
		EXPECT_EQ(0, host()->getLoadState()->levelData.available());
		EXPECT_EQ(nullptr, host()->getLoadState()->levelRun);

		// A saved copy fails its trial run.
		writeDocument("copy.lua", packaged);
		withinDeadline("saved copy", [&] { EXPECT_EQ(-1, loadSavedCopy("copy")); });

		// An editor file: "loadLevel" keeps the previous level.
		writeDocument("editor/edited.lua", c.text);
		withinDeadline("editor file", [&] { EXPECT_TRUE(editorLevelRefused("edited")); });

		// A save file: reported with the reason.
		recorded.events().clear();
		writeSave("settings.lua", c.text);
		withinDeadline("save file", [&] { host()->loadSavedLuaFile("settings.lua"); });
		ASSERT_EQ(1u, recorded.events().size());
		EXPECT_EQ("Load failed", recorded.events()[0].name);
		EXPECT_NE(std::string::npos, recorded.events()[0].reason.find(c.reason)) << recorded.events()[0].reason;

		EXPECT_EQ(before, interpreterPrint());
		EXPECT_TRUE(framesRun());
	}
}

TEST_F(OutsideTextTest, FunctionsInOutsideDataAreDroppedOnEveryWayIn)
{
	const std::string level = "theme = 'snow'\nworld = { a = { x = 1, hit = function() end } }\n"
							  "function boom() end\n";
	const std::string before = interpreterPrint();
	ASSERT_EQ(3, download(level, "fresh").status);
	run("loadLevel()");
	EXPECT_EQ("1 nil nil", text("loadedObjects.world.a.x .. ' ' .. _G.tostring(loadedObjects.world.a.hit) .. ' ' .. "
								"_G.tostring(loadedObjects.boom)"));

	writeDocument("editor/edited.lua", level);
	run("loadLevelEditor('edited') loadLevel()");
	EXPECT_EQ("snow nil", text("loadedObjects.theme .. ' ' .. _G.tostring(loadedObjects.boom)"));

	writeSave("settings.lua", level);
	const lua::LuaTable loaded = host()->loadSavedLuaFile("settings.lua");
	EXPECT_EQ(2, loaded.size());
	EXPECT_TRUE(recorded.events().empty());
	EXPECT_EQ(before, interpreterPrint());
}

TEST_F(OutsideTextTest, AHostileSavedCopyCostsOneDeadlineNotTwo)
{
	writeDocument("slow.lua", packagedLevel(std::string("theme = 'hostile'\n") + CONCATENATION_LOOP));
	// No download can start (no settings table): the copy is the last source, and "loadLevel" follows.
	run("settings = 5 loadedObjects = { previous = true }");
	testsupport::SteppingDeadlineClock clock(CLOCK_STEP);
	run("loadLevelFile('levels/absent', 'slow') loadLevel()");
	EXPECT_EQ(-1, loadStatus().status);
	EXPECT_EQ("true nil", text("loadedObjects.previous") + " " + text("loadedObjects.theme"));
	// The copy ran until its deadline once; a second run would take a second deadline.
	EXPECT_GT(clock.elapsedMillis(), DEADLINE_MILLIS.count());
	EXPECT_LE(clock.elapsedMillis(), clock.latestStopMillis(DEADLINE_MILLIS));
}

TEST_F(OutsideTextTest, ALevelFromOutsideIsNotRunAgainByLoadLevelHoweverLateItComes)
{
	// Some seven hundred values: the copy's walks look at the clock too.
	const int objects = 100;
	const std::string level = cubePile(objects);
	writeDocument("copy.lua", packagedLevel(level));
	const struct
	{
		const char* name;
		std::function<int()> load;
		int status;
	} ways[] = {
		{"download", [&] { return download(level, "fresh").status; }, 3},
		{"saved copy", [&] { return loadSavedCopy("copy"); }, 2},
	};
	for (const auto& way : ways)
	{
		SCOPED_TRACE(way.name);
		setSetting(SANDBOX_DEADLINE_SETTING, "1");
		// The clock stands still for the run.
		testsupport::SteppingDeadlineClock clock(std::chrono::milliseconds(0));
		ASSERT_EQ(way.status, way.load());
		// The level starts long after its run, past the run's deadline: its copy keeps a deadline of its own,
		// which a hundred looks pass. A second run could not keep its deadline, passed at its second look:
		// "loadLevel" takes the data of the run that was.
		clock.advance(10 * DEADLINE_MILLIS);
		clock.setStep(DEADLINE_MILLIS / 100);
		setSetting(SANDBOX_DEADLINE_SETTING, "0.001");
		run("loadedObjects = {} loadLevel()");
		EXPECT_EQ("meadow", text("loadedObjects.theme"));
		const std::string last = "loadedObjects.world.c" + std::to_string(objects);
		EXPECT_EQ("wood_cube", text("loadedObjects.world and " + last + ".definition"));
	}
}

TEST_F(OutsideTextTest, ALevelWithMoreObjectsThanTheBoundIsRefusedByItsCount)
{
	// The pile that drops the game to a few frames a second, under the default bound.
	const LoadStatus pile = download(cubePile(1000), "pile");
	EXPECT_EQ(-1, pile.status);
	EXPECT_NE(std::string::npos, pile.errorMsg.find("has 1000 objects")) << pile.errorMsg;
	EXPECT_NE(std::string::npos, pile.errorMsg.find(LEVEL_MAX_OBJECTS_SETTING)) << pile.errorMsg;
	writeDocument("editor/pile.lua", cubePile(1000));
	EXPECT_TRUE(editorLevelRefused("pile"));
	EXPECT_TRUE(framesRun());

	// The bound is a setting, and a level at it loads.
	setSetting(LEVEL_MAX_OBJECTS_SETTING, "3");
	writeDocument("editor/three.lua", cubePile(3));
	EXPECT_FALSE(editorLevelRefused("three"));
	writeDocument("editor/four.lua", cubePile(4));
	EXPECT_TRUE(editorLevelRefused("four"));

	// A saved copy the bound now refuses is tried online; the refused download leaves the copy as it was.
	const std::string copy = packagedLevel(cubePile(4));
	writeDocument("k.lua", copy);
	const LoadStatus status = download(cubePile(4), "k");
	EXPECT_EQ(-1, status.status);
	EXPECT_NE(std::string::npos, status.errorMsg.find("has 4 objects, more than the 3")) << status.errorMsg;
	EXPECT_EQ(copy, readDocument("k.lua"));
}

} // namespace
