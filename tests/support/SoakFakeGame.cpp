// A tiny stand-in for the game that the soak's tests run in its place, at fault in the ways FAKE_GAME names.
//
// FAKE_GAME holds comma-separated behaviours:
//   save          its close writes settings.lua in ENGINE_DOCUMENTS (a new file renamed over the old)
//   save-once     as save, but only where no save is there yet: every later game saves nothing
//   save-in-play  writes the save as its window shows, and not at its close
//   life          ends by itself after LIFE_MS (else only when its window or its connection goes)
//   fail-exit     its close ends with status 1
//   exit-unchecked  its close ends past its leak check, as an exit straight to the system does
//   leak-in-callback  leaks a block of LEAK_BYTES each tick from a GLib timeout callback
//   system-leak   leaks SYSTEM_LEAKS blocks wholly inside system libraries: copies that the C library's
//                 strdup makes as the function of a thread, with no frame of the fake's own on its stack
//   memory-error  writes past the end of a block as it closes, after its save
//   grow          holds GROW_KB_PER_TICK more memory for each tick since it started, all of it used and
//                 freed at its close: growth, not a leak
//   slow-start    as it answers its first ping, starts as the game's first frame does on a busy machine:
//                 grows as grow does for START_MS, looking at no event, then goes on (life ends it only
//                 then)
//   late-window   shows its window only after LATE_WINDOW_MS, as the game's start does on a busy machine
//   freeze        after FREEZE_AFTER_MS, opens a dialog in a forked child (a window that names no process)
//                 that stays up, shown anew when its connection is killed, and stops answering pings
//   page          a forked child shows a page window (no process named) and a toolkit's two hidden windows,
//                 and makes each anew when it is destroyed; it prints "page: drag" for a drag over the
//                 page, "page: hidden window destroyed", and "page: pinged" should anyone ping it; a page
//                 whose connection was killed prints "page: ended" and shows again
//   program-memory-error, program-leak, program-undefined, program-exit
//                 before it shows its window, starts itself as a program of the game's (pf::ChildProgram,
//                 standard error discarded, as the page's program is) that writes past the end of a block,
//                 leaks one, overflows a signed number (undefined behaviour, which ends it with status 1),
//                 or exits with status 1 by itself, ending, its leaks checked, as the game's programs do;
//                 once it has ended, prints the game's line for a page that closed without saying why
//                 ("A web page closed: its process exited with status 1") and "fake game: its program ended"
//   fork-memory   no window: touches SHARED_MB of memory, prints "touched", forks a child that keeps it
//                 shared, leads a process group of its own (as the game's programs do), touches CHILD_OWN_MB
//                 of its own and prints "child touched", and waits to be killed
// The game window answers pings (_NET_WM_PING) and names its process (_NET_WM_PID), as the game's does. Its
// close, by its window destroyed or its connection killed (it prints "fake game: its window destroyed" or
// "fake game: its connection lost"), saves (where asked) and exits 0, running the sanitizer build's leak
// check on either way out, as the game's does.
#include "framework/LeakCheck.h"
#include "pf/ChildProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <pthread.h>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const int LIFE_MS = 1000;
const int FREEZE_AFTER_MS = 1000;
const int LEAK_BYTES = 100;
const int SYSTEM_LEAKS = 4;
/** Blocks its program leaks: several, so that a stale copy of one left on the stack cannot hide them all. */
const int PROGRAM_LEAKS = 4;
/** How long each wait for its program's end lasts before it waits again. */
const int PROGRAM_WAIT_MS = 1000;
const int SHARED_MB = 64;
const int CHILD_OWN_MB = 32;
const int PAGE_SIZE_BYTES = 4096;
/** How often the loop looks for events when there are none. */
const int TICK_MS = 10;
/** 4 MB a second at one tick each TICK_MS: four times the soak's rate. */
const int GROW_KB_PER_TICK = 40;
/** A start far longer than the soak's warm-up after a game's first answer, with samples enough to judge. */
const int START_MS = 20000;
/**
 * Past the force-close that the soak's test schedules (within 6 s), were it counted from the start, and
 * past the end of a soak of a few seconds.
 */
const int LATE_WINDOW_MS = 8000;
/** The status of a close that fails, and of its program's exit by itself. */
const int FAILED_EXIT_STATUS = 1;
const char SAVE_FILE[] = "settings.lua";

bool has(const std::string& behaviours, const char* name)
{
	const std::string list = "," + behaviours + ",";
	return list.find("," + std::string(name) + ",") != std::string::npos;
}

void sleepMs(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void say(const char* line)
{
	printf("%s\n", line);
	fflush(stdout);
}

/** Writes the save as the game does: a new file, renamed over the old one. */
void save(bool onlyWhereNone)
{
	const char* documents = getenv("ENGINE_DOCUMENTS");
	if (!documents)
		return;
	const std::string path = std::string(documents) + "/" + SAVE_FILE;
	if (onlyWhereNone && access(path.c_str(), F_OK) == 0)
		return;
	const std::string temporary = path + ".new";
	FILE* file = fopen(temporary.c_str(), "w");
	if (!file)
		return;
	fprintf(file, "return { pid = %d }\n", static_cast<int>(getpid()));
	fclose(file);
	rename(temporary.c_str(), path.c_str());
}

/** Where a leaked block is held for a moment, so that the compiler keeps it. */
void* volatile s_leaked = nullptr;

/**
 * Makes a block unreachable from then on: a leak made by the game's own code inside a GLib callback. One
 * each tick, so that a stale copy of one left on the stack cannot hide them all.
 */
gboolean leakInCallback(gpointer)
{
	void* block = malloc(LEAK_BYTES);
	memset(block, 1, LEAK_BYTES);
	s_leaked = block;
	s_leaked = nullptr;
	return G_SOURCE_CONTINUE;
}

/**
 * Leaks copies that the C library's strdup makes as the function of a thread: its stack holds no frame
 * of the fake's, and the copy it returns is never handed to the fake's code.
 */
void leakInsideSystemLibraries()
{
	const auto copy = reinterpret_cast<void* (*)(void*)>(reinterpret_cast<void (*)()>(strdup));
	for (int i = 0; i < SYSTEM_LEAKS; ++i)
	{
		pthread_t thread;
		if (pthread_create(&thread, nullptr, copy, const_cast<char*>("copy")) == 0)
			pthread_join(thread, nullptr);
	}
}

/** Memory held and used, one block for each tick since the start. */
std::vector<char*> g_held;

void growTo(long ticks)
{
	while (static_cast<long>(g_held.size()) < ticks)
	{
		char* block = static_cast<char*>(malloc(GROW_KB_PER_TICK * 1024));
		memset(block, 1, GROW_KB_PER_TICK * 1024);
		g_held.push_back(block);
	}
}

/** The game's first frame loading its data set: memory grows fast, and no event is looked at. */
void startSlowly()
{
	for (long tick = 1; tick <= START_MS / TICK_MS; ++tick)
	{
		growTo(tick);
		sleepMs(TICK_MS);
	}
}

Window makeWindow(Display* display, int x, int y, int width, int height, bool overrideRedirect, long events)
{
	XSetWindowAttributes attributes = {};
	attributes.override_redirect = overrideRedirect ? True : False;
	attributes.event_mask = events;
	attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
	return XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
		static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
		CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
}

void takePartInPings(Display* display, Window window)
{
	Atom ping = XInternAtom(display, "_NET_WM_PING", False);
	XSetWMProtocols(display, window, &ping, 1);
}

bool isPing(Display* display, const XEvent& event)
{
	return event.type == ClientMessage &&
		event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", False) &&
		static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "_NET_WM_PING", False);
}

/**
 * A dialog of a process of the game's own, as the scores dialog is: its window names no process. It stays
 * up: a window destroyed from outside is made anew (a killed connection ends the process).
 */
[[noreturn]] void runDialog()
{
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		_exit(1);
	for (;;)
	{
		const Window window = makeWindow(display, 300, 300, 200, 100, false, StructureNotifyMask);
		XMapWindow(display, window);
		XFlush(display);
		XEvent event;
		do
			XNextEvent(display, &event);
		while (event.type != DestroyNotify || event.xdestroywindow.window != window);
	}
}

/** A page's process: the page shown, and a toolkit's hidden windows, one mapped off the screen, one unmapped. */
[[noreturn]] void runPage()
{
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		_exit(1);
	const long pageEvents = StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
	Window page = 0, offScreen = 0, unmapped = 0;
	bool pressed = false;
	for (;;)
	{
		if (!page)
		{
			page = makeWindow(display, 200, 200, 300, 200, false, pageEvents);
			takePartInPings(display, page);
			XMapWindow(display, page);
		}
		if (!offScreen)
		{
			offScreen = makeWindow(display, -99, -99, 1, 1, true, StructureNotifyMask);
			XMapWindow(display, offScreen);
		}
		if (!unmapped)
			unmapped = makeWindow(display, -100, -100, 10, 10, true, StructureNotifyMask);
		XFlush(display);
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == DestroyNotify && event.xdestroywindow.window == page)
		{
			say("page: window destroyed");
			page = 0;
			pressed = false;
		}
		else if (event.type == DestroyNotify &&
			(event.xdestroywindow.window == offScreen || event.xdestroywindow.window == unmapped))
		{
			say("page: hidden window destroyed");
			(event.xdestroywindow.window == offScreen ? offScreen : unmapped) = 0;
		}
		else if (event.type == ButtonPress && event.xbutton.button == Button1)
			pressed = true;
		else if (event.type == ButtonRelease)
			pressed = false;
		else if (event.type == MotionNotify && pressed)
		{
			say("page: drag");
			pressed = false;
		}
		else if (isPing(display, event))
			say("page: pinged");
	}
}

/** Runs show() in a child process again whenever the last one ended, saying ended when it does. */
[[noreturn]] void runAgainAndAgain(void (*show)(), const char* ended)
{
	for (;;)
	{
		const pid_t child = fork();
		if (child == 0)
			show();
		int status = 0;
		if (child < 0 || waitpid(child, &status, 0) != child)
			_exit(1);
		say(ended);
	}
}

/** Touches the block's pages. */
void touch(char* block, size_t bytes)
{
	for (size_t i = 0; i < bytes; i += PAGE_SIZE_BYTES)
		block[i] = 1;
}

/**
 * Memory the game touched and a forked child keeps shared with it, as a forked message box does, and
 * memory the child has of its own. The child leads a process group of its own, as the game's programs do.
 */
int runForkMemory()
{
	const size_t bytes = static_cast<size_t>(SHARED_MB) * 1024 * 1024;
	char* block = static_cast<char*>(malloc(bytes));
	touch(block, bytes);
	say("touched");
	sleepMs(500);
	if (fork() == 0)
	{
		setpgid(0, 0);
		const size_t own = static_cast<size_t>(CHILD_OWN_MB) * 1024 * 1024;
		touch(static_cast<char*>(malloc(own)), own);
		say("child touched");
		for (;;)
			pause();
	}
	for (;;)
		pause();
}

/** Writes past the end of a block. */
void writePastTheEnd()
{
	char* block = static_cast<char*>(malloc(LEAK_BYTES));
	volatile int past = LEAK_BYTES;
	block[past] = 1;
	free(block);
}

/** Where an overflowed number is kept, so that the compiler keeps the sum. */
volatile int s_sum = 0;

/** Adds 1 to the largest int: undefined behaviour, which the sanitizer build's checker ends the process for. */
void overflowASignedNumber()
{
	volatile int largest = INT_MAX;
	s_sum = largest + 1;
}

/** The program the fake starts: its fault (a behaviour's name), then its end as the game's programs end. */
[[noreturn]] void runAsProgram(const std::string& fault)
{
	pf::ChildProgram::sendSanitizerReportsToFolder();
	if (fault == "program-memory-error")
		writePastTheEnd();
	for (int i = 0; fault == "program-leak" && i < PROGRAM_LEAKS; ++i)
		leakInCallback(nullptr);
	if (fault == "program-undefined")
		overflowASignedNumber();
	pf::ChildProgram::exitChecked(fault == "program-exit" ? FAILED_EXIT_STATUS : 0);
}

/** Starts the fake as a program with the fault, the way the game starts its own, and waits for its end. */
void startProgram(const char* fault)
{
	lang::String error;
	std::unique_ptr<pf::ChildProgram> program = pf::ChildProgram::start(
		program_invocation_short_name, {"program", fault}, pf::ChildProgram::Output::DISCARD, &error);
	if (!program)
	{
		printf("fake game: %s\n", error.c_str());
		return;
	}
	while (!program->waitForEnd(PROGRAM_WAIT_MS))
	{
	}
	// As the game tells of a page whose process ended without a word of why.
	printf("A web page closed: its process %s\n", program->howItEnded().c_str());
	say("fake game: its program ended");
}

/** What FAKE_GAME asks for. */
std::string g_behaviours;

/** The game's close: its save, where asked; the status it ends with. */
int closeAsTheGameDoes()
{
	for (char* block : g_held)
		free(block);
	g_held.clear();
	if (has(g_behaviours, "save") || has(g_behaviours, "save-once"))
		save(has(g_behaviours, "save-once"));
	if (has(g_behaviours, "memory-error"))
		writePastTheEnd();
	const int status = has(g_behaviours, "fail-exit") ? FAILED_EXIT_STATUS : 0;
	if (has(g_behaviours, "exit-unchecked"))
		_exit(status);
	return status;
}

/** The connection killed from outside (xkill): the game saves and ends then too, its leak check run. */
int onConnectionLost(Display*)
{
	say("fake game: its connection lost");
	const int status = closeAsTheGameDoes();
	framework::checkLeaksNow();
	_exit(status);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 3 && std::string(argv[1]) == "program")
		runAsProgram(argv[2]);
	const char* given = getenv("FAKE_GAME");
	g_behaviours = given ? given : "";
	const std::string& behaviours = g_behaviours;
	if (has(behaviours, "fork-memory"))
		return runForkMemory();
	// Children first, so that none inherits the game's X connection.
	if (has(behaviours, "page") && fork() == 0)
		runAgainAndAgain(runPage, "page: ended");
	if (has(behaviours, "system-leak"))
		leakInsideSystemLibraries();
	for (const char* fault : {"program-memory-error", "program-leak", "program-undefined", "program-exit"})
	{
		if (has(behaviours, fault))
			startProgram(fault);
	}
	if (has(behaviours, "late-window"))
		sleepMs(LATE_WINDOW_MS);
	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		say("fake game: no display");
		return 1;
	}
	XSetIOErrorHandler(onConnectionLost);
	const Window window = makeWindow(display, 0, 0, 640, 480, false, StructureNotifyMask);
	takePartInPings(display, window);
	const long pid = getpid();
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(&pid), 1);
	if (has(behaviours, "save-in-play"))
		save(false);
	XMapWindow(display, window);
	XFlush(display);
	if (has(behaviours, "leak-in-callback"))
		g_timeout_add(TICK_MS, leakInCallback, nullptr);

	const auto started = std::chrono::steady_clock::now();
	const auto since = [&]() {
		return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
	};
	bool closed = false, startDone = false;
	while (!closed)
	{
		while (g_main_context_iteration(nullptr, FALSE))
		{
		}
		if (has(behaviours, "freeze") && since() >= FREEZE_AFTER_MS)
		{
			if (fork() == 0)
			{
				close(ConnectionNumber(display));
				XSetIOErrorHandler(nullptr); // the dialog's own connection is not the game's
				runAgainAndAgain(runDialog, "dialog: ended");
			}
			say("fake game: frozen with its dialog open");
			for (;;)
				pause();
		}
		// A slow start is lived through first.
		if (has(behaviours, "life") && since() >= LIFE_MS && (startDone || !has(behaviours, "slow-start")))
			break;
		if (has(behaviours, "grow"))
			growTo(since() / TICK_MS);
		if (XPending(display) == 0)
		{
			sleepMs(TICK_MS);
			continue;
		}
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == DestroyNotify && event.xdestroywindow.window == window)
		{
			say("fake game: its window destroyed");
			closed = true;
		}
		else if (isPing(display, event))
		{
			event.xclient.window = DefaultRootWindow(display);
			XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
				&event);
			XFlush(display);
			if (has(behaviours, "slow-start") && !startDone)
			{
				startDone = true;
				startSlowly();
			}
		}
	}
	const int status = closeAsTheGameDoes();
	XCloseDisplay(display);
	return status;
}
