// Running the game executable on the built demo data set in a child process, with a time limit.
#pragma once

#include "HostTestSupport.h"
#include "gr/ImageFiles.h"
#include "support/ScratchDir.h"

#include "gameapp/DataCipher.h"
#include "gameapp/GameKeys.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef ENGINE_GAME_EXE

extern char** environ;

namespace demorun
{

/** Frames of the demo run: the drag launches the glider at frame 70, and it needs about 40 to reach the tower. */
const int DEMO_FRAMES = 300;

/**
 * A run that has not ended by then has stalled; below the test's own time limit (tests/gameapp/libs.cmake),
 * so the test can say so. A run under the sanitizers on a busy machine takes about a quarter of it.
 */
const int RUN_SECONDS = 100;

/** The notice banner's dark red, as drawRect(0.6, 0.1, 0.1) writes it, and how far a pixel of it may be off. */
const int BANNER_RGB[3] = {153, 25, 25};
const int BANNER_TOLERANCE = 3;

/** Rows that lie inside the 28-pixel banner; its text covers only a small part of them. */
const int BANNER_BAND_FIRST_ROW = 4;
const int BANNER_BAND_END_ROW = 24;

/** The least share of the band, in percent, that is the banner's red when the banner shows. */
const int BANNER_BAND_PERCENT = 70;

/** Exit codes of the child before it becomes the game. */
const int CHILD_CANNOT_DROP_PRIVILEGES = 120;
const int CHILD_FOLDER_IS_WRITABLE = 121;
const int CHILD_CANNOT_START_GAME = 122;

/** What one run of the game printed and how it ended. */
struct GameRun
{
	int status = -1;  // the exit status, or -1 when the game did not exit by itself
	bool stalled = false;
	std::string output;
	std::string errors; // standard error, when the options gave it a file of its own
};

/** How to run the game. */
struct GameRunOptions
{
	std::string documents;   // the documents folder (ENGINE_DOCUMENTS)
	std::string screenshot;  // where the last frame goes
	std::string output;      // where stdout and stderr go
	std::string errorOutput; // where stderr goes instead, when not ""
	int frames = DEMO_FRAMES;
	std::string input;       // the scripted mouse steps the game plays; "" for none
	std::string bundle = ENGINE_DEMO_DIR;
	/** Further environment variables for the game, "NAME=value". */
	std::vector<std::string> environment;
	/** Bytes a file may grow to: writes beyond fail as on a full disk (and are not killed by SIGXFSZ). */
	rlim_t fileSizeLimit = RLIM_INFINITY;
	/**
	 * Run without the power to override file permissions, so that mode bits hold even for root. The run
	 * keeps its user, so it still reaches the build wherever the checkout lives (a private scratch folder
	 * of root's, say), while a folder without write permission refuses it.
	 */
	bool unprivileged = false;
	/** A folder that the child checks it cannot create files in before it starts the game; "" for none. */
	std::string mustNotWrite;
	/** Called when the run has not ended in time, before it is killed; its text joins the output. */
	std::function<std::string()> onStall;
};

/** The demo data set's keys. */
inline const GameKeys& demoKeys()
{
	static const GameKeys keys = GameKeys::loadFile(ENGINE_DEMO_DIR "/keys.conf");
	return keys;
}

/** The file decrypted with the demo's save key; "<not decrypted>" when it is missing or does not decrypt. */
inline std::string decryptedSave(const std::string& path)
{
	const std::string cipher = testsupport::readFile(path);
	return cipher == "<missing>" ? "<not decrypted>" : hosttest::decrypted(demoKeys().save, cipher);
}

/** Text encrypted with the demo's save key, as the game saves it. */
inline std::string encryptedSave(const std::string& text)
{
	return hosttest::encrypted(demoKeys().save, text);
}

/** Where a data set's bundle index puts one packed file. */
struct IndexRecord
{
	std::string dataFile; // the data file that holds it, beside the index
	int line = 0;         // counted from 1; 0 when the file is not in the index
	long offset = -1;
	long size = -1;
};

/** The index line of the packed file name: "data file,name,offset,size". */
inline IndexRecord indexRecord(const std::string& indexPath, const std::string& name)
{
	std::istringstream lines(testsupport::readFile(indexPath));
	std::string line;
	for (int number = 1; std::getline(lines, line); ++number)
	{
		std::vector<std::string> fields;
		std::istringstream parts(line);
		for (std::string field; std::getline(parts, field, ',');)
			fields.push_back(field);
		if (fields.size() == 4 && fields[1] == name)
			return {fields[0], number, std::stol(fields[2]), std::stol(fields[3])};
	}
	ADD_FAILURE() << name << " is not in " << indexPath;
	return IndexRecord();
}

/** Whether the run's summary line reports that many frames. */
inline ::testing::AssertionResult reportsFramesRun(const GameRun& run, int frames)
{
	if (run.output.find("Run: " + std::to_string(frames) + " frames at ") != std::string::npos)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "no summary of " << frames << " frames in\n" << run.output;
}

/** Whether the system loader's report (LD_DEBUG=libs) shows a library whose path holds name starting up. */
inline bool loads(const std::string& loaderReport, const std::string& name)
{
	return std::regex_search(loaderReport, std::regex("calling init: [^\\n]*" + name));
}

/** Whether the picture shows the demo's dark red notice banner across its top. */
inline ::testing::AssertionResult showsNoticeBanner(const std::string& png)
{
	int width = 0, height = 0;
	grtest::Pixels pixels;
	if (!grtest::readPNG(png, width, height, pixels))
		return ::testing::AssertionFailure() << "no picture at " << png;
	int red = 0, all = 0;
	for (int y = BANNER_BAND_FIRST_ROW; y < BANNER_BAND_END_ROW && y < height; ++y)
	{
		for (int x = 0; x < width; ++x, ++all)
		{
			const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
			bool matches = true;
			for (int channel = 0; channel < 3; ++channel)
				matches = matches && std::abs(p[channel] - BANNER_RGB[channel]) <= BANNER_TOLERANCE;
			red += matches ? 1 : 0;
		}
	}
	const bool shows = all > 0 && red * 100 >= all * BANNER_BAND_PERCENT;
	::testing::AssertionResult result = shows ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
	return result << red << " of " << all << " pixels of the top band are the banner's red";
}

/**
 * A bundle that is the demo's except for one file below it, which the test may replace: every other
 * entry on the way is a link to the demo's own.
 */
inline std::string bundleWithout(const testsupport::ScratchDir& scratch, const std::string& replaced)
{
	std::string from = ENGINE_DEMO_DIR;
	std::string to = scratch.file("bundle");
	mkdir(to.c_str(), 0755);
	std::string rest = replaced;
	for (;;)
	{
		const size_t slash = rest.find('/');
		const std::string step = rest.substr(0, slash);
		for (const std::string& name : testsupport::listFolder(from))
		{
			if (name != step)
				EXPECT_EQ(0, symlink((from + "/" + name).c_str(), (to + "/" + name).c_str())) << name;
		}
		if (slash == std::string::npos)
			break;
		from += "/" + step;
		to += "/" + step;
		mkdir(to.c_str(), 0755);
		rest = rest.substr(slash + 1);
	}
	return scratch.file("bundle");
}

#ifdef ENGINE_DATA_MAKER
/** The game logic that the demo data set was built from. */
inline std::string demoGameLogic()
{
	const std::string input = ENGINE_DEMO_INPUT;
	return testsupport::readFile(input.substr(0, input.rfind('/')) + "/scripts/gamelogic.lua");
}

/**
 * Puts text in place of the game logic of the data set at bundle (a copy of the demo's, or bundleWithout's
 * of the index): packed as the tools pack it, as a loose file that the index, the demo's less that
 * line, no longer names.
 */
inline ::testing::AssertionResult replaceGameLogic(const std::string& bundle, const std::string& text)
{
	const std::string data = bundle + "/data_iphone";
	const std::string source = bundle + "-gamelogic.lua";
	if (!testsupport::writeFile(source, text))
		return ::testing::AssertionFailure() << "cannot write " << source;
	const std::string command = std::string("mkdir -p '") + data + "/scripts' && '" + ENGINE_DATA_MAKER + "' pack '" +
		bundle + "/keys.conf' '" + source + "' '" + data + "/scripts/gamelogic.lua'";
	if (system(command.c_str()) != 0)
		return ::testing::AssertionFailure() << "failed: " << command;
	// The index may be a copy of the demo's or a link to it: a new file takes its place, the demo's stays.
	const std::string index = data + "/bundleIndex.idx";
	const std::string entries = testsupport::readFile(ENGINE_DEMO_DIR "/data_iphone/bundleIndex.idx");
	unlink(index.c_str());
	if (!testsupport::writeFile(
			index, std::regex_replace(entries, std::regex("[^\n]*,scripts/gamelogic\\.lua,[^\n]*\n"), "")))
		return ::testing::AssertionFailure() << "cannot write " << index;
	return ::testing::AssertionSuccess();
}
#endif

/**
 * Takes the powers to pass file permission checks from this process and from what it executes: from the
 * bounding set too, since root's exec would otherwise give them back.
 */
inline bool dropPermissionOverrides()
{
	const unsigned long powers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
	__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
	if (syscall(SYS_capget, &header, sets) != 0)
		return false;
	for (unsigned long power : powers)
	{
		if (prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0)
			return false;
		sets[0].effective &= ~(1u << power);
		sets[0].permitted &= ~(1u << power);
		sets[0].inheritable &= ~(1u << power);
	}
	return syscall(SYS_capset, &header, sets) == 0;
}

/**
 * The child's side: everything here was prepared before the fork, so only system calls run. probe is
 * the file that shows whether mustNotWrite can be written; "" when there is none.
 */
[[noreturn]] inline void becomeGame(const GameRunOptions& options, const std::vector<char*>& argv,
	const std::vector<char*>& envp, const std::string& probe)
{
	const int out = open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	const int err = options.errorOutput.empty()
		? out
		: open(options.errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (out >= 0)
		dup2(out, STDOUT_FILENO);
	if (err >= 0)
		dup2(err, STDERR_FILENO);
	if (options.fileSizeLimit != RLIM_INFINITY)
	{
		// An ignored signal stays ignored in the game: the write fails with EFBIG instead.
		signal(SIGXFSZ, SIG_IGN);
		const rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			_exit(CHILD_CANNOT_START_GAME);
	}
	if (options.unprivileged && geteuid() == 0 && !dropPermissionOverrides())
		_exit(CHILD_CANNOT_DROP_PRIVILEGES);
	if (!probe.empty())
	{
		const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (fd >= 0)
		{
			close(fd);
			unlink(probe.c_str());
			_exit(CHILD_FOLDER_IS_WRITABLE);
		}
	}
	execve(argv[0], argv.data(), envp.data());
	_exit(CHILD_CANNOT_START_GAME);
}

/**
 * Runs the game headless on the bundle with the options' documents folder and no settings file. A run
 * that has not ended after RUN_SECONDS is handed to onStall and killed; the result says so.
 */
inline GameRun runGame(const GameRunOptions& options)
{
	std::vector<std::string> args = {ENGINE_GAME_EXE, "--frames", std::to_string(options.frames), "--screenshot",
		options.screenshot};
	if (!options.input.empty())
	{
		args.push_back("--input");
		args.push_back(options.input);
	}
	args.push_back(options.bundle);

	std::vector<std::string> variables = {"ENGINE_DOCUMENTS=" + options.documents, "ENGINE_CONFIG=/dev/null"};
	variables.insert(variables.end(), options.environment.begin(), options.environment.end());
	for (char** e = environ; *e; ++e)
	{
		bool replaced = false;
		for (const std::string& v : variables)
			replaced = replaced || strncmp(*e, v.c_str(), v.find('=') + 1) == 0;
		if (!replaced)
			variables.push_back(*e);
	}

	std::vector<char*> argv, envp;
	for (std::string& a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string& v : variables)
		envp.push_back(&v[0]);
	envp.push_back(nullptr);
	const std::string probe = options.mustNotWrite.empty() ? std::string() : options.mustNotWrite + "/.probe";

	GameRun run;
	const pid_t child = fork();
	if (child < 0)
	{
		ADD_FAILURE() << "cannot fork";
		return run;
	}
	if (child == 0)
		becomeGame(options, argv, envp, probe);

	int status = 0;
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_SECONDS);
	pid_t ended = 0;
	while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	if (ended == 0)
	{
		run.stalled = true;
		const std::string stall = options.onStall ? options.onStall() : std::string();
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
		run.output = "<stalled for " + std::to_string(RUN_SECONDS) + " s> " + stall + "\n";
	}
	else if (WIFEXITED(status))
	{
		run.status = WEXITSTATUS(status);
	}
	run.output += testsupport::readFile(options.output);
	if (!options.errorOutput.empty())
		run.errors = testsupport::readFile(options.errorOutput);
	return run;
}

} // demorun

#endif
