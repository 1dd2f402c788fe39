// Running the project's build and run scripts, and the data set's maker, from the demo tests through the shell.
#pragma once

#include "DemoRunSupport.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#ifdef ENGINE_GAME_EXE

namespace demoscript
{

/** The text as one word of a shell command line. */
inline std::string quoted(const std::string& text)
{
	std::string word = "'";
	for (char c : text)
		word += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return word + "'";
}

/**
 * Runs a shell command line with both its output streams in outputFile; the command is ended when it
 * runs longer than limitSeconds, by default as long as a demo run may. Its exit status (124: ended at the
 * limit), -1 when it did not exit by itself.
 */
inline int runShell(const std::string& command, const std::string& outputFile,
	int limitSeconds = demorun::RUN_SECONDS)
{
	const std::string line = "timeout -k 5 " + std::to_string(limitSeconds) + " sh -c " + quoted(command) + " >" +
		quoted(outputFile) + " 2>&1";
	const int status = std::system(line.c_str());
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/** A new folder of that name in the scratch folder. */
inline std::string newFolder(const testsupport::ScratchDir& scratch, const std::string& name)
{
	EXPECT_EQ(0, mkdir(scratch.file(name).c_str(), 0755)) << name;
	return scratch.file(name);
}

/**
 * A build folder as scripts/run-game.sh expects one, in the scratch folder: the built game and data set,
 * linked. What a run writes into its build folder lands there.
 */
inline std::string linkedBuildFolder(const testsupport::ScratchDir& scratch)
{
	const std::string build = newFolder(scratch, "build");
	EXPECT_EQ(0, mkdir((build + "/src").c_str(), 0755));
	EXPECT_EQ(0, symlink(ENGINE_GAME_EXE, (build + "/src/game").c_str()));
	EXPECT_EQ(0, symlink(ENGINE_DEMO_DIR, (build + "/demo").c_str()));
	return build;
}

} // demoscript

#endif
