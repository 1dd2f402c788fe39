// A short seeded run of the soak: random input and force-closes never crash, freeze or fail the window game.
#include "DemoRunSupport.h"
#include "DemoScriptSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#if defined(ENGINE_GAME_EXE) && defined(ENGINE_SOAK)

namespace
{

using demoscript::quoted;

/**
 * The soak plays two games, each force-closed on the way (--games), however long the game takes to
 * start; it needs some 30 seconds, and gives up after SOAK_SECONDS.
 */
const int GAMES = 2;
const int SOAK_SECONDS = 120;
const int CLOSE_EVERY_SECONDS = 10;
/** A game under the sanitizers on a busy machine answers within this; a frozen one never does. */
const int HANG_SECONDS = 45;
/**
 * How long the whole soak may take before the test ends it as stuck: the longest play it gives itself,
 * with the X server's start and the last game's exit within the soak's own limits (20 and 60 s), and
 * more for a busy machine. Below the test's own limit (long_test_timeout in tests/gameapp/libs.cmake),
 * so that the test can say what the soak had found.
 */
const int SOAK_LIMIT_SECONDS = 300;

/** The number the report gives for a count ("games started 2"); -1 when it gives none. */
int reported(const std::string& report, const std::string& what)
{
	std::smatch match;
	if (!std::regex_search(report, match, std::regex("\n  " + what + " +([0-9]+)\n")))
		return -1;
	return std::stoi(match[1]);
}

/** The ends of the games' logs that a soak kept below folder (it keeps them when it found a fault). */
std::string keptLogs(const std::string& folder)
{
	const size_t most = 4000;
	std::string text;
	for (const std::string& soak : testsupport::listFolder(folder))
	{
		for (const std::string& name : testsupport::listFolder(folder + "/" + soak))
		{
			if (name.rfind("game-", 0) != 0)
				continue;
			const std::string log = testsupport::readFile(folder + "/" + soak + "/" + name);
			text += "\n== " + name + "\n" + (log.size() > most ? log.substr(log.size() - most) : log);
		}
	}
	return text;
}

TEST(WindowSoakTest, ASeededRunOfRandomInputAndForceClosesFindsNoFault)
{
	REQUIRE_TOOL("Xvfb");
	testsupport::ScratchDir scratch{"soak"};
	const std::string output = scratch.file("soak.txt");
	// Its logs go below the scratch folder; unset sanitizer settings of the caller's would replace the soak's.
	const std::string command = "unset ASAN_OPTIONS LSAN_OPTIONS; TMPDIR=" + quoted(scratch.path()) + " " +
		quoted(ENGINE_SOAK) + " --seed 1 --games " + std::to_string(GAMES) + " --seconds " +
		std::to_string(SOAK_SECONDS) + " --close-every " + std::to_string(CLOSE_EVERY_SECONDS) +
		" --hang-seconds " + std::to_string(HANG_SECONDS) + " " +
		quoted(ENGINE_GAME_EXE) + " " + quoted(ENGINE_DEMO_DIR);
	const int status = demoscript::runShell(command, output, SOAK_LIMIT_SECONDS);
	const std::string report = testsupport::readFile(output);

	EXPECT_EQ(0, status) << report << keptLogs(scratch.path());
	EXPECT_NE(std::string::npos, report.find("\nsoak: PASS (0 faults)\n")) << report;
	// The game window was force-closed on the way, the game saved and ended, and started again.
	EXPECT_EQ(GAMES, reported(report, "games started")) << report;
	EXPECT_EQ(GAMES, reported(report, "games closed, exit 0")) << report;
	EXPECT_GT(reported(report, "clicks"), 0) << report;
}

} // namespace

#endif
