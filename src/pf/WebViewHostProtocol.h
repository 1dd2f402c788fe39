// The messages between the game and the page's process (webview-host): what each one asks or tells.
#pragma once

#include "pf/ProgramMessages.h"

#include <cstdint>

namespace pf
{

/** The page's messages, in the form of every message between the game and its programs. */
namespace webviewhost
{

using programmessages::Framing;
using programmessages::MAX_MESSAGE_BYTES;
using programmessages::MessageReader;
using programmessages::MessageWriter;
using programmessages::nextMessage;

/** What the game asks of the page's process. */
enum class Request : uint8_t
{
	LOAD_URL = 1,   // url
	LOAD_HTML,      // html, base url
	RELOAD,         //
	EVALUATE,       // id (0: no result wanted), script
	SET_ALPHA,      // alpha, seconds of the fade
	BRING_TO_FRONT, //
	PLACE,          // x, y, width, height: the window's rectangle on the screen in pixels
	DECIDE,         // id of a SHOULD_START_LOAD, 1 to load or 0 not to
	PING,           // asks for an ANSWER: the process still serves the page
};

/** What the page's process tells the game. */
enum class Event : uint8_t
{
	SHOULD_START_LOAD = 1, // id, link clicked (0 or 1), url
	DID_FINISH_LOAD,       //
	DID_FAIL_LOAD,         // cancelled (0 or 1)
	EVALUATED,             // id, has a value (0 or 1), value
	CLOSED,                // why: the page ended by accident; the process ends after it
	ANSWER,                // to a PING
	READY,                 // the page is made: the first message, once the toolkit has started
	TOO_LARGE,             // id of the EVALUATE whose result, or 0 when a navigation's address, was over the limit
	WORKING,               // id of an EVALUATE whose script has ended: its result is being made into a message
	STARTING,              // the toolkit is starting, at work on the process's main thread: before READY
	SCRIPTS_HELD,          // by (HeldBy): what holds the toolkit's web process, which left a look unanswered
	DIALOG_SHOWN,          // shown (1 or 0): a dialog of the page's own waits for the player, or no longer
};

/**
 * What holds a page's scripts, as its process judges it once a look at the
 * toolkit's web process has gone unanswered: the closing line names it.
 */
enum class HeldBy : int32_t
{
	NOTHING = 0, // the web process answers again
	OWN_SCRIPT,  // a script of the page's own runs on (a loop after its load, or in its head)
	GAME_SCRIPT, // a script of the game's runs on
	NO_ANSWER,   // the web process runs nothing at all: stopped, or blocked for good
};
const int32_t HELD_BY_LAST = static_cast<int32_t>(HeldBy::NO_ANSWER);

/**
 * How often the page's process says WORKING while it makes a script's
 * result into a message (seconds for tens of MiB on a busy machine): more
 * often than the game's quiet spell, so the game sees it at work.
 */
const int WORKING_BEAT_MS = 500;

/**
 * How much processor time the page's process may spend starting the
 * toolkit and making its page while it says STARTING each beat. A start
 * needs about the same processor time on a busy machine as on an idle one
 * (a second or two under the sanitizers), only spread over longer; one that
 * spends this much is stuck in a loop, and falls silent for the game.
 */
const int START_PROCESSOR_LIMIT_MS = 30000;

/**
 * How often the page's process looks whether the toolkit's web process
 * still runs the page's scripts, and how long a look may go unanswered
 * before the game hears that the page is held (SCRIPTS_HELD): the
 * toolkit's own judgement of its web process (three seconds) is made only
 * at input and navigation, so a page looping in a script of its own with
 * no one touching it would never be judged. A look is not judged while a
 * dialog of the page's waits for the player: the web process runs no
 * script until the answer.
 */
const int SCRIPTS_LOOK_MS = 1000;
const int SCRIPTS_UNANSWERED_MS = 3000;

} // webviewhost

} // pf
