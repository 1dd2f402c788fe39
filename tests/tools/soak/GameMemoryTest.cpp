// The soak's memory figure of a game: a forked child's shared pages count once, and its own memory counts.
#include "soak/GameProcess.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

/**
 * What the fake game touches and then shares with a forked child, and what the child touches of its own
 * (SHARED_MB and CHILD_OWN_MB in SoakFakeGame.cpp).
 */
const long SHARED_KB = 64 * 1024;
const long CHILD_OWN_KB = 32 * 1024;
const int WAIT_SECONDS = 30;
const int POLL_MS = 20;

/** Waits until the process's log holds the line; false when it ends or the wait runs out first. */
bool waitForLine(soak::GameProcess& process, const std::string& line)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WAIT_SECONDS);
	while (std::chrono::steady_clock::now() < deadline && process.poll() == soak::GameProcess::RUNNING)
	{
		if (testsupport::readFile(process.log()).find(line + "\n") != std::string::npos)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
	}
	return false;
}

TEST(GameMemoryTest, AForkedChildCountsItsOwnMemoryButNotThePagesItSharesWithTheGameAgain)
{
	testsupport::ScratchDir scratch{"soak-memory"};
	soak::GameProcess game({ENGINE_SOAK_FAKE_GAME}, {"FAKE_GAME=fork-memory"}, scratch.file("game.log"));
	ASSERT_TRUE(waitForLine(game, "touched")) << testsupport::readFile(game.log());
	const long alone = game.memoryKB();
	ASSERT_TRUE(waitForLine(game, "child touched")) << testsupport::readFile(game.log());
	// The child is up and has touched its own memory once it said so; the game's memory it shares. It leads a
	// process group of its own, as the game's programs do: it is the game's all the same.
	const long withChild = game.memoryKB();
	EXPECT_EQ(2u, game.processes().size());
	EXPECT_GE(alone, SHARED_KB);
	const std::string figures = "alone " + std::to_string(alone) + " kB, with its child " + std::to_string(withChild) + " kB";
	// The game's process alone would leave out the child's own memory, and half the shared pages.
	EXPECT_GE(withChild, alone + CHILD_OWN_KB * 3 / 4) << figures;
	// Summed whole for each process, the game would seem to have grown by all it had.
	EXPECT_LT(withChild, alone + CHILD_OWN_KB + SHARED_KB / 2) << figures;
	// Killed, the session's memory goes as its processes do: the child (a group of its own) a moment after the game.
	game.killAll();
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WAIT_SECONDS);
	while (game.memoryKB() != 0 && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
	EXPECT_EQ(0, game.memoryKB());
}

} // namespace
