// Level editing in the editor folder, packaged files run into objects, data-file checks and the game logic.
#include "LevelTestSupport.h"

#include "gameapp/EditorFolder.h"
#include "gameapp/LuaSandbox.h"
#include "gameapp/PackagedFile.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "lua/LuaException.h"
#include "pf/AnalyticsClient.h"
#include "support/Messages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

TEST_F(EditorFilesTest, ALevelWithMoreObjectsThanLoadingTakesIsNotSavedAndKeepsTheOldFile)
{
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting(LEVEL_MAX_OBJECTS_SETTING, "3");
	pf::PlatformInfo::set(info);
	const std::string countLoaded = "(function() local n = 0 for _ in _G.pairs(loadedObjects.world) do n = n + 1 end "
									"return n end)()";
	// As many objects as a level from outside may have: saved, and loaded back whole.
	run("objects.world = {} for i = 1, 3 do objects.world['o' .. i] = { x = i } end saveLevel('castle')");
	run("loadLevelEditor('castle') loadLevel()");
	EXPECT_EQ("3", text(countLoaded));
	const std::string before = editorFile("castle.lua");

	// One more would load as nothing: the save is refused, naming the file and the limit.
	run("objects.world.o4 = { x = 4 }");
	const std::string message = scriptError("saveLevel('castle')");
	EXPECT_NE(std::string::npos, message.find("castle.lua")) << message;
	EXPECT_NE(std::string::npos, message.find(std::string("3 of ") + LEVEL_MAX_OBJECTS_SETTING)) << message;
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

/** How an editor save run in a child process ended, and the message of what it threw ("<saved>" when nothing). */
struct ChildSave
{
	int status;
	std::string message;
};

/** Seconds a child's save may take: one that waits on something is killed by SIGALRM, never left hanging. */
const unsigned CHILD_SAVE_SECONDS = 10;
/** The most bytes a child under fileSizeLimit may put in a file; the saves write far more. */
const rlim_t CHILD_FILE_LIMIT = 1000;
const int BIG_SAVE_BYTES = 100000;
const char PREVIOUS_LEVEL[] = "theme = 'previous'\n";

/**
 * Runs writeEditorFile(name, bytes) in a child process after prepare (limits, signals, privileges)
 * and waits for it, so a save that fails, waits or dies leaves this process as it was.
 */
ChildSave saveInChild(const std::string& name, const std::string& bytes, void (*prepare)())
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return {-1, "<no pipe>"};
	const pid_t child = fork();
	if (child == 0)
	{
		close(pipeEnds[0]);
		alarm(CHILD_SAVE_SECONDS);
		prepare();
		std::string message = "<saved>";
		try
		{
			writeEditorFile(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
		}
		catch (const lang::Throwable& e)
		{
			message = testsupport::messageOf(e);
		}
		const ssize_t wrote = write(pipeEnds[1], message.data(), message.size());
		_exit(wrote == static_cast<ssize_t>(message.size()) ? 0 : 1);
	}
	close(pipeEnds[1]);
	ChildSave result = {-1, ""};
	char buffer[512];
	ssize_t got;
	while (child > 0 && (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
		result.message.append(buffer, static_cast<size_t>(got));
	close(pipeEnds[0]);
	if (child > 0)
		waitpid(child, &result.status, 0);
	return result;
}

/** Files may hold CHILD_FILE_LIMIT bytes; beyond that a write fails with EFBIG, as on a full disk. */
void fileSizeLimit()
{
	const rlimit limit = {CHILD_FILE_LIMIT, CHILD_FILE_LIMIT};
	signal(SIGXFSZ, SIG_IGN);
	setrlimit(RLIMIT_FSIZE, &limit);
}

/** As fileSizeLimit, but the write beyond the limit kills the process (SIGXFSZ), without a core file. */
void killedAtFileSizeLimit()
{
	fileSizeLimit();
	signal(SIGXFSZ, SIG_DFL);
	prctl(PR_SET_DUMPABLE, 0);
}

/** Gives up the power to write where the mode bits forbid it, which root holds: a read-only folder stays read-only. */
void folderModesBind()
{
	__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[2] = {};
	if (syscall(SYS_capget, &header, data) != 0)
		return;
	data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
	syscall(SYS_capset, &header, data);
}

class EditorWritesTest : public EditorFilesTest
{
protected:
	void SetUp() override
	{
		EditorFilesTest::SetUp();
		mkdir(documents.file("editor").c_str(), 0700);
		writeDocument("editor/castle.lua", PREVIOUS_LEVEL);
	}

	std::string castlePath() { return documents.file("editor/castle.lua"); }

	std::vector<std::string> editorFolderEntries() { return testsupport::listFolder(documents.file("editor")); }
};

TEST_F(EditorWritesTest, AFullDiskKeepsThePreviousFileWholeAndSaysWhy)
{
	const ChildSave save = saveInChild("castle.lua", std::string(BIG_SAVE_BYTES, 'n'), fileSizeLimit);
	ASSERT_TRUE(WIFEXITED(save.status)) << save.status;
	EXPECT_EQ(save.message, "Failed to write " + std::to_string(BIG_SAVE_BYTES) + " bytes to " + castlePath() +
								", with errno " + std::to_string(EFBIG) + " (File too large)");
	EXPECT_EQ(editorFile("castle.lua"), PREVIOUS_LEVEL);
	EXPECT_EQ(editorFolderEntries(), std::vector<std::string>{"castle.lua"});
}

TEST_F(EditorWritesTest, AWriterKilledMidSaveKeepsThePreviousFileWholeAndTheNextSaveClearsItsTemporary)
{
	const ChildSave save = saveInChild("castle.lua", std::string(BIG_SAVE_BYTES, 'n'), killedAtFileSizeLimit);
	ASSERT_TRUE(WIFSIGNALED(save.status)) << save.status << " " << save.message;
	EXPECT_EQ(WTERMSIG(save.status), SIGXFSZ);
	EXPECT_EQ(editorFile("castle.lua"), PREVIOUS_LEVEL);
	// The dead writer's temporary file, beside the level, goes with the next save of the level.
	EXPECT_EQ(editorFolderEntries().size(), 2u);
	writeEditorFile("castle.lua", "next", 4);
	EXPECT_EQ(editorFile("castle.lua"), "next");
	EXPECT_EQ(editorFolderEntries(), std::vector<std::string>{"castle.lua"});
}

TEST_F(EditorWritesTest, AReadOnlyEditorFolderRefusesTheSaveAndKeepsThePreviousFile)
{
	// The level itself stays writable: only a save that writes in place would get through.
	ASSERT_EQ(0, chmod(documents.file("editor").c_str(), 0500));
	const ChildSave save = saveInChild("castle.lua", "theme = 'next'\n", folderModesBind);
	chmod(documents.file("editor").c_str(), 0700);
	ASSERT_TRUE(WIFEXITED(save.status)) << save.status;
	EXPECT_EQ(save.message, "Failed to open " + castlePath() + " for writing, with errno " + std::to_string(EACCES) +
								" (Permission denied)");
	EXPECT_EQ(editorFile("castle.lua"), PREVIOUS_LEVEL);
	EXPECT_EQ(editorFolderEntries(), std::vector<std::string>{"castle.lua"});
}

TEST_F(EditorWritesTest, AFifoAtTheFileNameIsReplacedWithoutWaitingForAReader)
{
	// Saving puts the level under its name; a FIFO there holds no bytes to keep, and opening it would wait.
	ASSERT_EQ(0, unlink(castlePath().c_str()));
	ASSERT_EQ(0, mkfifo(castlePath().c_str(), 0600));
	const ChildSave save = saveInChild("castle.lua", "theme = 'next'\n", [] {});
	ASSERT_TRUE(WIFEXITED(save.status)) << "the save waited on the FIFO: " << save.status;
	EXPECT_EQ(save.message, "<saved>");
	struct stat info;
	ASSERT_EQ(0, lstat(castlePath().c_str(), &info));
	EXPECT_TRUE(S_ISREG(info.st_mode));
	EXPECT_EQ(editorFile("castle.lua"), "theme = 'next'\n");
}

/** Saves and loads made while a step is swapped: enough that the walk meets the folder and the link many times. */
const int SWAPPED_STEP_ROUNDS = 200;

TEST_F(EditorWritesTest, AStepSwappedForALinkDuringSavesAndLoadsIsNeverFollowed)
{
	testsupport::runIn(documents.path(), "mkdir editor/a outside && ln -s ../outside editor/a-link");
	writeDocument("editor/a/x.lua", "inside");
	writeDocument("outside/x.lua", "outside");
	const int editor = open(documents.file("editor").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(editor, 0);
	std::atomic<bool> stop(false);
	std::thread swapper([&] {
		while (!stop)
			renameat2(editor, "a", editor, "a-link", RENAME_EXCHANGE);
	});
	std::set<std::string> outcomes;
	for (int round = 0; round < SWAPPED_STEP_ROUNDS; ++round)
	{
		try
		{
			writeEditorFile("a/y.lua", "y", 1);
			outcomes.insert("saved");
		}
		catch (const lang::Exception& e)
		{
			outcomes.insert(testsupport::messageOf(e));
		}
		try
		{
			io::FileInputStream in(openEditorFile("a/x.lua"), "a/x.lua");
			const lang::Array<char> text = readAvailable(&in);
			outcomes.insert("read " + std::string(text.m_a, static_cast<size_t>(text.size())));
		}
		catch (const lang::Exception& e)
		{
			outcomes.insert(testsupport::messageOf(e));
		}
	}
	stop = true;
	swapper.join();
	close(editor);
	// Each save and load used the folder or refused the link; none reached outside.
	const std::string link = " is outside the editor folder: " + documents.file("editor/a") + " is a link";
	const std::set<std::string> allowed = {"saved", "read inside", "a/y.lua" + link, "a/x.lua" + link};
	for (const std::string& outcome : outcomes)
		EXPECT_EQ(allowed.count(outcome), 1u) << outcome;
	EXPECT_EQ(testsupport::listFolder(documents.file("outside")), std::vector<std::string>{"x.lua"});
}

/**
 * Reads made while the file itself is swapped go on until the swap has fallen between the check for a link
 * and the open this many times (an open that meets the link), or until MAX_SWAPPED_FILE_ROUNDS.
 */
const int SWAPS_BETWEEN_CHECK_AND_OPEN = 20;
const int MAX_SWAPPED_FILE_ROUNDS = 200000;

TEST_F(EditorFilesTest, AFileSwappedForALinkWhileItIsReadIsNeverFollowed)
{
	testsupport::runIn(documents.path(), "mkdir editor && ln -s ../outside.lua editor/x-link.lua");
	writeDocument("editor/x.lua", "inside");
	writeDocument("outside.lua", "outside");
	const int editor = open(documents.file("editor").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(editor, 0);
	std::atomic<bool> stop(false);
	std::thread swapper([&] {
		while (!stop)
			renameat2(editor, "x.lua", editor, "x-link.lua", RENAME_EXCHANGE);
	});
	const std::string inside = "read inside";
	const std::string seenBeforeOpen = "x.lua is outside the editor folder: " + documents.file("editor/x.lua") +
		" is a link";
	std::map<std::string, int> outcomes;
	int metAtOpen = 0;
	for (int round = 0; round < MAX_SWAPPED_FILE_ROUNDS && metAtOpen < SWAPS_BETWEEN_CHECK_AND_OPEN; ++round)
	{
		std::string outcome;
		try
		{
			io::FileInputStream in(openEditorFile("x.lua"), "x.lua");
			const lang::Array<char> text = readAvailable(&in);
			outcome = "read " + std::string(text.m_a, static_cast<size_t>(text.size()));
		}
		catch (const lang::Exception& e)
		{
			outcome = testsupport::messageOf(e);
		}
		metAtOpen += outcome != inside && outcome != seenBeforeOpen;
		++outcomes[outcome];
	}
	stop = true;
	swapper.join();
	close(editor);
	// The link was refused before the open or by it; the file outside was never read.
	const std::set<std::string> allowed = {inside, seenBeforeOpen,
		"Failed to open " + documents.file("editor/x.lua") + ", with errno " + std::to_string(ELOOP) + " (" +
			strerror(ELOOP) + ")"};
	for (const auto& outcome : outcomes)
		EXPECT_EQ(allowed.count(outcome.first), 1u) << outcome.first << ": " << outcome.second << " times";
	EXPECT_EQ(SWAPS_BETWEEN_CHECK_AND_OPEN, metAtOpen) << "the swap seldom fell between the check and the open";
}

TEST_F(EditorFilesTest, FoldersMadeForEditorFilesAreThePlayersAloneWhateverTheUmask)
{
	const mode_t umaskBefore = umask(0);
	EXPECT_NO_THROW(writeEditorFile("made/deeper/x.lua", "x", 1));
	umask(umaskBefore);
	for (const char* folder : {"editor", "editor/made", "editor/made/deeper"})
	{
		SCOPED_TRACE(folder);
		struct stat info;
		ASSERT_EQ(0, stat(documents.file(folder).c_str(), &info));
		EXPECT_EQ(info.st_mode & 07777, 0700u);
	}
	EXPECT_EQ(editorFile("made/deeper/x.lua"), "x");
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
