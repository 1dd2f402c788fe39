// The demo game started in a window on an X server of the test's own, with a documents folder of its own.
#pragma once

#include "support/PrivateXServer.h"

#include <string>

#ifdef ENGINE_GAME_EXE

namespace windowedgame
{

/** The demo's window title. */
const char* const GAME_TITLE = "blockglider";
/** The file the game host saves the player's settings to at the end. */
const char* const SETTINGS_FILE = "settings.lua";
/** The settings of a player who has seen the intro, so no movie holds the first frames. */
const char SEEN_INTRO[] = "introSeen = true\naudioEnabled = false\n";

/**
 * Starts the game on the demo data set (or another bundle) as a client of server; its process id, or -1.
 * With checksLeaks the game and its programs check their leaks, the status left alone.
 */
inline pid_t start(const testsupport::PrivateXServer& server, const std::string& documents,
	const std::string& output, const std::string& bundle = ENGINE_DEMO_DIR, bool checksLeaks = false)
{
	// A run in a window ends with memory of SDL's desktop services (D-Bus) unfreed, a close included:
	// the sanitizer's leak report would take the place of the exit status the tests ask about.
	return server.startClient({ENGINE_GAME_EXE, bundle},
		{"ENGINE_DOCUMENTS=" + documents, "ENGINE_CONFIG=/dev/null",
			checksLeaks ? "LSAN_OPTIONS=exitcode=0" : "ASAN_OPTIONS=detect_leaks=0"},
		output);
}

} // windowedgame

#endif
