// The demo game over a hostile or failing documents folder: nothing stalls it, and a save that fails costs no progress.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "support/NonRegularFiles.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace
{

using demorun::GameRun;
using testsupport::NonRegularFile;

/** Every file the game reads from the documents folder. */
const char* const PLAYER_FILES[] = {"settings.lua", "highscores.lua", "levelStarLimits.lua", "device-id.txt",
	"gameservice.txt", "notifications.txt", "user-defaults.conf", "analytics.jsonl", "rating-prompt.txt"};

/** The intro movie the demo plays at its first start, below the data folder. */
const char INTRO_MOVIE[] = "data_iphone/movies/intro.mp4";

class DemoThingsInPlaceOfFilesTest : public ::testing::TestWithParam<NonRegularFile>
{
protected:
	testsupport::ScratchDir scratch{"demo-kinds"};
};

TEST_P(DemoThingsInPlaceOfFilesTest, StartUpCompletesAndFramesRun)
{
	const NonRegularFile kind = GetParam();
	const std::string documents = scratch.file("documents");
	ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
	std::vector<std::string> placed;
	for (const char* name : PLAYER_FILES)
		placed.push_back(documents + "/" + name);
	demorun::GameRunOptions options;
	options.bundle = demorun::bundleWithout(scratch, INTRO_MOVIE);
	placed.push_back(options.bundle + "/" + INTRO_MOVIE);
	for (const std::string& path : placed)
		ASSERT_TRUE(testsupport::makeNonRegularFile(kind, path));

	// Nobody writes to the FIFOs. Only once the run is over, or has stalled, are their other ends opened:
	// that releases a reader that waits, and names it.
	options.onStall = [&] {
		std::string waiting = "waiting on:";
		for (const std::string& path : placed)
			if (testsupport::fifoHasReader(path))
				waiting += " " + path;
		return waiting;
	};
	options.documents = documents;
	options.screenshot = scratch.file("last.png");
	options.output = scratch.file("output.txt");
	options.frames = 30;
	options.environment = {"ENGINE_ANALYTICS_ENABLED=1"};
	const GameRun run = demorun::runGame(options);

	EXPECT_FALSE(run.stalled) << run.output;
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_TRUE(demorun::reportsFramesRun(run, options.frames));
	// The settings have no "introSeen", so the intro was asked for and ended at once, named.
	const std::string named = " is a " + std::string(testsupport::kindName(kind)) + ", not a regular file";
	EXPECT_NE(std::string::npos, run.output.find(INTRO_MOVIE + named)) << run.output;
	EXPECT_NE(std::string::npos, run.output.find("device-id.txt" + named)) << run.output;
	for (const std::string& path : placed)
	{
		if (kind == NonRegularFile::FIFO)
			EXPECT_FALSE(testsupport::fifoHasReader(path)) << path;
	}
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoThingsInPlaceOfFilesTest,
	::testing::Values(NonRegularFile::FIFO, NonRegularFile::FOLDER),
	[](const ::testing::TestParamInfo<NonRegularFile>& info) { return std::string(testsupport::kindName(info.param)); });

/** Ways the documents folder refuses the save that finishing a level makes. */
enum class Refusal
{
	READ_ONLY,
	FULL
};

const char* nameOf(Refusal refusal)
{
	return refusal == Refusal::READ_ONLY ? "ReadOnlyFolder" : "FullDisk";
}

void PrintTo(Refusal refusal, std::ostream* out)
{
	*out << nameOf(refusal);
}

/** Writes beyond this size fail as on a full disk; the old save is larger, the last frame's picture smaller. */
const rlim_t FULL_DISK_FILE_LIMIT = 256 * 1024;

/**
 * The old save: the intro was seen, one earlier level is cleared, and a note that makes the save
 * larger than the file-size limit when the disk is full.
 */
std::string oldSettings(Refusal refusal)
{
	const size_t note = refusal == Refusal::FULL ? 2 * FULL_DISK_FILE_LIMIT : 16;
	return "introSeen = true\nplayTime = 5\naudioEnabled = false\nprogress = {earlier = {score = 900, stars = 2}}\n"
		   "note = \"" + std::string(note, 'n') + "\"\n";
}

/** Whether text compiles as Lua, so that the game loads it rather than setting it aside. */
bool compiles(const std::string& text)
{
	lua_State* lua = luaL_newstate();
	const bool compiled = luaL_loadbuffer(lua, text.data(), text.size(), "=settings") == 0;
	lua_close(lua);
	return compiled;
}

/**
 * The demo's input followed by two launches straight down, which come to rest at once, so that all
 * three gliders are spent and the level ends, and is saved, before frame LEVEL_DONE_FRAMES.
 */
std::string inputThatFinishesTheLevel(const testsupport::ScratchDir& scratch)
{
	std::string input = testsupport::readFile(ENGINE_DEMO_INPUT);
	for (int frame : {440, 500})
	{
		input += "\n" + std::to_string(frame) + " down 80 200\n" + std::to_string(frame + 2) + " move 80 192\n" +
			std::to_string(frame + 4) + " move 80 185\n" + std::to_string(frame + 8) + " up 80 185\n";
	}
	testsupport::writeFile(scratch.file("input.txt"), input);
	return scratch.file("input.txt");
}

/** A frame after the level's end and before the notice of its failed save goes away. */
const int LEVEL_DONE_FRAMES = 700;

class DemoRefusedSaveTest : public ::testing::TestWithParam<Refusal>
{
protected:
	testsupport::ScratchDir scratch{"demo-refused"};
};

TEST_P(DemoRefusedSaveTest, ThePlayerIsToldTheGameEndsNormallyAndTheOldSaveStays)
{
	const Refusal refusal = GetParam();
	const std::string documents = scratch.file("documents");
	const std::string shots = scratch.file("shots");
	ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
	ASSERT_EQ(0, mkdir(shots.c_str(), 0777));
	ASSERT_EQ(0, chmod(shots.c_str(), 0777));
	ASSERT_TRUE(compiles(oldSettings(refusal)));
	const std::string old = demorun::encryptedSave(oldSettings(refusal));
	ASSERT_TRUE(testsupport::writeFile(documents + "/settings.lua", old));

	demorun::GameRunOptions options;
	options.documents = documents;
	options.screenshot = shots + "/last.png";
	options.output = scratch.file("output.txt");
	options.input = inputThatFinishesTheLevel(scratch);
	options.frames = LEVEL_DONE_FRAMES;
	options.environment = {"HOME=" + shots};
	std::string reason;
	if (refusal == Refusal::READ_ONLY)
	{
		// Root writes through any mode bits, so the game runs without that power, and must be refused.
		ASSERT_EQ(0, chmod(documents.c_str(), 0555));
		options.unprivileged = true;
		options.mustNotWrite = documents;
		reason = "for writing, with errno 13 (Permission denied)";
	}
	else
	{
		options.fileSizeLimit = FULL_DISK_FILE_LIMIT;
		reason = "with errno 27 (File too large)";
	}
	const GameRun run = demorun::runGame(options);
	chmod(documents.c_str(), 0755);

	ASSERT_NE(demorun::CHILD_CANNOT_DROP_PRIVILEGES, run.status) << "cannot run the game without the power to override permissions";
	ASSERT_NE(demorun::CHILD_FOLDER_IS_WRITABLE, run.status) << "the read-only documents folder can be written";
	EXPECT_EQ(0, run.status) << run.output;
	// The level was played to its end: its save failed, and so did the one at exit, which names why in words.
	const std::regex played("level played FIRST TOWER: score [1-9][0-9]*, blocks broken [0-9]+, gliders 3");
	EXPECT_TRUE(std::regex_search(run.output, played)) << run.output;
	EXPECT_NE(std::string::npos, run.output.find("settings.lua")) << run.output;
	EXPECT_NE(std::string::npos, run.output.find(reason)) << run.output;

	EXPECT_TRUE(demorun::showsNoticeBanner(options.screenshot));
	EXPECT_TRUE(testsupport::readFile(documents + "/settings.lua") == old) << "the old save changed";
	for (const std::string& name : testsupport::listFolder(documents))
	{
		EXPECT_EQ(std::string::npos, name.find(".tmp")) << "left behind: " << name;
		EXPECT_EQ(std::string::npos, name.find(".corrupted")) << "the old save did not load";
	}
}

INSTANTIATE_TEST_SUITE_P(Refusals, DemoRefusedSaveTest, ::testing::Values(Refusal::READ_ONLY, Refusal::FULL),
	[](const ::testing::TestParamInfo<Refusal>& info) { return std::string(nameOf(info.param)); });

} // namespace

#endif
