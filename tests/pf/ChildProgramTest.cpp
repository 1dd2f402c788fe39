// A program of the game's own started clean: only its socket and standard descriptors, answers whatever SIGCHLD;
// let go of, it ends by itself first where it can in the sanitizer build, never waited for by the one letting go.
#include "pf/ChildProgram.h"
#include "pf/ChildProgramReaper.h"
#include "pf/PlatformInfo.h"

#include "support/FailingCalls.h"
#include "support/Processes.h"
#include "support/ProgramLeaks.h"
#include "support/ScratchDir.h"
#include "support/SignalMasks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

/** How long a child may take to write its report, and to end once it was told to. */
const int CHILD_MS = 10000;

/** A program that writes to its socket which of the descriptors it was given are open, then waits for EOF. */
const char REPORTER[] = "#!/bin/sh\n"
	"for fd in \"$@\"; do if [ -e /proc/$$/fd/$fd ]; then echo \"open $fd\"; else echo \"closed $fd\"; fi; done >&3\n"
	"echo end >&3\n"
	"cat <&3 >/dev/null\n";

class ChildProgramTest : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	testsupport::ScratchDir scratch{"programs"};

	void SetUp() override
	{
		std::ofstream(scratch.file("reporter")) << REPORTER;
		ASSERT_EQ(0, chmod(scratch.file("reporter").c_str(), 0700));
		ASSERT_EQ(0, symlink(SIGNAL_STATE_REPORTER, scratch.file("signal-reporter").c_str()));
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", scratch.path().c_str());
		pf::PlatformInfo::set(info);
	}

	void TearDown() override { pf::PlatformInfo::set(savedInfo); }

	/** Everything the child writes until it says "end" (or closes its end). */
	static std::string readUntilEnd(int channel)
	{
		std::string text;
		while (text.find("end\n") == std::string::npos)
		{
			pollfd readable = {channel, POLLIN, 0};
			if (poll(&readable, 1, CHILD_MS) != 1)
				break;
			char buffer[256];
			const ssize_t got = read(channel, buffer, sizeof(buffer));
			if (got <= 0)
				break;
			text.append(buffer, static_cast<size_t>(got));
		}
		return text;
	}
};

TEST_F(ChildProgramTest, TheChildHoldsItsSocketAndNoneOfTheGamesOtherDescriptors)
{
	// A descriptor the game opened without close-on-exec, as libraries do, past the child's socket's number.
	const int opened = open("/dev/null", O_RDONLY);
	ASSERT_GE(opened, 0);
	const int inherited = fcntl(opened, F_DUPFD, pf::ChildProgram::CHANNEL_FD + 10);
	close(opened);
	ASSERT_GT(inherited, pf::ChildProgram::CHANNEL_FD);
	lang::String error;
	auto child = pf::ChildProgram::start("reporter",
		{std::to_string(pf::ChildProgram::CHANNEL_FD), std::to_string(inherited)},
		pf::ChildProgram::Output::DISCARD, &error);
	close(inherited);
	ASSERT_TRUE(child) << error.c_str();
	EXPECT_EQ("open 3\nclosed " + std::to_string(inherited) + "\nend\n", readUntilEnd(child->channel()));
	EXPECT_FALSE(child->hasEnded());
}

TEST_F(ChildProgramTest, TheAnswerArrivesAndTheEndIsSeenWhenSigchldIsIgnored)
{
	struct sigaction ignore = {}, saved = {};
	ignore.sa_handler = SIG_IGN;
	ASSERT_EQ(0, sigaction(SIGCHLD, &ignore, &saved));
	lang::String error;
	auto child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
	ASSERT_TRUE(child) << error.c_str();
	EXPECT_EQ("end\n", readUntilEnd(child->channel()));
	shutdown(child->channel(), SHUT_WR); // its cat sees the end of input and the program ends
	for (int i = 0; i < 1000 && !child->hasEnded(); ++i)
		usleep(10000);
	EXPECT_TRUE(child->hasEnded());
	sigaction(SIGCHLD, &saved, nullptr);
}

TEST_F(ChildProgramTest, AMissingProgramOrAnUntrustedFolderIsNamedInTheError)
{
	lang::String error;
	EXPECT_FALSE(pf::ChildProgram::start("no-such-program", {}, pf::ChildProgram::Output::KEEP, &error));
	EXPECT_NE(std::string::npos, std::string(error.c_str()).find(scratch.file("no-such-program")));
	EXPECT_NE(std::string::npos, std::string(error.c_str()).find("No such file or directory")) << error.c_str();

	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("modules", "relative/folder");
	pf::PlatformInfo::set(info);
	EXPECT_FALSE(pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::KEEP, &error));
	EXPECT_NE(std::string::npos, std::string(error.c_str()).find("absolute folder")) << error.c_str();
}

TEST_F(ChildProgramTest, ReleasingAChildThatStillRunsEndsIt)
{
	lang::String error;
	auto child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
	ASSERT_TRUE(child) << error.c_str();
	const pid_t pid = child->pid();
	EXPECT_EQ("end\n", readUntilEnd(child->channel()));
	child.reset();
	pf::ChildProgramReaper::awaitAll();
	EXPECT_NE(0, kill(pid, 0)); // ended and reaped: no such process, not even a zombie
}

TEST_F(ChildProgramTest, HowTheChildEndedIsToldInWords)
{
	const struct
	{
		const char* name;
		int signal; // 0: the game closes its end of the socket and the program exits by itself
		const char* told;
	} cases[] = {
		{"exited", 0, "exited with status 0"},
		{"killed", SIGTERM, "was ended by signal 15 (Terminated)"},
	};
	for (const auto& c : cases)
	{
		lang::String error;
		auto child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
		ASSERT_TRUE(child) << error.c_str();
		EXPECT_EQ("end\n", readUntilEnd(child->channel()));
		EXPECT_EQ("", child->howItEnded()) << c.name << ": it still runs";
		if (c.signal)
			kill(child->pid(), c.signal);
		else
			shutdown(child->channel(), SHUT_WR);
		EXPECT_TRUE(child->waitForEnd(CHILD_MS)) << c.name;
		EXPECT_EQ(c.told, child->howItEnded()) << c.name;
	}
}

TEST_F(ChildProgramTest, AnotherProgramTheGameStartsHoldsNoneOfTheChildsSocket)
{
	lang::String error;
	auto child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
	ASSERT_TRUE(child) << error.c_str();
	struct stat socket;
	ASSERT_EQ(0, fstat(child->channel(), &socket));
	const std::string gamesEnd = "socket:[" + std::to_string(socket.st_ino) + "]";

	// A program the game starts the plain way, which keeps every descriptor not closed on exec.
	int listing[2];
	ASSERT_EQ(0, pipe2(listing, O_CLOEXEC));
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, listing[1], STDOUT_FILENO);
	char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>("/proc/self/fd"), nullptr};
	pid_t other = -1;
	const int spawned = posix_spawnp(&other, "ls", &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	close(listing[1]);
	std::string descriptors;
	char buffer[512];
	for (ssize_t got; spawned == 0 && (got = read(listing[0], buffer, sizeof(buffer))) > 0;)
		descriptors.append(buffer, static_cast<size_t>(got));
	close(listing[0]);
	int status = -1;
	if (spawned == 0)
		waitpid(other, &status, 0);
	ASSERT_EQ(0, spawned);
	ASSERT_EQ(0, status) << descriptors;
	ASSERT_NE(std::string::npos, descriptors.find("pipe:[")) << "no listing of its descriptors: " << descriptors;
	EXPECT_EQ(std::string::npos, descriptors.find(gamesEnd)) << descriptors;
}

TEST_F(ChildProgramTest, TheChildStartsWithNoSignalIgnoredOrBlockedWhateverTheGamesSettings)
{
	std::unique_ptr<pf::ChildProgram> child;
	lang::String error;
	{
		const testsupport::SignalsSetAside setAside(SIGTERM, SIGUSR1);
		child = pf::ChildProgram::start("signal-reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
	}
	ASSERT_TRUE(child) << error.c_str();
	const std::string state = readUntilEnd(child->channel());
	ASSERT_NE(std::string::npos, state.find("SigBlk:")) << state;
	EXPECT_FALSE(testsupport::signalInMask(state, "SigIgn", SIGTERM)) << state;
	EXPECT_FALSE(testsupport::signalInMask(state, "SigBlk", SIGUSR1)) << state;
}

TEST_F(ChildProgramTest, WithoutAPidfdTheChildIsFollowedByItsPidEndedAndReapedAllTheSame)
{
	// The system refuses pidfds, as old kernels and some sandboxes do; each line says what the game saw.
	const std::string said = testsupport::inChildWithFailingCalls({{SYS_pidfd_open, ENOSYS}}, [] {
		std::string report;
		for (const auto disposition : {SIG_DFL, SIG_IGN})
		{
			struct sigaction action = {};
			action.sa_handler = disposition;
			sigaction(SIGCHLD, &action, nullptr);
			const std::string setting = disposition == SIG_IGN ? "SIGCHLD ignored: " : "SIGCHLD default: ";
			lang::String error;
			// Released while it runs: killed and reaped, no process left, not even a zombie.
			auto child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
			if (!child)
				return report + setting + "not started: " + error.c_str();
			const pid_t pid = child->pid();
			report += setting + "told " + readUntilEnd(child->channel());
			report += setting + (child->hasEnded() ? "ended" : "runs") + "\n";
			child.reset();
			pf::ChildProgramReaper::awaitAll();
			report += setting + (kill(pid, 0) != 0 && errno == ESRCH ? "gone" : "left behind") + "\n";
			// Ended by itself: the end is waited for and reaped, and told where the system kept word of it.
			child = pf::ChildProgram::start("reporter", {}, pf::ChildProgram::Output::DISCARD, &error);
			if (!child)
				return report + setting + "not started: " + error.c_str();
			readUntilEnd(child->channel());
			shutdown(child->channel(), SHUT_WR);
			const bool ended = child->waitForEnd(CHILD_MS);
			const std::string how = child->howItEnded();
			report += setting + (ended ? "ended" : "still runs") + (how.empty() ? "" : ": " + how) + "\n";
		}
		return report;
	});
	SKIP_WITHOUT_CALL_FILTER(said);
	EXPECT_EQ("SIGCHLD default: told end\n"
		"SIGCHLD default: runs\n"
		"SIGCHLD default: gone\n"
		"SIGCHLD default: ended: exited with status 0\n"
		"SIGCHLD ignored: told end\n"
		"SIGCHLD ignored: runs\n"
		"SIGCHLD ignored: gone\n"
		"SIGCHLD ignored: ended\n",
		said);
}

/** A program that says it runs, then, once its socket ends, leaves a mark in the file it is given; or stays. */
const char MARKER[] = "#!/bin/sh\n"
	"echo end >&3\n"
	"if [ \"$2\" = stays ]; then exec sleep 600; fi\n"
	"cat <&3 >/dev/null\n"
	"echo ended > \"$1\"\n";

TEST_F(ChildProgramTest, ReleasedInTheSanitizerBuildAChildMayEndByItselfFirstElseItIsKilled)
{
	// Ending by itself, a program of the game's checks its leaks, which a kill skips; without a leak check,
	// nothing waits.
	const struct
	{
		const char* name;
		bool stays;
		bool endsByItself;
	} cases[] = {
		{"ends", false, pf::ChildProgram::checksLeaks()},
		{"stays", true, false},
	};
	std::ofstream(scratch.file("marker")) << MARKER;
	ASSERT_EQ(0, chmod(scratch.file("marker").c_str(), 0700));
	for (const auto& c : cases)
	{
		const std::string mark = scratch.file(std::string("mark-") + c.name);
		lang::String error;
		auto child = pf::ChildProgram::start("marker", {mark, c.name}, pf::ChildProgram::Output::DISCARD, &error);
		ASSERT_TRUE(child) << error.c_str();
		const pid_t pid = child->pid();
		ASSERT_EQ("end\n", readUntilEnd(child->channel())) << c.name;
		child.reset();
		pf::ChildProgramReaper::awaitAll();
		EXPECT_EQ(c.endsByItself, testsupport::readFile(mark) == "ended\n") << c.name;
		EXPECT_NE(0, kill(pid, 0)) << c.name << ": left behind";
	}
}

TEST_F(ChildProgramTest, LetGoOfWhileStoppedItIsLeftToEndAwayFromTheCaller)
{
	// The dialog program, which leaks as it starts here and checks its leaks as it ends by itself. Stopped,
	// it can end only once continued: the caller must not wait for that, nor kill it where it may check them.
	ASSERT_EQ(0, symlink(ENGINE_PROGRAM_DIR "/alertbox-dialog", scratch.file("alertbox-dialog").c_str()));
	const bool endsByItself = pf::ChildProgram::checksLeaks();
	const testsupport::LeakingPrograms leaking(scratch.file("reports"));
	lang::String error;
	auto child = pf::ChildProgram::start(
		"alertbox-dialog", {std::to_string(getpid())}, pf::ChildProgram::Output::DISCARD, &error);
	ASSERT_TRUE(child) << error.c_str();
	const pid_t pid = child->pid();
	ASSERT_EQ(0, kill(pid, SIGSTOP));
	ASSERT_TRUE(testsupport::waitForState(pid, 'T', CHILD_MS));
	child.reset();
	EXPECT_EQ(endsByItself ? 'T' : 0, testsupport::processState(pid));
	kill(pid, SIGCONT);
	pf::ChildProgramReaper::awaitAll();
	EXPECT_EQ(0, testsupport::processState(pid)) << "left behind";
	EXPECT_EQ(endsByItself, leaking.reports().find(leaking.leakLine(1)) != std::string::npos) << leaking.reports();
}

} // namespace
