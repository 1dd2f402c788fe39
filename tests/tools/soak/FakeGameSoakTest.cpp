// Short soaks of a fake game at fault on purpose: each fault is reported, and a sound fake passes.
#include "soak/GameProcess.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

/**
 * A soak that plays a set number of games (--games) or takes a set number of actions (--actions) ends
 * with the last of them, within seconds; this bounds it far beyond that, so that a stalled game makes
 * it fail, not hang.
 */
const int COUNTED_SOAK_BOUND_SECONDS = 90;
/**
 * Beyond the soak's own bound and its wait of a minute for the last game's end; a soak that stalls is
 * stopped here and fails.
 */
const int SOAK_DEADLINE_SECONDS = 170;
const int POLL_MS = 50;
/** The soak's judging of hangs, short so that a frozen fake is caught within seconds. */
const int HANG_SECONDS = 2;
/** More games than any of these soaks plays. */
const int MOST_GAMES = 10;
/**
 * Long enough for the soak to judge a game's memory by its rate (three parts of five samples or more,
 * their middles 20 s apart, after its first five seconds) were a busy machine to show its first frame
 * seconds late and sample it every three seconds instead of every one, and minutes short of judging it
 * by its growth over minutes.
 */
const int GROWTH_SOAK_SECONDS = 80;
/** A soak that ends before the window of a game that shows it late (LATE_WINDOW_MS in SoakFakeGame.cpp). */
const int SOAK_ENDING_BEFORE_A_LATE_WINDOW_SECONDS = 2;
/**
 * Actions enough that the seeded choices among them destroy a page's hidden windows, drag over it and
 * kill its connection several times each, however long they take.
 */
const int PAGE_SOAK_ACTIONS = 150;

struct SoakRun
{
	int status = -1;
	std::string report;
	/** The fake game's logs, which the soak keeps (--keep), one after another. */
	std::string logs;
};

/** The number the report gives for a count ("games started 2"); -1 when it gives none. */
int reported(const std::string& report, const std::string& what)
{
	std::smatch match;
	if (!std::regex_search(report, match, std::regex("\n  " + what + " +([0-9]+)\n")))
		return -1;
	return std::stoi(match[1]);
}

/** How many of the fake's processes said that their leak check ran. */
int leakChecksRun(const std::string& logs)
{
	const std::regex line("LeakSanitizer: the leak check of process [0-9]+ ran\n");
	return static_cast<int>(std::distance(std::sregex_iterator(logs.begin(), logs.end(), line), std::sregex_iterator()));
}

/**
 * Soaks the fake game with those behaviours for that long (at most, where the options count games or
 * actions), with the soak's options given (the game window force-closed only at the end where none say
 * otherwise). The logs are headed "== game N".
 */
SoakRun soakFake(const testsupport::ScratchDir& scratch, const std::string& behaviours, int seconds, unsigned seed = 1,
	const std::vector<std::string>& options = {})
{
	SoakRun run;
	std::vector<std::string> command = {ENGINE_SOAK, "--seed", std::to_string(seed), "--seconds",
		std::to_string(seconds), "--hang-seconds", std::to_string(HANG_SECONDS), "--keep"};
	command.insert(command.end(), options.begin(), options.end());
	command.push_back(ENGINE_SOAK_FAKE_GAME);
	command.push_back(scratch.path());
	// The soak's own sanitizer settings for the game, not the caller's.
	soak::GameProcess process(command,
		{"FAKE_GAME=" + behaviours, "TMPDIR=" + scratch.path(), "ASAN_OPTIONS", "LSAN_OPTIONS"}, scratch.file("soak.txt"));
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SOAK_DEADLINE_SECONDS);
	while (process.poll() == soak::GameProcess::RUNNING && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
	if (process.poll() == soak::GameProcess::EXITED)
		run.status = process.status();
	process.killAll();
	run.report = testsupport::readFile(scratch.file("soak.txt"));
	for (const std::string& soak : testsupport::listFolder(scratch.path()))
	{
		for (int game = 1; game <= MOST_GAMES; ++game)
		{
			const std::string log = scratch.file(soak + "/game-" + std::to_string(game) + ".log");
			if (testsupport::readFile(log) != "<missing>")
				run.logs += "== game " + std::to_string(game) + "\n" + testsupport::readFile(log);
		}
	}
	return run;
}

/** The options for a soak of that many games, each force-closed once it has been up a second. */
std::vector<std::string> closedGames(int games)
{
	return {"--games", std::to_string(games), "--close-every", "1"};
}

/** The soak judges the sanitizer build of the game: it finds a game that ran no leak check at fault. */
class FakeGameSoakTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		REQUIRE_TOOL("Xvfb");
#if !defined(__SANITIZE_ADDRESS__)
		GTEST_SKIP() << "the fake game has no leak check in a build without the address sanitizer";
#endif
	}

	testsupport::ScratchDir m_scratch{"soak-fake"};
};

TEST_F(FakeGameSoakTest, ASoundFakeThatSavesOnEachClosePasses)
{
	// Each game ends by itself within a second; the soak plays two, however long they take.
	const SoakRun run = soakFake(m_scratch, "save,life", COUNTED_SOAK_BOUND_SECONDS, 1, {"--games", "2"});
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("\nsoak: PASS (0 faults)\n")) << run.report;
	EXPECT_EQ(2, reported(run.report, "games ended by themselves, exit 0")) << run.report;
	EXPECT_NE(std::string::npos, run.report.find("\n  game 2: ended by itself\n")) << run.report;
	EXPECT_EQ(2, reported(run.report, "games started")) << run.report;
	EXPECT_EQ(2, leakChecksRun(run.logs)) << run.logs;
}

TEST_F(FakeGameSoakTest, AGameThatSavesNothingAfterAnEarlierGameSavedIsAFault)
{
	// Game 1 saves; the later ones find its save there and write none.
	const SoakRun run = soakFake(m_scratch, "save-once,life", COUNTED_SOAK_BOUND_SECONDS, 1, {"--games", "2"});
	EXPECT_EQ(1, run.status) << run.report;
	EXPECT_EQ(std::string::npos, run.report.find("game 1 exited 0 without saving")) << run.report;
	EXPECT_NE(std::string::npos, run.report.find("game 2 exited 0 without saving")) << run.report;
}

TEST_F(FakeGameSoakTest, AGameThatSavedWhilePlayingButNotAtItsCloseIsAFault)
{
	// Its save is newer than the one there when it started, but its close wrote none.
	const SoakRun run = soakFake(m_scratch, "save-in-play", COUNTED_SOAK_BOUND_SECONDS, 1, closedGames(1));
	EXPECT_EQ(1, run.status) << run.report;
	EXPECT_NE(std::string::npos, run.report.find("game 1 exited 0 without saving")) << run.report;
}

/** A way the soak force-closes the game window, its option, how its report says so and what the fake saw. */
struct CloseWay
{
	const char* name;
	const char* option;
	const char* reported;
	const char* seen;
};

void PrintTo(const CloseWay& way, std::ostream* out)
{
	*out << "--close-by " << way.option;
}

const CloseWay WINDOW_DESTROYED = {"WindowDestroyed", "window", "closed, its window destroyed",
	"fake game: its window destroyed"};
const CloseWay CONNECTION_KILLED = {"ConnectionKilled", "connection", "closed, its connection killed",
	"fake game: its connection lost"};
const CloseWay CLOSE_WAYS[] = {WINDOW_DESTROYED, CONNECTION_KILLED};

/** Whether game number game's log holds the text. */
bool gameLogHas(const SoakRun& run, int game, const std::string& text)
{
	const std::string head = "== game " + std::to_string(game) + "\n";
	const size_t from = run.logs.find(head);
	if (from == std::string::npos)
		return false;
	const size_t to = run.logs.find("== game ", from + head.size());
	const std::string log = run.logs.substr(from, to == std::string::npos ? std::string::npos : to - from);
	return log.find(text) != std::string::npos;
}

/** Whether the report and the fake's log both say that game number game was closed that way. */
bool closedBy(const SoakRun& run, int game, const CloseWay& way)
{
	return run.report.find("\n  game " + std::to_string(game) + ": " + way.reported + "\n") != std::string::npos &&
		gameLogHas(run, game, way.seen);
}

TEST_F(FakeGameSoakTest, ClosesOfTheGameWindowTakeTurnsWhereNoWayIsForced)
{
	const SoakRun run = soakFake(m_scratch, "save", COUNTED_SOAK_BOUND_SECONDS, 1, closedGames(3));
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_TRUE(closedBy(run, 1, WINDOW_DESTROYED)) << run.report << run.logs;
	EXPECT_TRUE(closedBy(run, 2, CONNECTION_KILLED)) << run.report << run.logs;
	EXPECT_TRUE(closedBy(run, 3, WINDOW_DESTROYED)) << run.report << run.logs;
	EXPECT_EQ(3, leakChecksRun(run.logs)) << run.logs;
}

class FakeGameClosedSoakTest : public FakeGameSoakTest, public ::testing::WithParamInterface<CloseWay>
{
protected:
	/** Soaks the fake for that many games, each closed the way the parameter says. */
	SoakRun soakClosed(const std::string& behaviours, unsigned seed, int games = 1)
	{
		std::vector<std::string> options = closedGames(games);
		options.insert(options.end(), {"--close-by", GetParam().option});
		return soakFake(m_scratch, behaviours, COUNTED_SOAK_BOUND_SECONDS, seed, options);
	}
};

TEST_P(FakeGameClosedSoakTest, ASoundFakeIsClosedTheWayAskedEachTimeJudgedAndPasses)
{
	const SoakRun run = soakClosed("save", 1, 2);
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("\nsoak: PASS (0 faults)\n")) << run.report;
	EXPECT_EQ(2, reported(run.report, "games closed, exit 0")) << run.report;
	EXPECT_TRUE(closedBy(run, 1, GetParam())) << run.report << run.logs;
	EXPECT_TRUE(closedBy(run, 2, GetParam())) << run.report << run.logs;
	EXPECT_EQ(2, leakChecksRun(run.logs)) << run.logs;
}

TEST_P(FakeGameClosedSoakTest, ALeakOfTheGamesOwnCodeInsideAGLibCallbackIsAFault)
{
	const SoakRun run = soakClosed("save,leak-in-callback", 2);
	EXPECT_EQ(1, run.status) << run.report << run.logs;
	// Its stack runs through GLib's dispatch, and names the callback of ours that made it.
	EXPECT_NE(std::string::npos, run.logs.find("libglib-2.0")) << run.logs;
	EXPECT_TRUE(std::regex_search(run.report, std::regex("game 1 leaked: Direct leak of [0-9]+ byte.*leakInCallback")))
		<< run.report << run.logs;
	// The leak check left the game's own status alone: its close saved and exited 0.
	EXPECT_EQ(std::string::npos, run.report.find("exited with")) << run.report;
	EXPECT_EQ(1, reported(run.report, "games closed, exit 0")) << run.report;
}

TEST_P(FakeGameClosedSoakTest, AFailedExitBesideALeakInsideSystemLibrariesIsAFault)
{
	const SoakRun run = soakClosed("save,system-leak,fail-exit", 3);
	EXPECT_EQ(1, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("game 1 exited with 1 (")) << run.report << run.logs;
	EXPECT_GE(reported(run.report, "leaks inside system libraries"), 1) << run.report << run.logs;
	EXPECT_EQ(std::string::npos, run.report.find("leaked:")) << run.report;
}

TEST_P(FakeGameClosedSoakTest, AGameThatLeavesPastItsLeakCheckIsAFault)
{
	const SoakRun run = soakClosed("save,exit-unchecked", 4);
	EXPECT_EQ(1, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("game 1 ended without running its leak check")) << run.report;
	EXPECT_EQ(1, reported(run.report, "games closed, exit 0")) << run.report;
}

TEST_P(FakeGameClosedSoakTest, AMemoryErrorIsAFaultThoughTheGameExitsZero)
{
	// The leak check's settings leave every sanitizer's report with the game's status: the report is judged.
	const SoakRun run = soakClosed("save,memory-error", 5);
	EXPECT_EQ(1, run.status) << run.report << run.logs;
	EXPECT_TRUE(
		std::regex_search(run.report, std::regex("game 1 printed: .*ERROR: AddressSanitizer: heap-buffer-overflow")))
		<< run.report << run.logs;
	EXPECT_EQ(std::string::npos, run.report.find("exited with")) << run.report;
}

INSTANTIATE_TEST_SUITE_P(EachWay, FakeGameClosedSoakTest, ::testing::ValuesIn(CLOSE_WAYS),
	[](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

TEST_F(FakeGameSoakTest, AMemoryErrorLeakUndefinedBehaviourOrExitOfItsOwnInAProgramIsAFault)
{
	// The program's standard error is discarded, as the page's is: its reports reach the soak all the same,
	// the undefined-behaviour checker's too. Its end the soak hears of from the game: one with a failure
	// status is a fault, one with status 0 is not.
	const struct
	{
		const char* behaviour;
		const char* fault;
		bool failureStatus;
	} programs[] = {
		{"program-memory-error", "soak_fake_game\\.[0-9]+ printed: .*ERROR: AddressSanitizer: heap-buffer-overflow",
			false},
		{"program-leak", "soak_fake_game\\.[0-9]+ leaked: Direct leak of [0-9]+ byte.*leakInCallback", false},
		{"program-undefined", "soak_fake_game\\.undefined\\.[0-9]+ printed: .*runtime error: signed integer overflow",
			true},
		{"program-exit", "webview-host ended by itself: its process exited with status 1 \\(", true},
	};
	for (const auto& program : programs)
	{
		SCOPED_TRACE(program.behaviour);
		const testsupport::ScratchDir scratch("soak-fake-program");
		const SoakRun run =
			soakFake(scratch, std::string("save,") + program.behaviour, COUNTED_SOAK_BOUND_SECONDS, 7, closedGames(1));
		EXPECT_EQ(1, run.status) << run.report << run.logs;
		EXPECT_TRUE(gameLogHas(run, 1, "fake game: its program ended")) << run.logs;
		EXPECT_TRUE(std::regex_search(run.report, std::regex(std::string("game 1's program ") + program.fault)))
			<< run.report << run.logs;
		EXPECT_EQ(program.failureStatus, run.report.find("its process exited with status 1 (") != std::string::npos)
			<< run.report << run.logs;
		// The game itself is sound.
		EXPECT_EQ(1, reported(run.report, "games closed, exit 0")) << run.report;
		EXPECT_EQ(std::string::npos, run.report.find("game 1 printed")) << run.report;
		EXPECT_EQ(std::string::npos, run.report.find("game 1 leaked")) << run.report;
	}
}

TEST_F(FakeGameSoakTest, FastGrowthOfAGameClosedBeforeItsGrowthOverMinutesIsJudgedIsAFault)
{
	const SoakRun run = soakFake(m_scratch, "save,grow", GROWTH_SOAK_SECONDS, 6);
	EXPECT_EQ(1, run.status) << run.report;
	EXPECT_NE(std::string::npos, run.report.find("the memory of game 1 grew fast")) << run.report;
	// The growth is its whole fault: what it held it freed before it closed.
	EXPECT_EQ(std::string::npos, run.report.find("leaked:")) << run.report;
}

TEST_F(FakeGameSoakTest, GrowthWhileTheFirstFrameLoadsIsNotJudgedHoweverLongItTakes)
{
	// It answers the pings of its start, then loads for 20 s as the game's first frame does on a busy
	// machine, answering none (within the hang limit given), and ends by itself once loaded.
	const SoakRun run = soakFake(m_scratch, "save,slow-start,life", COUNTED_SOAK_BOUND_SECONDS, 1,
		{"--games", "1", "--hang-seconds", "60"});
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("\nsoak: PASS (0 faults)\n")) << run.report;
	const std::regex notJudged("\n  game 1: [0-9]+ s, last [0-9]+ MB \\(too short to judge\\)\n");
	EXPECT_TRUE(std::regex_search(run.report, notJudged)) << run.report;
}

TEST_F(FakeGameSoakTest, AGameWhoseWindowShowsLateGetsInputBeforeItIsForceClosed)
{
	// Its window shows 8 s after its start, past the time (2 to 6 s) its force-close would be due were it
	// counted from the start; counted from the window, the soak has 4 s or more for its input.
	const SoakRun run = soakFake(m_scratch, "save,late-window", COUNTED_SOAK_BOUND_SECONDS, 1,
		{"--games", "1", "--close-every", "4"});
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_EQ(1, reported(run.report, "game windows destroyed")) << run.report;
	EXPECT_GT(reported(run.report, "clicks"), 0) << run.report;
}

TEST_F(FakeGameSoakTest, AGameWhoseWindowShowsOnlyAfterTheSoaksEndIsClosedOnceItShowsAndJudged)
{
	// Its window shows 8 s after its start, past the soak's end: the soak waits for it, then closes it as a
	// player does, and judges its end as any other's, not as a game that outlived its window.
	const SoakRun run = soakFake(m_scratch, "save,late-window", SOAK_ENDING_BEFORE_A_LATE_WINDOW_SECONDS);
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("\nsoak: PASS (0 faults)\n")) << run.report;
	EXPECT_EQ(1, reported(run.report, "games closed, exit 0")) << run.report;
	EXPECT_TRUE(closedBy(run, 1, WINDOW_DESTROYED)) << run.report << run.logs;
	EXPECT_EQ(1, leakChecksRun(run.logs)) << run.logs;
}

TEST_F(FakeGameSoakTest, AFreezeWhileADialogWithoutAProcessNameIsUpIsAHang)
{
	// Its dialog stays up, shown anew should the soak kill its connection.
	const SoakRun run = soakFake(m_scratch, "save,freeze", COUNTED_SOAK_BOUND_SECONDS, 1, {"--games", "1"});
	EXPECT_EQ(1, run.status) << run.report;
	EXPECT_NE(std::string::npos, run.logs.find("frozen with its dialog open")) << run.logs;
	EXPECT_NE(std::string::npos, run.report.find("game 1: answered no ping for " + std::to_string(HANG_SECONDS) + " s"))
		<< run.report;
}

TEST_F(FakeGameSoakTest, HiddenWindowsOfAPagesProcessAreDestroyedConnectionsKilledAndOpenPagesDragged)
{
	const SoakRun run = soakFake(
		m_scratch, "save,page", COUNTED_SOAK_BOUND_SECONDS, 1, {"--actions", std::to_string(PAGE_SOAK_ACTIONS)});
	EXPECT_EQ(0, run.status) << run.report << run.logs;
	EXPECT_GE(reported(run.report, "hidden windows destroyed"), 1) << run.report;
	EXPECT_GE(reported(run.report, "drags over its processes' windows"), 1) << run.report;
	EXPECT_NE(std::string::npos, run.logs.find("page: hidden window destroyed")) << run.logs;
	EXPECT_NE(std::string::npos, run.logs.find("page: drag")) << run.logs;
	// A page's connection killed, as xkill does: the page ends and the game shows it again.
	EXPECT_GE(reported(run.report, "its processes' connections killed"), 1) << run.report;
	EXPECT_NE(std::string::npos, run.logs.find("page: ended")) << run.logs;
	// Only the game's own window is pinged for hangs.
	EXPECT_EQ(std::string::npos, run.logs.find("page: pinged")) << run.logs;
}

} // namespace
