// The URL launcher: what counts as a URL, and that accepted URLs reach the opener whole and alone.
#include "pf/Launcher.h"
#include "pf/LauncherImpl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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

} // namespace
