// Level editing in the editor folder, packaged files run into objects, data-file checks and the game logic.
#include "LevelTestSupport.h"

#include "io/FileBundle.h"
#include "lua/LuaException.h"
#include "pf/AnalyticsClient.h"
#include "support/Messages.h"

namespace
{

using namespace leveltest;

/** A level as the editor holds it in "objects", with every kind of entry the saved file keeps or drops. */
const char* const EDITED_LEVEL = R"(
objects.theme = 'snow'
objects.levelWeather = { rain = true }
objects.castleCameraData = { zoom = 2 }
objects.physicsToWorld = '20'
objects.doNotWaitForMovingObjects = true
objects.worldGravity = 15
objects.joints = { h = { type = 3, end1 = 'a', end2 = 'b' } }
objects.counts = 'not a table'
objects.world = {
	a = { x = 1.5, y = 2, angle = 0.25, name = 'a', definition = 'woodBox', strength = 40, owner = 1,
		startNumber = 2, extra = 'dropped' },
	b = { y = '3', definition = 7, strength = 'strong' },
	skipped = 5,
}
)";

class EditorFilesTest : public LevelFixture
{
protected:
	std::string editorFile(const std::string& name) { return readDocument("editor/" + name); }

	/** The message of the error that running the Lua text raises. */
	std::string scriptError(const std::string& text)
	{
		return testsupport::thrownMessage<lang::Exception>([&] { run(text); });
	}
};

TEST_F(EditorFilesTest, ASavedLevelLoadsBackInTheEditorWithTheSameObjects)
{
	run(EDITED_LEVEL);
	run("saveLevel('castle')");
	EXPECT_EQ("<missing>", testsupport::readFile(bundle.file("castle.lua")));
	ASSERT_NE("<missing>", editorFile("castle.lua"));

	run("loadLevelEditor('castle') loadLevel() local l = loadedObjects "
		"a, b = l.world.a, l.world.b "
		"checks = { l.theme == 'snow', l.weather.rain == true, l.levelWeather == nil, l.castleCameraData.zoom == 2, "
		"  l.physicsToWorld == 20, l.doNotWaitForMovingObjects == true, l.worldGravity == 15, "
		"  l.joints.h.end2 == 'b', l.counts == nil, l.gliderCameraData == nil, l.world.skipped == nil, "
		"  a.x == 1.5, a.y == 2, a.angle == 0.25, a.name == 'a', a.definition == 'woodBox', a.strength == 40, "
		"  a.owner == 1, a.startNumber == 2, a.extra == nil, "
		"  b.x == 0, b.y == 3, b.angle == 0, b.name == '', b.definition == '7', b.strength == nil, b.owner == nil }");
	const lua::LuaTable checks = host()->getTable("checks");
	ASSERT_EQ(27, checks.size());
	for (int i = 1; i <= checks.size(); ++i)
		EXPECT_TRUE(checks.getBoolean(i)) << "check " << i;
}

TEST_F(EditorFilesTest, ALevelWithoutAWorldStillSavesAnEmptyOne)
{
	run("objects.world = nil saveLevel('empty') loadLevelEditor('empty') loadLevel()");
	EXPECT_EQ("true", text("_G.next(loadedObjects.world) == nil"));
}

TEST_F(EditorFilesTest, AnObjectUnderANumberFailsTheSaveAndKeepsTheOldFile)
{
	run("objects.world = { a = { x = 1 } } saveLevel('castle')");
	const std::string before = editorFile("castle.lua");
	run("objects.world = { [1] = { x = 1 } }");
	EXPECT_NE(std::string::npos, scriptError("saveLevel('castle')").find("STRING"));
	EXPECT_EQ(before, editorFile("castle.lua"));
}

TEST_F(EditorFilesTest, NamesThatLeaveTheEditorFolderAreRefused)
{
	writeDocument("outside.lua", "theme = 'outside'\n");
	run("objects.world = {}");
	for (const char* name : {"../outside", "a/../../outside", "../docs/outside"})
	{
		SCOPED_TRACE(name);
		EXPECT_NE(std::string::npos, scriptError(std::string("saveLevel('") + name + "')").find("outside the editor"));
		EXPECT_NE(std::string::npos,
			scriptError(std::string("saveLuaFile('") + name + ".lua', 'objects', false)").find("outside the editor"));
		// Nothing is read from outside either: the kept text stays.
		run("saveLevel('inside') loadLevelEditor('inside')");
		run(std::string("loadLevelEditor('") + name + "') loadLevel()");
		EXPECT_EQ("nil", text("loadedObjects.theme"));
		EXPECT_EQ("table", text("_G.type(loadedObjects.world)"));
	}
	EXPECT_EQ("theme = 'outside'\n", readDocument("outside.lua"));
}

TEST_F(EditorFilesTest, NamesWithFoldersSaveIntoFoldersMadeBelowTheEditorFolderAndLoadBack)
{
	for (const char* name : {"levels/x", "a/b/c"})
	{
		SCOPED_TRACE(name);
		const std::string quoted = std::string("'") + name + "'";
		run("objects.world = {} objects.theme = " + quoted + " saveLevel(" + quoted + ")");
		run("loadedObjects = nil loadLevelEditor(" + quoted + ") loadLevel()");
		EXPECT_EQ(name, text("loadedObjects.theme"));
		run("stars = { count = 3 } saveLuaFile(" + quoted + " .. '-stars.lua', 'stars', false)");
		EXPECT_NE(std::string::npos, editorFile(std::string(name) + "-stars.lua").find("count = 3"));
	}
}

TEST_F(EditorFilesTest, ALoadFromAFolderThatIsNotThereMakesNoFolder)
{
	run("objects.world = {} objects.theme = 'kept' saveLevel('kept') loadLevelEditor('kept')");
	run("loadLevelEditor('missing/x') loadLevel()");
	EXPECT_EQ("kept", text("loadedObjects.theme"));
	EXPECT_NE(0, testsupport::runIn(documents.path(), "test -e editor/missing"));
}

TEST_F(EditorFilesTest, NamesThatReachOutThroughALinkAreRefusedAndMakeNothingOutside)
{
	testsupport::runIn(documents.path(), "mkdir -p editor elsewhere && ln -s ../elsewhere editor/out"
										 " && ln -s ../outside.lua editor/leaf.lua");
	writeDocument("elsewhere/x.lua", "theme = 'elsewhere'\n");
	writeDocument("outside.lua", "theme = 'outside'\n");
	run("objects.world = {} objects.theme = 'inside' saveLevel('inside')");
	for (const char* name : {"out/x", "out/new/x", "leaf", "../made/x"})
	{
		SCOPED_TRACE(name);
		const std::string quoted = std::string("'") + name + "'";
		// Nothing is read from outside either: the text kept before stays.
		run("loadLevelEditor('inside')");
		EXPECT_NE(std::string::npos, scriptError("saveLevel(" + quoted + ")").find("outside the editor folder"));
		EXPECT_NE(std::string::npos,
			scriptError("saveLuaFile(" + quoted + " .. '.lua', 'objects', false)").find("outside the editor folder"));
		run("loadLevelEditor(" + quoted + ") loadLevel()");
		EXPECT_EQ("inside", text("loadedObjects.theme"));
	}
	EXPECT_EQ("theme = 'elsewhere'\n", readDocument("elsewhere/x.lua"));
	EXPECT_EQ("theme = 'outside'\n", readDocument("outside.lua"));
	EXPECT_NE(0, testsupport::runIn(documents.path(), "test -e elsewhere/new"));
	EXPECT_NE(0, testsupport::runIn(documents.path(), "test -e made"));
}

TEST_F(EditorFilesTest, TheEditorFolderIsASetting)
{
	testsupport::ScratchDir folder("edit");
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("editor-folder", folder.path().c_str());
	pf::PlatformInfo::set(info);
	run("objects.theme = 'set' saveLevel('castle') level = { stars = 3 } saveLuaFile('stars.lua', 'level', false)");
	EXPECT_NE(std::string::npos, testsupport::readFile(folder.file("castle.lua")).find("theme = \"set\""));
	EXPECT_NE(std::string::npos, testsupport::readFile(folder.file("stars.lua")).find("stars = 3"));
	EXPECT_EQ("<missing>", editorFile("castle.lua"));
}

TEST_F(EditorFilesTest, AMissingEditorFileKeepsTheTextKeptBefore)
{
	REQUIRE_TOOL("7zz");
	writeData("levels/one.lua", packagedLevel("theme = 'one'\n"));
	run("loadLevelFile('levels/one', 'one') loadLevelEditor('absent') loadLevel()");
	EXPECT_EQ("one", text("loadedObjects.theme"));
	EXPECT_EQ(1, loadStatus().status);
}

TEST_F(EditorFilesTest, EditorTextRunsSandboxed)
{
	testsupport::runIn(documents.path(), "mkdir editor");
	writeDocument("editor/loop.lua", "while true do end\n");
	run("loadedObjects = { previous = true } loadLevelEditor('loop') loadLevel()");
	EXPECT_EQ("true", text("loadedObjects.previous"));
}

TEST_F(EditorFilesTest, APackagedFileRunsIntoATableOfItsOwn)
{
	REQUIRE_TOOL("7zz");
	writeData("scripts/menu.lua",
		packagedLevel("count = 3\nfunction f() return gamelua.answer, this.count, _G.type(_G) end\n"));
	run("answer = 42 t = { keep = 1 } loadLuaFileToObject('scripts/menu.lua', t, 'menu')"
		" a, c, kind = t.menu.f()");
	EXPECT_EQ("42", text("a"));
	EXPECT_EQ("3", text("c"));
	EXPECT_EQ("table", text("kind"));
	EXPECT_EQ("nil", text("f"));
	EXPECT_EQ("1", text("t.keep"));

	// A missing or broken file leaves the target as it was.
	writeData("scripts/broken.lua", packagedLevel("x = = 1\n"));
	run("loadLuaFileToObject('scripts/absent.lua', t, 'menu') loadLuaFileToObject('scripts/broken.lua', t, 'menu')");
	EXPECT_EQ("3", text("t.menu.count"));
	EXPECT_NE(std::string::npos, scriptError("loadLuaFileToObject(5, t, 'menu')").find("STRING"));
	EXPECT_NE(std::string::npos, scriptError("loadLuaFileToObject('scripts/menu.lua', 5, 'menu')").find("TABLE"));
}

TEST_F(EditorFilesTest, DataFilesAreFoundWithoutASuffixAdded)
{
	writeData("levels/one.lua", "x");
	EXPECT_EQ("true", text("checkForLuaFile('levels/one.lua')"));
	EXPECT_EQ("false", text("checkForLuaFile('levels/one')"));
	EXPECT_EQ("false", text("checkForLuaFile('levels/two.lua')"));
	EXPECT_EQ("false", text("checkDirectory('levels')"));

	// A name the file bundle lists is there without a plain file of its own.
	writeData("blob.dat", "0123456789");
	const lang::Ptr<io::FileBundle> files = new io::FileBundle();
	files->add(host()->resourcePath("levels/packed.lua"), bundle.file("blob.dat").c_str(), 2, 4);
	struct Installed
	{
		explicit Installed(io::FileBundle* b) { io::defaultFileBundle = b; }
		~Installed() { io::defaultFileBundle = nullptr; }
	} installed(files.ptr());
	EXPECT_EQ("true", text("checkForLuaFile('levels/packed.lua')"));
}

class GameLogicTest : public LevelFixture
{
protected:
	void SetUp() override
	{
		LevelFixture::SetUp();
		REQUIRE_TOOL("7zz");
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting("analytics.enabled", "true");
		pf::PlatformInfo::set(info);
	}

	void loadLogic(const std::string& text)
	{
		writeData("scripts/gamelogic.lua", packagedLevel(text));
		host()->loadGameLogic(bundle.file("scripts/gamelogic.lua").c_str());
	}

	std::string analyticsLog() { return readDocument(pf::AnalyticsClient::FILE_NAME); }
};

const char* const PAUSE_COUNTERS =
	"paused, resumed = 0, 0 function gamePaused() paused = paused + 1 end function gameResumed() resumed = resumed + 1 end\n";

TEST_F(GameLogicTest, LoadedLogicDefinesScriptGlobalsAndHearsPauseAndResume)
{
	loadLogic(std::string(PAUSE_COUNTERS) + "function updateValues() ready = true end\n");
	EXPECT_EQ("true", text("ready"));
	host()->notifyActivation(false);
	host()->notifyActivation(true);
	EXPECT_EQ("1 1", text("paused .. ' ' .. resumed"));
	EXPECT_EQ(std::string::npos, analyticsLog().find("gamelogic"));
}

TEST_F(GameLogicTest, FailingLogicIsReportedAndHearsNothing)
{
	const struct
	{
		const char* name;
		std::string text;
		const char* reason;
	} cases[] = {
		{"updateValues fails", std::string(PAUSE_COUNTERS) + "function updateValues() _G.error('no values') end\n",
			"no values"},
		{"no updateValues", PAUSE_COUNTERS, "gamelogic.lua defines no function updateValues"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		game = nullptr;
		writeDocument(pf::AnalyticsClient::FILE_NAME, "");
		loadLogic(c.text);
		// What the text defined stays, but the host does not count it as loaded.
		EXPECT_EQ("function", text("_G.type(gamePaused)"));
		host()->notifyActivation(false);
		EXPECT_EQ("0", text("paused"));
		const std::string log = analyticsLog();
		EXPECT_NE(std::string::npos, log.find("\"Loading gamelogic failed\"")) << log;
		EXPECT_NE(std::string::npos, log.find(c.reason)) << log;
	}
}

} // namespace
