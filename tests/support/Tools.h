// Outside tools that tests run to make their fixtures (lame, 7zz, ffmpeg): a skip at a desk, a failure in CI.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport
{

/** Whether the command is on the PATH. */
inline bool haveTool(const std::string& name)
{
	return system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

/** Whether the tests run under CI (CI=true), where every tool they use is installed on purpose. */
inline bool runningUnderCI()
{
	const char* ci = getenv("CI");
	return ci && strcmp(ci, "true") == 0;
}

} // testsupport

/**
 * Ends the running test (or its SetUp) when the tool is missing: skipped on a developer's machine,
 * failed under CI, so a package dropped from scripts/install-packages.sh cannot pass unnoticed.
 */
#define REQUIRE_TOOL(name)                                                                         \
	do                                                                                             \
	{                                                                                              \
		if (!testsupport::haveTool(name))                                                          \
		{                                                                                          \
			if (testsupport::runningUnderCI())                                                     \
				FAIL() << (name) << " is not installed, and CI must run every test";               \
			GTEST_SKIP() << (name) << " is not installed";                                         \
		}                                                                                          \
	} while (0)
