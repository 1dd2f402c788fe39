// The demo game in a window whose X display goes away, its leaks checked as it leaves: the display-loss tests' helpers.
#pragma once

#include "framework/LeakCheck.h"
#include "support/PrivateXServer.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace displayloss
{

/** How long the game may take to show its first frame, and to end once its display went away. */
const int START_MS = 60000;
const int END_MS = 60000;

/**
 * Starts the demo game as a client of server, its leaks checked as it leaves (in the sanitizer build)
 * with those settings (by default, whatever status the check would put in place of the game's, the game's
 * is kept), and said to be; environment ("NAME=value", DISPLAY included) comes before the rest.
 */
inline pid_t startLeakChecked(const testsupport::PrivateXServer& server, const std::string& documents,
	const std::string& output, const std::string& leakSettings = "exitcode=0",
	const std::vector<std::string>& environment = {})
{
	std::vector<std::string> variables = environment;
	variables.insert(variables.end(),
		{"ENGINE_DOCUMENTS=" + documents, "ENGINE_CONFIG=/dev/null", "ASAN_OPTIONS=detect_leaks=1",
			"LSAN_OPTIONS=" + leakSettings, std::string(framework::LEAK_CHECK_LINE_VARIABLE) + "=1"});
	return server.startClient({ENGINE_GAME_EXE, ENGINE_DEMO_DIR}, variables, output);
}

/** The line the sanitizer build prints once the leak check of that process ran. */
inline std::string leakCheckDone(pid_t process)
{
	char line[128];
	snprintf(line, sizeof(line), framework::LEAK_CHECK_DONE_FORMAT, static_cast<long>(process));
	return line;
}

/** Waits until the window shows more than black at its centre (the screen is black): the game draws its frames. */
inline bool waitForFrames(Display* display, Window window, int ms)
{
	const testsupport::ScreenRect rect = testsupport::screenRectOf(display, window);
	for (int waited = 0; waited < ms; waited += 50)
	{
		if (testsupport::drawnAt(display, window, rect.width / 2, rect.height / 2))
			return true;
		usleep(50 * 1000);
	}
	return false;
}

} // displayloss

#endif
