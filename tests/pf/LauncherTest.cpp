// The URL launcher: what counts as a URL, that accepted URLs reach the opener whole and alone, and that the
// desktop's opener starts with every signal at its default, is never waited for and is reaped once it ends.
#include "pf/Launcher.h"
#include "pf/LauncherImpl.h"

#include "support/Processes.h"
#include "support/ScratchDir.h"
#include "support/SignalMasks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<std::string> g_opened;
bool g_accept = true;

bool recordingOpener(const char* url)
{
	g_opened.push_back(url);
	return g_accept;
}

bool throwingOpener(const char*)
{
	throw std::runtime_error("no desktop");
}

class LauncherTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_opened.clear();
		g_accept = true;
		pf::LauncherImpl::setOpener(&recordingOpener);
	}

	void TearDown() override { pf::LauncherImpl::setOpener(nullptr); }
};

TEST_F(LauncherTest, OnlySchemePrefixedTextIsAURL)
{
	const struct
	{
		const char* text;
		bool url;
	} cases[] = {
		{"https://example.org/", true},
		{"mailto:a@example.org", true},
		{"x-app+v1.2:open", true},
		{"a:", true},
		{"", false},
		{"-", false},
		{"--version", false},
		{"-https://example.org", false},
		{"example.org", false},
		{"/usr/bin/true", false},
		{"1abc:x", false},
		{"a b:c", false},
		{":nothing", false},
		{"ht%74p://x", false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.url, pf::LauncherImpl::isOpenableURL(c.text)) << "'" << c.text << "'";
	EXPECT_FALSE(pf::LauncherImpl::isOpenableURL(lang::String("http:\0x", 7))) << "a zero byte inside";
}

TEST_F(LauncherTest, AcceptedURLsReachTheOpenerUnchangedAndRefusedOnesNever)
{
	lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
	const char* const spaced = "https://example.org/a b;rm -rf ~ $(x) `y` \"z\"";
	EXPECT_TRUE(launcher->openURL(spaced));
	EXPECT_FALSE(launcher->openURL("--help"));
	EXPECT_FALSE(launcher->openURL("file.html"));
	ASSERT_EQ(1u, g_opened.size());
	EXPECT_EQ(spaced, g_opened[0]);

	g_accept = false;
	EXPECT_FALSE(launcher->openURL("https://example.org/"));
	EXPECT_EQ(2u, g_opened.size());
}

TEST_F(LauncherTest, FailingOpenerGivesFalseInsteadOfThrowing)
{
	pf::LauncherImpl::setOpener(&throwingOpener);
	lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
	EXPECT_FALSE(launcher->openURL("https://example.org/"));
}

/** How long the stand-in opener may take to start and say what it got, and to end once told to. */
const int OPENER_MS = 20000;
/** How often the test looks for the stand-in's file. */
const int LOOK_MS = 5;
/** How many times, each a hundredth of a second apart, the stand-in looks for the test's word before it ends. */
const int STAND_IN_LOOKS = 3000;

/**
 * A stand-in for the desktop's opener: writes its pid, its ignored and
 * blocked signals and its arguments beside itself, then waits (a while at
 * most) for the test's file "go" there before it ends. Perl keeps the mask
 * it was started with, which the system's shell clears.
 */
const std::string STAND_IN_OPENER = "#!/usr/bin/perl\n"
	"use File::Basename;\n"
	"my $here = dirname($0);\n"
	"open(my $status, '<', \"/proc/$$/status\") or exit 1;\n"
	"my @masks = grep { /^Sig(Ign|Blk):/ } <$status>;\n"
	"open(my $said, '>', \"$here/said.part\") or exit 1;\n"
	"print $said \"$$\\n\", @masks, scalar(@ARGV), ':', $ARGV[0] // '', \"\\n\";\n"
	"close($said);\n"
	"rename(\"$here/said.part\", \"$here/said\");\n"
	"for (my $i = 0; !-e \"$here/go\" && $i < " + std::to_string(STAND_IN_LOOKS) + "; ++$i) {\n"
	"\tselect(undef, undef, undef, 0.01);\n"
	"}\n";

/** The desktop's opener found on PATH in a scratch folder of the test's, first. */
class DesktopOpenerTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"opener"};
	const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";

	void SetUp() override
	{
		ASSERT_TRUE(testsupport::writeFile(scratch.file("xdg-open"), STAND_IN_OPENER));
		ASSERT_EQ(0, chmod(scratch.file("xdg-open").c_str(), 0700));
		setenv("PATH", (scratch.path() + ":" + savedPath).c_str(), 1);
	}

	void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

	/** What the stand-in said it got, once it said it; empty when it did not in time. */
	std::string said() const
	{
		const std::string file = scratch.file("said");
		for (int waited = 0; access(file.c_str(), F_OK) != 0 && waited < OPENER_MS; waited += LOOK_MS)
			usleep(LOOK_MS * 1000);
		return access(file.c_str(), F_OK) == 0 ? testsupport::readFile(file) : std::string();
	}
};

TEST_F(DesktopOpenerTest, StartsWithEverySignalAtItsDefaultTakesTheURLWholeAndIsReapedUnwaited)
{
	const std::string url = "https://example.org/a b;rm -rf ~ $(x) `y` \"z\" \\n";
	bool accepted = false;
	{
		// The game ignores SIGPIPE; a library may block a signal.
		const testsupport::SignalsSetAside setAside(SIGPIPE, SIGUSR1);
		accepted = pf::LauncherImpl::openWithDesktop(url.c_str());
	}
	ASSERT_TRUE(accepted);
	const std::string state = said();
	ASSERT_FALSE(state.empty()) << "the opener was not started";
	const pid_t opener = static_cast<pid_t>(atol(state.c_str()));
	// The call came back while the opener still waits for the test's word.
	EXPECT_NE(0, testsupport::processState(opener)) << state;
	EXPECT_NE('Z', testsupport::processState(opener)) << state;
	ASSERT_NE(std::string::npos, state.find("SigBlk:")) << state;
	EXPECT_FALSE(testsupport::signalInMask(state, "SigIgn", SIGPIPE)) << state;
	EXPECT_FALSE(testsupport::signalInMask(state, "SigBlk", SIGUSR1)) << state;
	EXPECT_NE(std::string::npos, state.find("\n1:" + url + "\n")) << state;

	ASSERT_TRUE(testsupport::writeFile(scratch.file("go"), ""));
	EXPECT_TRUE(testsupport::waitUntilGone(opener, OPENER_MS))
		<< "the opener was left unreaped, state " << testsupport::processState(opener);
}

TEST_F(DesktopOpenerTest, NoOpenerOnThePathIsAFailure)
{
	setenv("PATH", scratch.file("empty").c_str(), 1);
	EXPECT_FALSE(pf::LauncherImpl::openWithDesktop("https://example.org/"));
}

} // namespace
