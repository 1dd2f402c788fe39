// The game executable on the built demo data set, headless, playing the scripted demo input end to end.
#include "DemoRunSupport.h"
#include "gr/ImageFiles.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#ifdef ENGINE_GAME_EXE

namespace
{

using demorun::DEMO_FRAMES;
using demorun::GameRun;
using demorun::loads;

class DemoRunTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"demo"};

	/** Runs the game on the demo data set with a documents folder of the test's own. */
	GameRun play(int frames, const std::string& screenshot, bool scripted)
	{
		demorun::GameRunOptions options;
		options.documents = scratch.file("documents");
		options.screenshot = screenshot;
		options.output = scratch.file("output.txt");
		options.frames = frames;
		options.input = scripted ? ENGINE_DEMO_INPUT : "";
		return demorun::runGame(options);
	}

	/** The player's settings file, decrypted with the data set's save key; "" when it is not there. */
	std::string savedSettings(bool& decrypts)
	{
		const std::string plain = demorun::decryptedSave(scratch.file("documents/settings.lua"));
		decrypts = plain != "<not decrypted>";
		return decrypts ? plain : testsupport::readFile(scratch.file("documents/settings.lua"));
	}
};

double numberAfter(const std::string& text, const std::string& key)
{
	std::smatch m;
	if (!std::regex_search(text, m, std::regex(key + " = ([-0-9.e+]+)")))
		return -1;
	return std::stod(m[1]);
}

TEST_F(DemoRunTest, TheScriptedDragBreaksBlocksAndTheProgressIsSavedEncryptedForTheNextStart)
{
	// The shipped data set holds no plain script or level: everything comes through the packed bundle.
	EXPECT_EQ("<missing>", testsupport::readFile(ENGINE_DEMO_DIR "/data_iphone/levels/level1.lua"));
	EXPECT_NE("<missing>", testsupport::readFile(ENGINE_DEMO_DIR "/data_iphone/bundleIndex.idx"));

	const std::string last = scratch.file("last.png");
	const GameRun first = play(DEMO_FRAMES, last, true);
	ASSERT_EQ(0, first.status) << first.output;
	for (const char* fault : {"EXCEPTION", "Unable to load lua file", "Unable to compile lua file"})
		EXPECT_EQ(std::string::npos, first.output.find(fault)) << fault << " in\n" << first.output;

	// The summary: the first level was built from its packed file, one glider flew, blocks broke and scored.
	std::smatch m;
	ASSERT_TRUE(std::regex_search(first.output, m,
		std::regex("Run: ([0-9]+) frames at ([0-9.]+) frames a second; last level played FIRST TOWER: "
				   "score ([0-9]+), blocks broken ([0-9]+), gliders ([0-9]+)")))
		<< first.output;
	EXPECT_EQ(DEMO_FRAMES, std::stoi(m[1]));
	EXPECT_GT(std::stod(m[2]), 0.0);
	EXPECT_GT(std::stoi(m[3]), 0);
	EXPECT_GE(std::stoi(m[4]), 1);
	EXPECT_EQ(1, std::stoi(m[5]));

	// At exit the settings went to the documents folder encrypted with the data set's save key.
	bool decrypts = false;
	const std::string saved = savedSettings(decrypts);
	ASSERT_TRUE(decrypts) << "settings.lua is missing or not encrypted with the save key";
	EXPECT_EQ(std::string::npos, testsupport::readFile(scratch.file("documents/settings.lua")).find("introSeen"));
	EXPECT_NE(std::string::npos, saved.find("introSeen = true")) << saved;
	const double playedFirst = numberAfter(saved, "playTime");
	EXPECT_GT(playedFirst, 1.0) << saved;

	// A second, short start reads them back: its play time adds to the first run's instead of replacing it.
	const std::string early = scratch.file("early.png");
	const GameRun second = play(5, early, false);
	ASSERT_EQ(0, second.status) << second.output;
	EXPECT_TRUE(demorun::reportsFramesRun(second, 5));
	const std::string savedAgain = savedSettings(decrypts);
	ASSERT_TRUE(decrypts);
	EXPECT_GT(numberAfter(savedAgain, "playTime"), playedFirst) << savedAgain;

	// Frames were drawn: the level with its flown glider is no blank picture, and not the title screen.
	int width = 0, height = 0, earlyWidth = 0, earlyHeight = 0;
	grtest::Pixels lastPixels, earlyPixels;
	ASSERT_TRUE(grtest::readPNG(last, width, height, lastPixels));
	ASSERT_TRUE(grtest::readPNG(early, earlyWidth, earlyHeight, earlyPixels));
	ASSERT_EQ(480, width);
	ASSERT_EQ(320, height);
	ASSERT_EQ(lastPixels.size(), earlyPixels.size());
	std::set<uint32_t> colours;
	size_t changed = 0;
	for (size_t i = 0; i < lastPixels.size(); i += 4)
	{
		colours.insert(uint32_t(lastPixels[i]) << 16 | uint32_t(lastPixels[i + 1]) << 8 | lastPixels[i + 2]);
		if (std::memcmp(&lastPixels[i], &earlyPixels[i], 3) != 0)
			++changed;
	}
	EXPECT_GE(colours.size(), 16u) << "the last frame is nearly blank";
	EXPECT_GT(changed, lastPixels.size() / 4 / 20) << "the last frame is nearly the title screen";
}

TEST_F(DemoRunTest, TheToolkitAndTheDecoderLoadOnlyWhenAPageOrAMovieIsAskedFor)
{
	// The first start plays the intro movie: the decoder module and FFmpeg load then, and only then.
	setenv("LD_DEBUG", "libs", 1);
	const GameRun intro = play(1, scratch.file("intro.png"), false);
	const GameRun again = play(1, scratch.file("again.png"), false);
	unsetenv("LD_DEBUG");
	ASSERT_EQ(0, intro.status) << intro.output;
	EXPECT_TRUE(loads(intro.output, "movie_ffmpeg\\.so")) << intro.output;
	EXPECT_TRUE(loads(intro.output, "libavcodec")) << intro.output;
	ASSERT_EQ(0, again.status) << again.output;
	EXPECT_TRUE(demorun::reportsFramesRun(again, 1));
	for (const char* library : {"webview_webkitgtk", "libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3"})
	{
		EXPECT_FALSE(loads(intro.output, library)) << library << " loads for a movie";
		EXPECT_FALSE(loads(again.output, library)) << library << " loads at a start that shows no page";
	}
	for (const char* library : {"movie_ffmpeg", "libavcodec", "libavformat", "libswscale"})
		EXPECT_FALSE(loads(again.output, library)) << library << " loads at a start that shows no movie";
}

TEST_F(DemoRunTest, WithoutItsModulesTheGameStartsAndPlaysAndTheMovieEndsAtOnceSayingWhy)
{
	const std::string noModules = scratch.file("no-modules");
	setenv("ENGINE_MODULES", noModules.c_str(), 1);
	const GameRun run = play(5, scratch.file("run.png"), false);
	unsetenv("ENGINE_MODULES");
	ASSERT_EQ(0, run.status) << run.output;
	EXPECT_TRUE(demorun::reportsFramesRun(run, 5));
	EXPECT_NE(std::string::npos, run.output.find(noModules + "/movie_ffmpeg.so")) << run.output;
	EXPECT_NE(std::string::npos, run.output.find("No such file")) << run.output;
	bool decrypts = false;
	EXPECT_NE(std::string::npos, savedSettings(decrypts).find("introSeen = true")) << "the intro counts as shown";
}

} // namespace

#endif
