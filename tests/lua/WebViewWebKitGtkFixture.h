// Shared ground of the WebKitGTK page tests: scripts, a data folder with one page, the shell's loop, page processes.
#pragma once

#include "LuaTestSupport.h"
#include "lang/Ptr.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"
#include "pf/WebViewBackend.h"
#include "pf/WebViewHostClient.h"
#include "support/Processes.h"
#include "support/ScratchDir.h"
#include "support/WebViewLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace webkitgtktest
{

using luatest::run;
using testsupport::childProcessesOf;
using testsupport::parentOf;

const char* const BRIDGE_PAGE =
	"<html><head><title>Bridge</title></head><body><p id='out'>none</p>\n"
	"<script>function start() { callLuaFunction(\"hello(42, 'hi there')\"); return 'started'; }</script>\n"
	"</body></html>\n";

/** The game's line for a script that wants a result of a page still busy with one it gave up. */
const char* const BUSY_LINE = "A web page's script gave no result: the page is still busy with an earlier one\n";

/**
 * Longest wait for one step of a page: a step takes a second or two on an
 * idle machine and several on a busy one; only a stuck page takes this long.
 */
const std::chrono::seconds STEP_LIMIT(90);

/** Scripts, a data folder with one page, and GTK's events pumped as the shell's loop does. */
class WebKitGtkFixture : public ::testing::Test
{
protected:
	testsupport::ScratchDir scratch{"wvg"};
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	lua::WebViewLuaInterface webViews{state.ptr()};

	void SetUp() override
	{
		testsupport::startWebViews();
		mkdir(scratch.file("pages").c_str(), 0700);
		testsupport::writeFile(scratch.file("pages/bridge.html"), BRIDGE_PAGE);
		pf::PlatformInfo info = savedInfo;
		info.bundlePath = scratch.path().c_str();
		info.setSetting("modules", ENGINE_MODULE_DIR);
		pf::PlatformInfo::set(info);
		run(*state, "loads = {}\n"
					"function recordLoad(h, ok, title) loads[#loads + 1] = tostring(ok) .. ',' .. title end\n");
	}

	void TearDown() override
	{
		run(*state, "if v then v:delete() end");
		pump();
		testsupport::stopWebViews();
		pf::PlatformInfo::set(savedInfo);
	}

	/** One pass of the shell's loop. */
	void pump() { testsupport::pumpWebViews(); }

	/** Runs passes until the Lua condition holds; false when it did not within the limit. */
	bool pumpUntil(const std::string& condition) { return testsupport::pumpWebViewsUntil(*state, condition, STEP_LIMIT); }

	/**
	 * Runs passes until the standard error captured so far holds text (the
	 * capture's file, read anew); false when it did not within the limit.
	 */
	bool pumpUntilSaid(const std::string& text)
	{
		return testsupport::pumpWebViewsUntil(
			[&] { return testsupport::readFile("/proc/self/fd/2").find(text) != std::string::npos; }, STEP_LIMIT);
	}

	/** Reads the page's events until one waits in the main-thread queue, unrun; false when not one did in time. */
	bool readUntilAnEventWaits()
	{
		const auto deadline = std::chrono::steady_clock::now() + STEP_LIMIT;
		while (pf::MainThreadQueue::pending() == 0 && std::chrono::steady_clock::now() < deadline)
			pf::MainThreadQueue::tick();
		return pf::MainThreadQueue::pending() == 1;
	}

	std::string global(const std::string& expression) { return testsupport::luaValue(*state, expression); }
};

/** The page tests that need an X display: the test environment's. */
class WebViewWebKitGtkTest : public WebKitGtkFixture
{
protected:
	void SetUp() override
	{
		const char* display = getenv("ENGINE_TEST_X_DISPLAY");
		if (!display || !*display)
			GTEST_SKIP() << "no X display: run the tests through scripts/test-env.sh, which starts Xvfb";
		setenv("DISPLAY", display, 1);
		WebKitGtkFixture::SetUp();
	}
};

/** The page tests that hold the game's clock: whenever the game reads it, onClock runs first. */
class WebViewHeldClockTest : public WebViewWebKitGtkTest
{
protected:
	/** What happens whenever the game reads its clock: the test's way into the game's waits. */
	std::function<void()> onClock;

	/** What the game's clock reads, after onClock. */
	virtual std::chrono::steady_clock::time_point gameTime() = 0;

	void SetUp() override
	{
		WebViewWebKitGtkTest::SetUp();
		if (IsSkipped())
			return;
		useWebViews(pf::GameWindowPlacement(), pf::GameWindowId());
	}

	/** Pages from now on go over the game window at placement, whose X id gameWindow gives, on the game's clock. */
	void useWebViews(pf::GameWindowPlacement placement, pf::GameWindowId gameWindow)
	{
		pf::useWebKitGtkWebViews(std::move(placement), std::move(gameWindow), [this] {
			if (onClock)
				onClock();
			return gameTime();
		});
	}
};

/** A page that loads, then loops in a script of its own for good half a second later. */
const char* const HELD_AFTER_LOAD_PAGE =
	"<html><head><title>Held</title></head><body><p>held</p>\n"
	"<script>setTimeout(function() { for (;;) {} }, 500);</script></body></html>\n";

/** A page that loops in a script in its head: it never loads. */
const char* const HELD_IN_HEAD_PAGE =
	"<html><head><title>Head</title><script>for (;;) {}</script></head><body><p>never</p></body></html>\n";

/**
 * How long the processes of a page may outlive it (its view deleted, the
 * game ended): they are ended with it, so only the system's own work of
 * ending a process is left.
 */
const std::chrono::seconds OUTLIVE_LIMIT(5);

/** The processes below pid: its children, theirs, and so on. */
inline std::vector<pid_t> descendantsOf(pid_t pid)
{
	std::vector<pid_t> found = childProcessesOf(pid);
	for (size_t i = 0; i < found.size(); ++i)
		for (pid_t child : childProcessesOf(found[i]))
			found.push_back(child);
	return found;
}

/** The name the toolkit's web process shows in /proc (its first 15 characters, as the system keeps them). */
const char* const WEB_PROCESS_NAME = "WebKitWebProces";

/** The toolkit's web processes among the processes below the page's process page. */
inline std::vector<pid_t> webProcessesOf(pid_t page)
{
	std::vector<pid_t> found;
	for (pid_t pid : descendantsOf(page))
		if (testsupport::readFile("/proc/" + std::to_string(pid) + "/comm") == std::string(WEB_PROCESS_NAME) + "\n")
			found.push_back(pid);
	return found;
}

/** The toolkit's web process of the page's process page, or 0 while it has none. */
inline pid_t webProcessOf(pid_t page)
{
	const std::vector<pid_t> found = webProcessesOf(page);
	return found.empty() ? 0 : found[0];
}

/** The processor time the process has used, in milliseconds; 0 when it is gone. */
inline long long processorMs(pid_t pid)
{
	const std::vector<std::string> fields = testsupport::statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
	// User and system time are the 14th and 15th fields of the line, the 12th and 13th after the name.
	if (fields.size() < 13)
		return 0;
	return (std::stoll(fields[11]) + std::stoll(fields[12])) * 1000 / sysconf(_SC_CLK_TCK);
}

/** Whether the process is gone (or only waits to be reaped by whoever took it over). */
inline bool hasEnded(pid_t pid)
{
	const char state = testsupport::processState(pid);
	return state == 0 || state == 'Z';
}

/**
 * Waits up to OUTLIVE_LIMIT for the processes to end; the command lines of
 * those that did not, one a line (then killed), or empty.
 */
inline std::string outliving(const std::vector<pid_t>& processes)
{
	const auto deadline = std::chrono::steady_clock::now() + OUTLIVE_LIMIT;
	std::string left;
	for (pid_t pid : processes)
	{
		while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline)
			usleep(10000);
		if (hasEnded(pid))
			continue;
		std::string command = testsupport::readFile("/proc/" + std::to_string(pid) + "/cmdline");
		std::replace(command.begin(), command.end(), '\0', ' ');
		left += std::to_string(pid) + " " + command + "\n";
		kill(pid, SIGKILL);
	}
	return left;
}

/** The processes of this process's pages: its children that run the page's program. */
inline std::vector<pid_t> pageProcesses()
{
	std::vector<pid_t> found;
	for (pid_t pid : childProcessesOf(getpid()))
		if (testsupport::readFile("/proc/" + std::to_string(pid) + "/comm") ==
			std::string(pf::WEBVIEW_HOST_PROGRAM) + "\n")
			found.push_back(pid);
	return found;
}

} // webkitgtktest
