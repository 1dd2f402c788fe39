// The demo game's screens say what they do: level locks, the result panel, a level left, the help's loading sign.
#include "DemoRunSupport.h"
#include "gr/ImageFiles.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace
{

using demorun::GameRun;
using demorun::loads;

/** Title: PLAY in the middle of the screen, HELP left below it. */
const int PLAY_X = 240, PLAY_Y = 176;
const int HELP_X = 150, HELP_Y = 250;
/** The frame at which the title's buttons are tapped; the level list is up a frame later. */
const int TITLE_TAP_FRAME = 10;
/** The level list: every level's button is in the middle of the screen, one row each. */
const int LEVEL_X = 240;
const int LEVEL_ROW_Y[] = {90, 150, 210};
const int LEVEL_TAP_FRAME = 30;
/** A level whose text is in the data set is built within a few frames of its tap. */
const int LEVEL_BUILT_FRAMES = 60;
/** Where the glider waits: x in the first two levels and in the third, y in every level. */
const int LAUNCHER_X = 80, THIRD_LAUNCHER_X = 40, LAUNCHER_Y = 200;
/** Frames between one glider dropped and the next: the first has come to rest well before. */
const int DROP_STEP_FRAMES = 40;
/** Frames after the last glider is let go by which its level has ended: it rests within a second. */
const int LEVEL_END_FRAMES = 6 * 60;

/** During play: the pause button at the top right; on the pause panel: MENU. */
const int PAUSE_X = 450, PAUSE_Y = 30;
const int PAUSE_MENU_X = 240, PAUSE_MENU_Y = 218;

/** The settings of a player who has seen the intro, so no movie holds the first frames. */
const char SEEN_INTRO[] = "introSeen = true\naudioEnabled = false\n";

/** An RGB colour and how far a pixel's channels may be from it. */
struct Colour
{
	int r, g, b;
	int tolerance;
};

/** The panel sprite's light frame and a button sprite's dark green frame, both drawn opaque. */
const Colour PANEL_FRAME = {200, 220, 255, 6};
const Colour BUTTON_FRAME = {30, 70, 30, 6};
/** The result panel's two buttons have four edges at least this long: their tops and bottoms. */
const int BUTTON_EDGE_PIXELS = 100;
/** The padlock's golden body beside a locked level. */
const Colour PADLOCK = {230, 184, 64, 4};
/** The help's loading sign: a banner in the panels' dark blue across the top rows. */
const Colour HELP_SIGN = {20, 30, 60, 3};
const int SIGN_BAND_FIRST_ROW = 4, SIGN_BAND_END_ROW = 24;
/** The least share of the band, in percent, that is the sign's blue when it shows; its text covers the rest. */
const int SIGN_BAND_PERCENT = 70;

/** Rows from here down may hold the achievement pop-up that breaking a block earns; the field lies above. */
const int ACHIEVEMENT_LINE_TOP = 288;

/** A screenshot's pixels. */
struct Picture
{
	int width = 0;
	int height = 0;
	grtest::Pixels rgba;

	bool read(const std::string& path) { return grtest::readPNG(path, width, height, rgba); }

	const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

	bool is(int x, int y, const Colour& c) const
	{
		const uint8_t* p = at(x, y);
		return std::abs(p[0] - c.r) <= c.tolerance && std::abs(p[1] - c.g) <= c.tolerance &&
			std::abs(p[2] - c.b) <= c.tolerance;
	}
};

/** The bounding box of some pixels of a picture, inclusive, and how many there are. */
struct Box
{
	int left = 0, top = 0, right = 0, bottom = 0;
	int count = 0;

	void add(int x, int y)
	{
		if (count++ == 0)
		{
			left = right = x;
			top = bottom = y;
		}
		left = std::min(left, x);
		right = std::max(right, x);
		top = std::min(top, y);
		bottom = std::max(bottom, y);
	}

	/** Whether other lies strictly inside this box: within its edges and clear of them. */
	bool holds(const Box& other) const
	{
		return other.left > left && other.right < right && other.top > top && other.bottom < bottom;
	}
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
	return out << box.count << " pixels in x " << box.left << ".." << box.right << ", y " << box.top << ".."
			   << box.bottom;
}

/** The box of the pixels of rows [top, bottom) of the picture that pass the test. */
Box boxOf(const Picture& picture, int top, int bottom, const std::function<bool(int x, int y)>& test)
{
	Box box;
	for (int y = top; y < std::min(bottom, picture.height); ++y)
	{
		for (int x = 0; x < picture.width; ++x)
		{
			if (test(x, y))
				box.add(x, y);
		}
	}
	return box;
}

Box boxOf(const Picture& picture, const Colour& colour, int top = 0, int bottom = 1 << 30)
{
	return boxOf(picture, top, bottom, [&](int x, int y) { return picture.is(x, y, colour); });
}

/** Whether the help's loading sign fills the top band. */
::testing::AssertionResult showsHelpSign(const Picture& picture)
{
	const int all = (SIGN_BAND_END_ROW - SIGN_BAND_FIRST_ROW) * picture.width;
	const int blue = boxOf(picture, HELP_SIGN, SIGN_BAND_FIRST_ROW, SIGN_BAND_END_ROW).count;
	::testing::AssertionResult result = all > 0 && blue * 100 >= all * SIGN_BAND_PERCENT
		? ::testing::AssertionSuccess()
		: ::testing::AssertionFailure();
	return result << blue << " of " << all << " pixels of the top band are the loading sign's blue";
}

/** Whether a run's summary says it played the level of that title last, or "" for none. */
::testing::AssertionResult played(const GameRun& run, const std::string& title)
{
	const std::string summary = title.empty() ? "; no level played\n" : "; last level played " + title + ":";
	if (run.output.find(summary) != std::string::npos)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "no \"" << summary << "\" in\n" << run.output;
}

/** A tap at a frame: down, and up two frames later. */
std::string tap(int frame, int x, int y)
{
	const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
	return std::to_string(frame) + " down" + at + std::to_string(frame + 2) + " up" + at;
}

/** The frame of a glider's release after its drop starts. */
const int DROP_RELEASE_FRAMES = 6;

/** A glider dropped from the launcher at x straight into the ground at a frame: it comes to rest at once. */
std::string drop(int frame, int launcherX = LAUNCHER_X)
{
	const std::string x = " " + std::to_string(launcherX) + " ";
	return std::to_string(frame) + " down" + x + std::to_string(LAUNCHER_Y) + "\n" + std::to_string(frame + 2) +
		" move" + x + std::to_string(LAUNCHER_Y - 20) + "\n" + std::to_string(frame + 4) + " move" + x +
		std::to_string(LAUNCHER_Y - 30) + "\n" + std::to_string(frame + DROP_RELEASE_FRAMES) + " up" + x +
		std::to_string(LAUNCHER_Y - 30) + "\n";
}

/** Title: PLAY; the level list: the level of that row, counted from 0. */
std::string startLevel(int row)
{
	return tap(TITLE_TAP_FRAME, PLAY_X, PLAY_Y) + tap(LEVEL_TAP_FRAME, LEVEL_X, LEVEL_ROW_Y[row]);
}

class DemoScreensTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"demo-screens"};
	/** The data set the game plays. */
	std::string bundle = ENGINE_DEMO_DIR;

	/**
	 * Plays the input for that many frames with a documents folder of its own that holds the settings,
	 * and reads the last frame into the picture; name tells the runs of a test apart.
	 */
	GameRun play(const std::string& name, const std::string& input, int frames, Picture& last,
		const std::string& settings = SEEN_INTRO, const std::vector<std::string>& environment = {})
	{
		demorun::GameRunOptions options;
		options.bundle = bundle;
		options.documents = scratch.file(name + "-documents");
		EXPECT_EQ(0, mkdir(options.documents.c_str(), 0755));
		testsupport::writeFile(options.documents + "/settings.lua", demorun::encryptedSave(settings));
		options.input = scratch.file(name + "-input.txt");
		testsupport::writeFile(options.input, input);
		options.screenshot = scratch.file(name + ".png");
		options.output = scratch.file(name + "-output.txt");
		options.frames = frames;
		options.environment = environment;
		const GameRun run = demorun::runGame(options);
		EXPECT_EQ(0, run.status) << run.output;
		EXPECT_TRUE(demorun::reportsFramesRun(run, frames));
		EXPECT_TRUE(last.read(options.screenshot)) << name << ": no last frame";
		return run;
	}
};

TEST_F(DemoScreensTest, TheResultPanelHoldsItsButtons)
{
	// Three gliders dropped into the ground end the first level without a star: the result panel shows.
	Picture result;
	const GameRun run = play("result", startLevel(0) + drop(60) + drop(100) + drop(140), 300, result);
	EXPECT_TRUE(
		std::regex_search(run.output, std::regex("level played FIRST TOWER: score 0, blocks broken 0, gliders 3")))
		<< run.output;

	const Box panel = boxOf(result, PANEL_FRAME);
	const Box buttons = boxOf(result, BUTTON_FRAME);
	ASSERT_GT(panel.count, 0) << "no panel";
	ASSERT_GT(buttons.count, 4 * BUTTON_EDGE_PIXELS) << "no buttons: " << buttons;
	EXPECT_TRUE(panel.holds(buttons)) << "the panel: " << panel << "; its buttons: " << buttons;
}

TEST_F(DemoScreensTest, ALevelEndsOverAProgressRecordSavedBeforeStarsWereKept)
{
	// The first level's record holds a score and no stars; the level ends without a star.
	Picture result;
	const GameRun run = play("old-record", startLevel(0) + drop(60) + drop(100) + drop(140), 300, result,
		std::string(SEEN_INTRO) + "progress = { level1 = { score = 700 } }\n");
	EXPECT_TRUE(std::regex_search(run.output, std::regex("level played FIRST TOWER: score 0,"))) << run.output;
	const std::string saved = demorun::decryptedSave(scratch.file("old-record-documents") + "/settings.lua");
	EXPECT_TRUE(std::regex_search(saved, std::regex("level1\\W*= \\{\\s*\\W*score\\W*= 700"))) << saved;
}

TEST_F(DemoScreensTest, LeavingALevelTakesItsWreckageTrailsAndParticlesOffTheLevelList)
{
	// The demo's glider breaks blocks and trails across the sky; then the game pauses and the pause
	// panel's MENU leads back to the level list.
	Picture left;
	const std::string input = testsupport::readFile(ENGINE_DEMO_INPUT) + "\n" + tap(110, PAUSE_X, PAUSE_Y) +
		tap(120, PAUSE_MENU_X, PAUSE_MENU_Y);
	const GameRun run = play("left", input, 130, left);
	EXPECT_TRUE(
		std::regex_search(run.output, std::regex("level played FIRST TOWER: score [1-9][0-9]*, blocks broken [1-9]")))
		<< "no block broke, so the test has nothing to see cleared:\n" << run.output;
	// The list as a player who never entered a level sees it when about to tap one.
	Picture untouched;
	play("untouched", tap(TITLE_TAP_FRAME, PLAY_X, PLAY_Y), LEVEL_TAP_FRAME, untouched);

	// The list is the list of a game that never entered a level: no block, trail, chip or glider is left.
	ASSERT_EQ(untouched.rgba.size(), left.rgba.size());
	const Box changed = boxOf(left, 0, ACHIEVEMENT_LINE_TOP, [&](int x, int y) {
		const uint8_t* p = untouched.at(x, y);
		return !left.is(x, y, {p[0], p[1], p[2], 0});
	});
	EXPECT_EQ(0, changed.count) << "the level list differs from the untouched one: " << changed;
}

TEST_F(DemoScreensTest, TheHelpSaysItIsLoadingFromTheFrameOfTheTapUntilThePageFails)
{
	// Headless, the game has no web view toolkit: the page fails a frame or two after the view is made.
	const std::string tapHelp = tap(TITLE_TAP_FRAME, HELP_X, HELP_Y);
	Picture tapped;
	play("tapped", tapHelp, TITLE_TAP_FRAME + 1, tapped);
	EXPECT_TRUE(showsHelpSign(tapped)) << "the frame of the tap";
	Picture failed;
	play("failed", tapHelp, TITLE_TAP_FRAME + 10, failed);
	EXPECT_FALSE(showsHelpSign(failed)) << "after the page failed";
}

/** The loader's reports (LD_DEBUG_OUTPUT files) of every process of a run, one text per process. */
std::vector<std::string> loaderReports(const std::string& folder)
{
	std::vector<std::string> reports;
	for (const std::string& name : testsupport::listFolder(folder))
		reports.push_back(testsupport::readFile(folder + "/" + name));
	return reports;
}

/** Whether a report is the game's own (the loader names the program it starts once its libraries are ready). */
bool isGamesReport(const std::string& report)
{
	return std::regex_search(report, std::regex("initialize program: [^\\n]*/game\\n"));
}

/** Whether a report is of a process that looked for the toolkit's library, as a page's process does first thing. */
bool looksForTheToolkit(const std::string& report)
{
	return report.find("find library=libwebkit2gtk") != std::string::npos;
}

TEST_F(DemoScreensTest, InAWindowTheHelpSignIsDrawnBeforeThePageStartsAndTheGameNeverLoadsTheToolkit)
{
	const char* display = getenv("ENGINE_TEST_X_DISPLAY");
	if (!display || !*display)
		GTEST_SKIP() << "no X display: run the tests through scripts/test-env.sh, which starts Xvfb";
	// The frame of the tap shows the sign and the page's process starts only after it, so the sign is what
	// the screen shows while the page loads. The toolkit loads in that process, never in the game's.
	// The window system's libraries keep process-long caches that the leak checker takes for leaks; the
	// headless runs check the game's own memory. Each process writes its loader's report to a file of its own.
	const std::string tapHelp = tap(TITLE_TAP_FRAME, HELP_X, HELP_Y);
	auto window = [&](const std::string& reports) {
		EXPECT_EQ(0, mkdir(reports.c_str(), 0755));
		return std::vector<std::string>{std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "NO_AT_BRIDGE=1",
			"ASAN_OPTIONS=detect_leaks=0", "LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + reports + "/ld"};
	};
	Picture tapped;
	const std::string atTap = scratch.file("window-tapped-ld");
	play("window-tapped", tapHelp, TITLE_TAP_FRAME + 1, tapped, SEEN_INTRO, window(atTap));
	EXPECT_TRUE(showsHelpSign(tapped));
	for (const std::string& report : loaderReports(atTap))
		EXPECT_FALSE(looksForTheToolkit(report)) << "the page started before the frame of the tap showed";
	Picture next;
	const std::string after = scratch.file("window-next-ld");
	play("window-next", tapHelp, TITLE_TAP_FRAME + 2, next, SEEN_INTRO, window(after));
	bool pageStarted = false, gameReported = false;
	for (const std::string& report : loaderReports(after))
	{
		if (!isGamesReport(report))
		{
			pageStarted = pageStarted || looksForTheToolkit(report);
			continue;
		}
		gameReported = true;
		for (const char* library : {"libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3", "libgdk-3"})
			EXPECT_FALSE(loads(report, library)) << library << " loads in the game's process";
	}
	EXPECT_TRUE(gameReported) << "no report of the game's own process";
	EXPECT_TRUE(pageStarted) << "the page's process is not started at the frame after the tap";
}

/** What the player has cleared, which level they tap on the list, and whether it opens. */
struct Opening
{
	const char* name;
	const char* progress; // the saved settings' "progress" table
	int row;              // the tapped row, from 0
	const char* opens;    // the level played, or "" when the tap does nothing
};

void PrintTo(const Opening& opening, std::ostream* out)
{
	*out << opening.name;
}

class DemoLevelOpeningTest : public DemoScreensTest, public ::testing::WithParamInterface<Opening>
{
};

TEST_P(DemoLevelOpeningTest, ALevelOpensOnceTheOneBeforeIsClearedAsTheHelpPageSays)
{
	const Opening& opening = GetParam();
	// The rule as the shipped help page tells it.
	EXPECT_NE(std::string::npos, testsupport::readFile(ENGINE_DEMO_DIR "/data_iphone/help/help.html")
									 .find("a star to clear a level and open the next level"));

	Picture last;
	const GameRun run = play("opening", startLevel(opening.row), LEVEL_BUILT_FRAMES, last,
		std::string(SEEN_INTRO) + "progress = " + opening.progress + "\n");
	EXPECT_TRUE(played(run, opening.opens));
	if (*opening.opens)
		return;
	// The tap did nothing: the list is still there, and a padlock stands beside the tapped level.
	const int rowY = LEVEL_ROW_Y[opening.row];
	const Box padlock = boxOf(last, PADLOCK, rowY - 20, rowY + 20);
	EXPECT_GT(padlock.count, 50) << "no padlock beside row " << opening.row << ": " << padlock;
	EXPECT_GT(padlock.left, LEVEL_X) << padlock;
}

INSTANTIATE_TEST_SUITE_P(Progress, DemoLevelOpeningTest,
	::testing::Values(
		// The first level is always open.
		Opening{"FirstAtTheStart", "{}", 0, "FIRST TOWER"},
		// A fresh player, or one who played the first level without a star, cannot start the second.
		Opening{"SecondAtTheStart", "{}", 1, ""},
		Opening{"SecondAfterTheFirstWithoutAStar", "{ level1 = { score = 300, stars = 0 } }", 1, ""},
		// A star on the first level opens the second, and only the second.
		Opening{"SecondAfterTheFirstCleared", "{ level1 = { score = 700, stars = 1 } }", 1, "ROCK AND SNOW"},
		Opening{"ThirdAfterTheFirstCleared", "{ level1 = { score = 700, stars = 1 } }", 2, ""}),
	[](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

/** A level of the demo: its row on the list, where its glider waits and how many it has. */
struct DemoLevel
{
	const char* name;
	std::string title;
	int row;
	int launcherX;
	int gliders;
};

void PrintTo(const DemoLevel& level, std::ostream* out)
{
	*out << level.name;
}

class DemoLevelEndTest : public DemoScreensTest, public ::testing::WithParamInterface<DemoLevel>
{
};

/** The settings of a player who has seen the intro and cleared every level, so any level opens. */
std::string everyLevelOpen()
{
	return std::string(SEEN_INTRO) +
		"progress = { level1 = { score = 700, stars = 1 }, level2 = { score = 900, stars = 1 }, "
		"level3 = { score = 1000, stars = 1 } }\n";
}

TEST_P(DemoLevelEndTest, TheResultShowsWithinSecondsOfTheLastGliderComingToRest)
{
	// Every glider is dropped into the ground beside the launcher, so the field is as the level built
	// it; whatever the level's own machines keep doing, the result follows the last glider's rest.
	const DemoLevel& level = GetParam();
	std::string input = startLevel(level.row);
	for (int glider = 0; glider < level.gliders; ++glider)
		input += drop(LEVEL_BUILT_FRAMES + glider * DROP_STEP_FRAMES, level.launcherX);
	const int lastRelease = LEVEL_BUILT_FRAMES + (level.gliders - 1) * DROP_STEP_FRAMES + DROP_RELEASE_FRAMES;
	Picture last;
	const GameRun run = play("end", input, lastRelease + LEVEL_END_FRAMES, last, everyLevelOpen());
	const std::string counts = ": score 0, blocks broken 0, gliders " + std::to_string(level.gliders) + "\n";
	EXPECT_NE(std::string::npos, run.output.find(level.title + counts)) << "not every glider flew:\n" << run.output;

	const Box panel = boxOf(last, PANEL_FRAME);
	const Box buttons = boxOf(last, BUTTON_FRAME);
	EXPECT_GT(panel.count, 0) << "no result panel " << LEVEL_END_FRAMES << " frames after the last glider";
	EXPECT_TRUE(panel.holds(buttons)) << "the panel: " << panel << "; buttons: " << buttons;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, DemoLevelEndTest,
	::testing::Values(DemoLevel{"FirstTower", "FIRST TOWER", 0, LAUNCHER_X, 3},
		DemoLevel{"RockAndSnow", "ROCK AND SNOW", 1, LAUNCHER_X, 3},
		DemoLevel{"TheSwingingGate", "THE SWINGING GATE", 2, THIRD_LAUNCHER_X, 4}),
	[](const ::testing::TestParamInfo<DemoLevel>& info) { return std::string(info.param.name); });

/**
 * The most frames from the last glider's release to the result when the level never settles: the end rule's
 * limit of 8 seconds from the glider's rest, the second it takes to rest, and one to spare.
 */
const int LEVEL_END_LIMIT_FRAMES = 10 * 60;

/** The game logic's update, wrapped so that at every frame something moves and the score grows. */
const char NEVER_SETTLING_MACHINES[] = R"(
local playFrame = update
local scored = 0
function update(dt)
	hasMovingObjects = true
	if scoreTable and scoreTable.blocks then
		scored = scored + 1
		scoreTable.blocks.score = scoreTable.blocks.score + scored
	end
	playFrame(dt)
end
)";

TEST_F(DemoScreensTest, ALevelWhoseMachinesKeepMovingAndScoringStillEnds)
{
	// A level's machines may move and score for ever: neither the rest of the field nor a quiet score can
	// end it, and the player still sees the result.
	REQUIRE_TOOL("7zz");
	const std::string logic = demorun::demoGameLogic();
	ASSERT_NE("<missing>", logic);
	bundle = demorun::bundleWithout(scratch, "data_iphone/bundleIndex.idx");
	ASSERT_TRUE(demorun::replaceGameLogic(bundle, logic + NEVER_SETTLING_MACHINES));

	const std::string input = startLevel(0) + drop(LEVEL_BUILT_FRAMES) +
		drop(LEVEL_BUILT_FRAMES + DROP_STEP_FRAMES) + drop(LEVEL_BUILT_FRAMES + 2 * DROP_STEP_FRAMES);
	const int lastRelease = LEVEL_BUILT_FRAMES + 2 * DROP_STEP_FRAMES + DROP_RELEASE_FRAMES;
	Picture last;
	const GameRun run = play("machines", input, lastRelease + LEVEL_END_LIMIT_FRAMES, last);
	EXPECT_TRUE(std::regex_search(run.output, std::regex("level played FIRST TOWER: score [1-9][0-9]*, ")))
		<< "the machines scored nothing:\n" << run.output;

	const Box panel = boxOf(last, PANEL_FRAME);
	const Box buttons = boxOf(last, BUTTON_FRAME);
	EXPECT_GT(panel.count, 0) << "no result panel " << LEVEL_END_LIMIT_FRAMES << " frames after the last glider";
	EXPECT_TRUE(panel.holds(buttons)) << "the panel: " << panel << "; buttons: " << buttons;
}

/** The result panel's right button (AGAIN after a level without a star), and the frame it is tapped at. */
const int AGAIN_X = 307, AGAIN_Y = 218;
const int AGAIN_FRAME = 520;

/** The demo input's throw into the first tower, as steps from its press: it breaks blocks and scores. */
std::string throwIntoTheTower(int frame)
{
	const int steps[][3] = {{0, 80, 200}, {2, 60, 210}, {4, 40, 222}, {6, 20, 235}};
	std::string text;
	for (const auto& step : steps)
	{
		text += std::to_string(frame + step[0]) + (step[0] == 0 ? " down " : " move ") + std::to_string(step[1]) +
			" " + std::to_string(step[2]) + "\n";
	}
	return text + std::to_string(frame + 10) + " up 20 235\n";
}

/** The score of a category in the local game service's file, or -1 when it has none. */
long serviceScore(const std::string& documents, const std::string& category)
{
	const std::string text = testsupport::readFile(documents + "/gameservice.txt");
	std::smatch found;
	if (!std::regex_search(text, found, std::regex("\nscore\t" + category + "\t[^\t\n]*\t[^\t\n]*\t(-?[0-9]+)\n")))
		return -1;
	return std::stol(found[1]);
}

TEST_F(DemoScreensTest, ABetterScoreReachesTheBoardInTheSameRunWithTheNewTotal)
{
	// A fresh player ends the first level with nothing, plays it AGAIN and breaks blocks: the second
	// score is the better one.
	const int secondStart = AGAIN_FRAME + LEVEL_BUILT_FRAMES / 2;
	const std::string input = startLevel(0) + drop(60) + drop(100) + drop(140) + tap(AGAIN_FRAME, AGAIN_X, AGAIN_Y) +
		throwIntoTheTower(secondStart) + drop(secondStart + 200) + drop(secondStart + 240);
	Picture last;
	const GameRun run = play("better", input, secondStart + 240 + DROP_RELEASE_FRAMES + LEVEL_END_FRAMES, last);
	std::smatch second;
	ASSERT_TRUE(std::regex_search(run.output, second, std::regex("level played FIRST TOWER: score ([0-9]+), blocks "
																 "broken [1-9][0-9]*, gliders 3\n")))
		<< "the second round broke nothing:\n" << run.output;
	const long better = std::stol(second[1]);
	ASSERT_GT(better, 0);
	EXPECT_GT(boxOf(last, PANEL_FRAME).count, 0) << "the second round has not ended";

	// The board is the service's: what it shows is what its file keeps.
	const std::string documents = scratch.file("better-documents");
	EXPECT_EQ(better, serviceScore(documents, "level1")) << testsupport::readFile(documents + "/gameservice.txt");
	EXPECT_EQ(better, serviceScore(documents, "total")) << "the total is the one level's best";
}

TEST_F(DemoScreensTest, TheSummaryCountsTheLastLevelPlayedAlone)
{
	// The demo's glider breaks blocks of the first level; the player leaves it for the second and drops
	// every glider there. The summary's counts are the second level's: nothing broke and nothing scored.
	const std::string input = testsupport::readFile(ENGINE_DEMO_INPUT) + "\n" + tap(110, PAUSE_X, PAUSE_Y) +
		tap(120, PAUSE_MENU_X, PAUSE_MENU_Y) + tap(140, LEVEL_X, LEVEL_ROW_Y[1]) + drop(180) + drop(220) + drop(260);
	Picture last;
	const GameRun run = play("summary", input, 270, last, everyLevelOpen());
	EXPECT_NE(std::string::npos, run.output.find("; last level played ROCK AND SNOW: score 0, blocks broken 0, "
												 "gliders 3\n"))
		<< run.output;
}

} // namespace

#endif
