// The demo game meets a level that fails to load: the player is told, the level list is back, the game plays on.
#include "DemoRunSupport.h"
#include "LevelTestSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace
{

using demorun::GameRun;

/** The level the player picks first, its line in the data set's index, and its saved copy's name. */
const char FAILING_LEVEL[] = "levels/level1.lua";
const char SAVED_COPY[] = "level1.lua";

/** The demo data set's bundle index. */
const char DEMO_INDEX[] = ENGINE_DEMO_DIR "/data_iphone/bundleIndex.idx";

/**
 * Title: PLAY. Level list: the first level, which fails. The list again: the second level, which loads.
 * The run ends within the banner's five seconds.
 */
const char INPUT[] = "10 down 240 176\n12 up 240 176\n"
					 "30 down 240 90\n32 up 240 90\n"
					 "70 down 240 150\n72 up 240 150\n";
const int FRAMES = 100;

/** The demo's bundle index without the line of the failing level. */
std::string indexWithoutFailingLevel()
{
	const int dropped = demorun::indexRecord(DEMO_INDEX, FAILING_LEVEL).line;
	std::istringstream lines(testsupport::readFile(DEMO_INDEX));
	std::string kept, line;
	for (int number = 1; std::getline(lines, line); ++number)
	{
		if (number != dropped)
			kept += line + "\n";
	}
	return kept;
}

/** The packed bytes of the failing level in the data set, read through its index line. */
std::string packedFailingLevel()
{
	const demorun::IndexRecord record = demorun::indexRecord(DEMO_INDEX, FAILING_LEVEL);
	if (record.line == 0)
		return std::string();
	const std::string blob = testsupport::readFile(ENGINE_DEMO_DIR "/data_iphone/" + record.dataFile);
	return blob.substr(record.offset, record.size);
}

/** How the failing level fails: its saved copy in the documents folder and the game's settings. */
struct Failure
{
	const char* name;
	std::function<std::string()> savedCopy;  // nothing saved when null
	std::vector<std::string> environment;
};

void PrintTo(const Failure& failure, std::ostream* out)
{
	*out << failure.name;
}

class DemoLevelFailureTest : public ::testing::TestWithParam<Failure>
{
protected:
	testsupport::ScratchDir scratch{"demo-level"};
};

TEST_P(DemoLevelFailureTest, ThePlayerIsToldAndPlaysAnotherLevel)
{
	REQUIRE_TOOL("7zz");
	const Failure& failure = GetParam();
	// The level is missing from the data set, so the game turns to the saved copy, then to the server,
	// which the demo does not name: the download fails too.
	demorun::GameRunOptions options;
	options.bundle = demorun::bundleWithout(scratch, "data_iphone/bundleIndex.idx");
	testsupport::writeFile(options.bundle + "/data_iphone/bundleIndex.idx", indexWithoutFailingLevel());
	options.documents = scratch.file("documents");
	ASSERT_EQ(0, mkdir(options.documents.c_str(), 0755));
	// The player cleared the first level before, so the second is open.
	testsupport::writeFile(options.documents + "/settings.lua",
		demorun::encryptedSave("introSeen = true\naudioEnabled = false\n"
							   "progress = {level1 = {score = 700, stars = 1}}\n"));
	if (failure.savedCopy)
		testsupport::writeFile(options.documents + "/" + SAVED_COPY, failure.savedCopy());
	options.input = scratch.file("input.txt");
	testsupport::writeFile(options.input, INPUT);
	options.screenshot = scratch.file("last.png");
	options.output = scratch.file("output.txt");
	options.frames = FRAMES;
	options.environment = failure.environment;

	const GameRun run = demorun::runGame(options);
	ASSERT_EQ(0, run.status) << run.output;
	EXPECT_EQ(std::string::npos, run.output.find("EXCEPTION")) << run.output;
	// Every frame ran, and the second level was picked from the list and built.
	EXPECT_TRUE(demorun::reportsFramesRun(run, FRAMES));
	EXPECT_NE(std::string::npos, run.output.find("last level played ROCK AND SNOW:")) << run.output;

	// The banner across the top still tells of the failure.
	EXPECT_TRUE(demorun::showsNoticeBanner(options.screenshot));
}

INSTANTIATE_TEST_SUITE_P(Failures, DemoLevelFailureTest,
	::testing::Values(
		// No copy: only the download is left, and it fails.
		Failure{"NotFound", nullptr, {}},
		// The copy is the real level, refused for having more objects than the settings allow.
		Failure{"RefusedText", packedFailingLevel, {"ENGINE_LEVEL_MAX_OBJECTS=1"}},
		// The copy runs but builds no world.
		Failure{"NoWorld",
			[] { return leveltest::packagedLevel("theme = \"meadow\"\n", demorun::demoKeys().content); }, {}},
		// The copy passes its trial, but a block whose x is not a number raises while the level is built.
		Failure{"BuildRaises",
			[] {
				return leveltest::packagedLevel("theme = \"meadow\"\nworld = { cube = { name = \"cube\", "
												"definition = \"wood_cube\", x = 0/0, y = -1, angle = 0 } }\n",
					demorun::demoKeys().content);
			},
			{}}),
	[](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

} // namespace

#endif
