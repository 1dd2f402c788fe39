// Makes the game's web views pages shown by processes of their own (webview-host), placed over the game window.
#pragma once

#include <chrono>
#include <functional>

namespace pf
{

/**
 * Where the game window is: its top-left corner on the screen in pixels and
 * the pixels per game point; false when it is not known (then the corner is
 * the screen's and a point is a pixel).
 */
typedef std::function<bool(int* x, int* y, float* pixelsPerPoint)> GameWindowPlacement;

/** The X id of the window the game draws in, or 0 where it has none on X. */
typedef std::function<unsigned long()> GameWindowId;

/** The time the pages' limits are counted in: the steady clock's, or one that a test moves itself. */
typedef std::function<std::chrono::steady_clock::time_point()> WebViewClock;

/**
 * Makes new web views WebKitGTK pages placed by placement, whose windows
 * belong to the game's window (gameWindow): a window manager keeps them over
 * it, full screen too, and only over it. Each page runs in
 * a process of its own, WEBVIEW_HOST_PROGRAM (pf/ChildProgram.h), with its
 * own X connection: the game never loads the toolkit, and whatever happens to
 * that process or its windows ends that page only (its scripts hear a page
 * that failed to load, and the game prints one line saying why). The page's
 * messages are read from the shell's loop (a main-thread ticker per view);
 * only a script evaluation that wants its result waits for the page, until
 * EVALUATE_LIMIT_MS pass without a sign of it at work once it is made, and
 * then gives no result. Until that script's result comes, the page's later
 * scripts that want one are not sent and give none at once (one line says
 * so); a script that has not ended (its process says so before it makes the
 * result into a message) within SCRIPT_STUCK_LIMIT_MS has ended the page,
 * and until it has, that limit alone judges the page. So has a page whose
 * process says that its page has been held for as long (by a script of its
 * own, after its load or in its head, or of the game's, or by a web process
 * that runs nothing at all); the line names which. A dialog of the page's
 * own waits for the player: nothing ends the page for it, however long the
 * answer takes, though its process is asked and judged as ever. While the
 * page is held or a dialog waits, its scripts that want a result give none
 * at once. A page's
 * processes, the toolkit's too, end with it. Otherwise a page's
 * process is asked for a sign of life after PAGE_QUIET_MS of silence; one
 * that gives none within EVALUATE_LIMIT_MS, or that says nothing for
 * PAGE_START_LIMIT_MS before it has made its page (it says it is starting
 * while its start is at work), has ended the page.
 * Every byte of a message on its way, either way, is a sign of life, as is
 * the process's word that it is making a script's result into a message. A
 * request over the messages' size limit fails alone (a load as a failed one,
 * a script with no result), with a line saying why, and the page goes on.
 * Without a display, or where the program cannot be started (the reason is
 * printed), the view's loads report failure.
 */
void useWebKitGtkWebViews(GameWindowPlacement placement = GameWindowPlacement(),
	GameWindowId gameWindow = GameWindowId(), WebViewClock clock = WebViewClock());

/** The page's program, in the folder of the game's own programs. */
const char* const WEBVIEW_HOST_PROGRAM = "webview-host";

/**
 * How long a script evaluation that wants its result may hold the main
 * thread without a sign of the page at work, and how long a page's process
 * has to answer the game's question.
 */
const int EVALUATE_LIMIT_MS = 5000;
/**
 * How long a script given up at its limit may run on before its page is
 * ended as stuck, and how long a page may be held in a script of its own: a
 * script that never ends (a loop of the page's own) leaves the page's
 * process free to answer, but the page serves no script or player again.
 * Far above a healthy run's time, one making a large result on a busy
 * machine too.
 */
const int SCRIPT_STUCK_LIMIT_MS = 30000;
/** How long the page's process may be silent before the game asks whether it still serves the page. */
const int PAGE_QUIET_MS = 2000;
/**
 * How long the page's process may go without a word while it starts the
 * toolkit and makes the page: loading the toolkit, before it can say
 * anything, takes seconds on a busy machine.
 */
const int PAGE_START_LIMIT_MS = 30000;
/**
 * How long the page's process may take to end once its socket closed, so
 * the game can say how it ended: the toolkit's threads end one by one, and
 * slowly on a busy machine.
 */
const int PAGE_END_LIMIT_MS = 10000;

} // pf
