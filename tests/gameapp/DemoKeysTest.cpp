// The demo's keys are the user's: every build folder gets the same, so what one build saves another reads.
#include "DemoScriptSupport.h"
#include "support/ScratchDir.h"

#include "gameapp/GameKeys.h"
#include "lang/Exception.h"
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#if defined(ENGINE_GAME_EXE) && defined(ENGINE_DATA_MAKER)

namespace
{

using demoscript::quoted;

/** Build folders whose keys steps run at once. */
const int BUILDS = 4;

class DemoKeysTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"demo-keys"};

	std::string folder(const std::string& name) { return demoscript::newFolder(scratch, name); }

	/**
	 * Runs the keys step of the build folders, all at once, with only the variables given (NAME=value
	 * words) to find the user's keys; true when every step succeeded.
	 */
	bool runKeysSteps(const std::vector<std::string>& builds, const std::string& variables)
	{
		std::string command = "unset ENGINE_DEMO_KEYS XDG_CONFIG_HOME; export " + variables + "; pids=;";
		for (const std::string& build : builds)
			command += " " + quoted(ENGINE_DATA_MAKER) + " keys " + quoted(build + "/keys.conf") + " & pids=\"$pids $!\";";
		command += " for p in $pids; do wait $p || exit 1; done";
		const int status = demoscript::runShell(command, scratch.file("keys-output.txt"));
		EXPECT_EQ(0, status) << testsupport::readFile(scratch.file("keys-output.txt"));
		return status == 0;
	}

	/** The settings' play time that a run saved in the documents folder, decrypted with the keys file's save key. */
	double savedPlayTime(const std::string& documents, const std::string& keysFile)
	{
		const std::string cipher = testsupport::readFile(documents + "/settings.lua");
		const std::string plain = hosttest::decrypted(GameKeys::loadFile(keysFile.c_str()).save, cipher);
		std::smatch m;
		if (!std::regex_search(plain, m, std::regex("playTime = ([-0-9.e+]+)")))
			return -1;
		return std::stod(m[1]);
	}
};

TEST_F(DemoKeysTest, BuildsOfOneUserCopyTheKeysMadeOnceForTheUser)
{
	std::vector<std::string> builds;
	for (int i = 0; i < BUILDS; ++i)
		builds.push_back(folder("build" + std::to_string(i)));
	const std::string home = folder("home");

	// No keys yet: the builds that start at once agree on the one set that is made.
	ASSERT_TRUE(runKeysSteps(builds, "HOME=" + quoted(home)));
	const std::string userFolder = home + "/.config/blockglider";
	const std::string userKeys = testsupport::readFile(userFolder + "/demo-keys.conf");
	ASSERT_NO_THROW(GameKeys::loadFile((userFolder + "/demo-keys.conf").c_str())) << "not a keys file";
	EXPECT_EQ(std::vector<std::string>{"demo-keys.conf"}, testsupport::listFolder(userFolder));
	for (const std::string& path : {userFolder + "/demo-keys.conf", builds[0] + "/keys.conf"})
	{
		struct stat info;
		ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
		EXPECT_EQ(0600u, info.st_mode & 0777u) << path << ": the keys are the user's secret";
	}
	for (const std::string& build : builds)
		EXPECT_EQ(userKeys, testsupport::readFile(build + "/keys.conf")) << build;

	// A build folder with other keys than the user's gives way to them, and the build says so.
	const std::string other = folder("other");
	testsupport::writeFile(other + "/keys.conf", hosttest::keysFileText());
	ASSERT_TRUE(runKeysSteps({other}, "HOME=" + quoted(home)));
	EXPECT_EQ(userKeys, testsupport::readFile(other + "/keys.conf"));
	EXPECT_NE(std::string::npos,
		testsupport::readFile(scratch.file("keys-output.txt")).find(other + "/keys.conf held other keys"))
		<< testsupport::readFile(scratch.file("keys-output.txt"));

	// A later build, of a fresh folder, takes the same keys.
	const std::string later = folder("later");
	ASSERT_TRUE(runKeysSteps({later}, "HOME=" + quoted(home)));
	EXPECT_EQ(userKeys, testsupport::readFile(later + "/keys.conf"));
}

TEST_F(DemoKeysTest, TheFirstBuildOfAUserKeepsTheKeysItsFolderHadForThePlayersSaves)
{
	// A build folder from before keys were kept per user: the player saved with its keys.
	const std::string build = folder("build");
	const std::string oldKeys = hosttest::keysFileText();
	testsupport::writeFile(build + "/keys.conf", oldKeys);
	const std::string home = folder("home");
	ASSERT_TRUE(runKeysSteps({build}, "HOME=" + quoted(home)));
	const std::string userFile = home + "/.config/blockglider/demo-keys.conf";
	EXPECT_EQ(oldKeys, testsupport::readFile(userFile));
	EXPECT_EQ(oldKeys, testsupport::readFile(build + "/keys.conf"));
	struct stat info;
	ASSERT_EQ(0, stat(userFile.c_str(), &info));
	EXPECT_EQ(0600u, info.st_mode & 0777u) << "the keys are the user's secret";

	// A keys file without every key is nobody's: the user's keys are made anew.
	const std::string partial = folder("partial");
	testsupport::writeFile(partial + "/keys.conf", "content = " + std::string(64, 'a') + "\n");
	const std::string otherHome = folder("other-home");
	ASSERT_TRUE(runKeysSteps({partial}, "HOME=" + quoted(otherHome)));
	const std::string made = testsupport::readFile(otherHome + "/.config/blockglider/demo-keys.conf");
	EXPECT_NO_THROW(GameKeys::loadFile((otherHome + "/.config/blockglider/demo-keys.conf").c_str())) << made;
	EXPECT_EQ(made, testsupport::readFile(partial + "/keys.conf"));
}

TEST_F(DemoKeysTest, AKeysFileTheGameRefusesStopsTheBuildWithTheGamesMessage)
{
	const std::string key = " = " + std::string(64, 'a') + "\n";
	const std::string all = "content" + key + "save" + key + "analytics" + key;
	const struct
	{
		const char* name;
		std::string text;
	} cases[] = {
		{"a key given twice", all + "save" + key},
		{"an unknown name", all + "colour" + key},
		{"a key missing", "content" + key + "save" + key},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string userKeys = scratch.file(std::string(c.name) + ".conf");
		testsupport::writeFile(userKeys, c.text);
		const std::string refusal = testsupport::thrownMessage<lang::Exception>(
			[&] { GameKeys::loadFile(userKeys.c_str()); });
		ASSERT_FALSE(refusal.empty());

		const std::string build = folder(c.name);
		const std::string output = scratch.file("keys-output.txt");
		EXPECT_NE(0, demoscript::runShell("ENGINE_DEMO_KEYS=" + quoted(userKeys) + " " + quoted(ENGINE_DATA_MAKER) +
				" keys " + quoted(build + "/keys.conf"), output));
		EXPECT_NE(std::string::npos, testsupport::readFile(output).find(refusal)) << testsupport::readFile(output);
		EXPECT_EQ("<missing>", testsupport::readFile(build + "/keys.conf"));
	}
}

TEST_F(DemoKeysTest, ProgressSavedByOneBuildReadsBackInAnother)
{
	// The built data set was packed with its build's keys: here they stand for the user's.
	const std::string userKeys = scratch.file("user-keys.conf");
	testsupport::writeFile(userKeys, testsupport::readFile(ENGINE_DEMO_DIR "/keys.conf"));
	const std::string first = folder("first");
	const std::string second = folder("second");
	testsupport::writeFile(second + "/keys.conf", hosttest::keysFileText());
	for (const std::string& build : {first, second})
		ASSERT_EQ(0, symlink(ENGINE_DEMO_DIR "/data_iphone", (build + "/data_iphone").c_str()));
	ASSERT_TRUE(runKeysSteps({first, second}, "ENGINE_DEMO_KEYS=" + quoted(userKeys)));

	demorun::GameRunOptions options;
	options.documents = scratch.file("documents");
	options.screenshot = scratch.file("last.png");
	options.output = scratch.file("output.txt");
	options.frames = 5;
	options.bundle = first;
	const demorun::GameRun onFirst = demorun::runGame(options);
	ASSERT_EQ(0, onFirst.status) << onFirst.output;
	const double playedOnFirst = savedPlayTime(options.documents, first + "/keys.conf");
	ASSERT_GT(playedOnFirst, 0.0) << "no progress saved";

	options.bundle = second;
	const demorun::GameRun onSecond = demorun::runGame(options);
	ASSERT_EQ(0, onSecond.status) << onSecond.output;
	// The second build read the first one's progress and added to it: nothing was set aside.
	EXPECT_GT(savedPlayTime(options.documents, second + "/keys.conf"), playedOnFirst) << onSecond.output;
	EXPECT_EQ("<missing>", testsupport::readFile(options.documents + "/settings.lua.corrupted"));
}

} // namespace

#endif
