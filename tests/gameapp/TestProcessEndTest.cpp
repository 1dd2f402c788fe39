// What a test starts on an X server of its own ends with the test's process, a killed one too.
#include "support/Processes.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "WindowedGameSupport.h"

#ifdef ENGINE_GAME_EXE

namespace
{

/** Set in the process that plays the killed test: the file it writes once its server and game run. */
const char* const KILLED_TEST_SIDE = "ENGINE_TEST_KILLED_SIDE";
/** How long the killed test may take to start its server and game, and these to end once it is killed. */
const int START_MS = 60000;
const int END_MS = 60000;
/** How often the test looks again. */
const int POLL_MS = 50;

/** Whether the process still runs: it is there and not a zombie waiting for whoever inherited it. */
bool running(pid_t pid)
{
	const std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
	const size_t nameEnd = stat.rfind(')');
	return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] != 'Z';
}

/**
 * The killed test's side: an X server and the game on it, then nothing until
 * it is killed. Its files go beside ready, in the folder of the test that
 * kills it, which removes them.
 */
[[noreturn]] void playKilledTest(const std::string& ready)
{
	testsupport::PrivateXServer server;
	const std::string documents = ready + ".documents";
	mkdir(documents.c_str(), 0755);
	const pid_t game = server.ok() ? windowedgame::start(server, documents, ready + ".game.txt") : -1;
	// Written whole, then named: the test waits for the name.
	if (game > 0 && testsupport::writeFile(ready + ".part", std::to_string(game)))
		rename((ready + ".part").c_str(), ready.c_str());
	for (;;)
		pause();
}

TEST(TestProcessEndTest, TheServerAndTheGameOfAKilledTestEndWithIt)
{
	if (const char* ready = getenv(KILLED_TEST_SIDE))
		playKilledTest(ready);
	REQUIRE_TOOL("Xvfb");
	testsupport::ScratchDir scratch("test-process-end");
	const std::string ready = scratch.file("ready");
	std::string filter = std::string("--gtest_filter=") +
		::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
		::testing::UnitTest::GetInstance()->current_test_info()->name();
	std::vector<std::string> variables = {std::string(KILLED_TEST_SIDE) + "=" + ready};
	for (char** e = environ; *e; ++e)
		variables.push_back(*e);
	std::vector<char*> envp;
	for (std::string& v : variables)
		envp.push_back(&v[0]);
	envp.push_back(nullptr);
	char self[] = "/proc/self/exe";
	char* argv[] = {self, &filter[0], nullptr};
	posix_spawn_file_actions_t output;
	posix_spawn_file_actions_init(&output);
	posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, scratch.file("killed-test.txt").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
	pid_t test = -1;
	ASSERT_EQ(0, posix_spawn(&test, self, &output, nullptr, argv, envp.data()));
	posix_spawn_file_actions_destroy(&output);
	testsupport::OwnedProcess killedTest(test);

	for (int waited = 0; waited < START_MS && access(ready.c_str(), F_OK) != 0; waited += POLL_MS)
		usleep(POLL_MS * 1000);
	const std::vector<pid_t> started = testsupport::childProcessesOf(test);
	ASSERT_EQ(0, access(ready.c_str(), F_OK)) << testsupport::readFile(scratch.file("killed-test.txt"));
	ASSERT_EQ(2u, started.size()) << "the killed test should run its X server and its game";

	killedTest.end();
	std::vector<pid_t> left = started;
	for (int waited = 0; waited < END_MS && !left.empty(); waited += POLL_MS)
	{
		usleep(POLL_MS * 1000);
		left.clear();
		for (pid_t pid : started)
			if (running(pid))
				left.push_back(pid);
	}
	for (pid_t pid : left)
	{
		std::string name = testsupport::readFile("/proc/" + std::to_string(pid) + "/comm");
		name.erase(name.find_last_not_of('\n') + 1);
		ADD_FAILURE() << "process " << pid << " (" << name << ") outlived the test that started it";
		kill(pid, SIGKILL);
	}
}

} // namespace

#endif
