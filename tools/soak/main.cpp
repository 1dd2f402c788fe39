// The soak: seeded random input into the game under an Xvfb of its own, with crashes, hangs and memory watched.
//
// Each pass of the loop looks at the game (ended? answering pings?), samples its memory once a second,
// then does one random thing: a click, a drag, a burst of ten clicks in 50 ms, a key, a resize, a pause,
// input into (clicks, drags, keys) or a force-close of another window of the game's processes (a dialog,
// a page), a force-close of a hidden window of a process the game started (a page's toolkit keeps some),
// and on a schedule a force-close of the game window itself (its window destroyed or its X connection
// killed, each in turn unless --close-by says which), after which the game must save, run its leak check
// and exit 0; the soak then starts it again. The same seed gives the same choices; which windows are
// there to take them depends on timing.
#include "GameProcess.h"
#include "GameWindows.h"
#include "LeakReport.h"
#include "ProgramEnds.h"
#include "ProgramReports.h"
#include "SaveState.h"
#include "SoakOptions.h"
#include "SoakReport.h"
#include "XServer.h"
#include "framework/LeakCheck.h"
#include "pf/ChildProgramReports.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

/** Seconds a game may take to show its window. */
const int START_SECONDS = 90;
/** Seconds a game may take to end once its window was destroyed. */
const int EXIT_SECONDS = 60;
/** Milliseconds between two looks at the last game while it ends. */
const int FINAL_LOOK_MS = 50;
/** Seconds between two pings of the game window. */
const int PING_SECONDS = 1;
/** A game is started again only with this much of the soak left. */
const int RESTART_MIN_SECONDS = 5;
/** The game window is not force-closed before it has been shown this long, or --close-every when that is shorter. */
const int CLOSE_MIN_SECONDS = 8;
/** Clicks of a burst and the milliseconds they take together. */
const int BURST_CLICKS = 10;
const int BURST_MS = 50;
/** The smallest size a resize asks for. */
const int SMALLEST_SIDE = 100;
/** Steps of a drag and the milliseconds between two. */
const int DRAG_LEAST_STEPS = 3;
const int DRAG_MOST_STEPS = 10;
const int DRAG_LEAST_STEP_MS = 5;
const int DRAG_MOST_STEP_MS = 40;
/** Choices (of 100) from this one on destroy a hidden window of a process the game started, when there is one. */
const int HIDDEN_CLOSE_FROM = 95;
/** Pause between two actions, in milliseconds. */
const int LEAST_GAP_MS = 5;
const int MOST_GAP_MS = 120;

/** The sanitizers' settings for the game, unless the caller gives their own. */
const char ASAN_SETTINGS[] = "ASAN_OPTIONS=quarantine_size_mb=32:detect_leaks=1";
/**
 * The leak settings the soak's judging needs (LeakSanitizer's settings are read after the address
 * sanitizer's, and these come after the caller's, so they hold). A leak check that finds leaks leaves the
 * game's exit status alone: every game reports some memory that the toolkits keep to the end, so leaks
 * are judged by their stacks (LeakReport.h), and a status put in place of the game's would hide a failed
 * close. The status is the one setting for every sanitizer's report, so the others leave the game's
 * status alone too: they are judged by their text (faultLines), and a game that one ended never says
 * that its leak check ran.
 */
const char LEAK_SETTINGS[] = "detect_leaks=1:exitcode=0";
/**
 * The sanitizers' frames name their module too: source paths are relative to the build, and a module
 * tells the game's own code from a library's wherever the game was built.
 */
const char FRAME_FORMAT[] = "'    #%n %p %F %L <%m>'";
/** The folders of the game's own code besides the game's: its sources and the build with its modules and programs. */
const char* const OWN_CODE_FOLDERS[] = {ENGINE_SOURCE_DIR, ENGINE_BINARY_DIR};
/** The file a game's close saves, in its documents folder. */
const char SAVE_FILE[] = "settings.lua";

const KeySym KEYS[] = {XK_Escape, XK_Return, XK_space, XK_Left, XK_Right, XK_Up, XK_Down, XK_BackSpace, XK_Tab,
	XK_a, XK_p, XK_q, XK_1, XK_F1};

/** The game under way and what the soak knows of it. */
struct Run
{
	int number = 0;
	soak::GameProcess* process = nullptr;
	Clock::time_point started;
	Window window = 0;
	/**
	 * When its window is to be force-closed, counted from when the window was first seen, so that input
	 * reaches it however long its start took (many times its idle length on a busy machine); none before.
	 */
	Clock::time_point closeDue;
	Clock::time_point lastAnswer;
	Clock::time_point lastPing;
	unsigned long pingSerial = 0;
	/** The serial of the first ping the game answered (or its window took no part in); 0 before. */
	unsigned long firstAnswered = 0;
	/** The game's millisecond when it had run its first frame (see answered); -1 before. */
	long upMs = -1;
	bool closedByUs = false;
	/** How the soak closed it ("its window destroyed", "its connection killed"); empty before. */
	std::string closedBy;
	Clock::time_point closedAt;
	/** The save as it was when the game started, and when its window was destroyed: its close writes it anew. */
	soak::SaveState saveBefore;
};

/** The game's windows now: its own, the others shown (dialogs, pages), its started processes' hidden ones. */
struct Windows
{
	soak::GameWindows::Place game = {0, 0, 0, 0, 0, 0, false};
	std::vector<soak::GameWindows::Place> others;
	std::vector<soak::GameWindows::Place> hidden;
};

class Soak
{
public:
	Soak(const soak::SoakOptions& options, const std::string& display, const std::string& folder) :
		m_options(options), m_display(display), m_folder(folder), m_windows(display), m_random(options.seed)
	{
		for (const char* own : OWN_CODE_FOLDERS)
			m_ownCode.push_back(own);
		// The game's own folder holds its modules and programs wherever it was built.
		if (char* game = realpath(options.game.c_str(), nullptr))
		{
			const std::string path = game;
			free(game);
			m_ownCode.push_back(path.substr(0, path.rfind('/')));
		}
	}

	bool ok() const { return m_windows.ok(); }

	int play()
	{
		m_start = Clock::now();
		const Clock::time_point end = m_start + std::chrono::seconds(m_options.seconds);
		Clock::time_point nextSample = m_start, nextReport = m_start + std::chrono::seconds(m_options.reportEvery);
		startGame();
		while (Clock::now() < end && !soak::GameWindows::broken() && !allGamesPlayed() && !allActionsTaken())
		{
			watch(end);
			const Clock::time_point now = Clock::now();
			if (now >= nextSample && m_run.process)
			{
				m_report.sample(m_run.number, msSince(m_run.started), m_run.process->memoryKB());
				nextSample = now + std::chrono::seconds(1);
			}
			if (now >= nextReport)
			{
				printf("soak %5d s: game %d, %ld MB; %d actions\n", second(), m_run.number,
					m_report.lastKB(m_run.number) / 1024, m_actions);
				fflush(stdout);
				nextReport = now + std::chrono::seconds(m_options.reportEvery);
			}
			act();
		}
		// The last game ends as a player ends it, so that its exit, its save and its leak check are judged too;
		// one still starting is closed once its window shows. Watching bounds the wait: a game that shows no
		// window, stops answering or does not end once closed is stopped with that fault.
		while (m_run.process)
		{
			if (m_run.window && !m_run.closedByUs)
				closeGameWindow();
			watch(Clock::time_point());
			std::this_thread::sleep_for(std::chrono::milliseconds(FINAL_LOOK_MS));
		}
		return m_report.passed() ? 0 : 1;
	}

	const soak::SoakReport& report() const { return m_report; }

private:
	soak::SoakOptions m_options;
	std::string m_display;
	std::string m_folder;
	soak::GameWindows m_windows;
	std::mt19937 m_random;
	soak::SoakReport m_report;
	Clock::time_point m_start;
	std::vector<std::string> m_ownCode;
	Run m_run;
	int m_games = 0;
	int m_gamesEnded = 0;
	int m_closes = 0;
	int m_actions = 0;

	int second() const { return secondsSince(m_start); }
	static int secondsSince(Clock::time_point t)
	{
		return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t).count());
	}
	static long msSince(Clock::time_point t)
	{
		return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
	}

	/** A whole number from 0 to n - 1, the same for the same seed wherever the soak runs. */
	int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
	int between(int least, int most) { return least + below(most - least + 1); }

	/** Whether the games --games asks for have all ended. */
	bool allGamesPlayed() const { return m_options.games > 0 && m_gamesEnded >= m_options.games; }
	/** Whether the actions --actions asks for have all been taken. */
	bool allActionsTaken() const { return m_options.actions > 0 && m_actions >= m_options.actions; }

	/**
	 * Starts the next game after one ended, while the soak goes on (end is its end; none once it is over),
	 * has games still to play and time enough left for one.
	 */
	void startNextGame(Clock::time_point end)
	{
		const bool goesOn = end != Clock::time_point() && !allGamesPlayed();
		if (goesOn && end - Clock::now() > std::chrono::seconds(RESTART_MIN_SECONDS))
			startGame();
	}

	/**
	 * When a game window shown now is to be force-closed: some --close-every seconds from now, but not
	 * before CLOSE_MIN_SECONDS (or --close-every, when that is shorter).
	 */
	Clock::time_point closeDueFromNow()
	{
		const int every = m_options.closeEvery;
		const int seconds = std::max(between(every / 2, every + every / 2), std::min(CLOSE_MIN_SECONDS, every));
		return Clock::now() + std::chrono::seconds(seconds);
	}

	std::string documents() const { return m_folder + "/documents"; }
	/** Where the programs game number game started write their sanitizer reports. */
	std::string programReportsOf(int game) const { return m_folder + "/programs-" + std::to_string(game); }
	std::string saveFile() const { return documents() + "/" + SAVE_FILE; }

	void startGame()
	{
		m_run = Run();
		m_run.number = ++m_games;
		const std::string log = m_folder + "/game-" + std::to_string(m_run.number) + ".log";
		// The page's program discards its standard error (the toolkit's noise): its reports come here.
		const std::string programReports = programReportsOf(m_run.number);
		mkdir(programReports.c_str(), 0700);
		std::vector<std::string> environment = {"DISPLAY=" + m_display, "ENGINE_DOCUMENTS=" + documents(),
			std::string(pf::PROGRAM_REPORTS_VARIABLE) + "=" + programReports,
			"ENGINE_CONFIG=/dev/null", "ALSOFT_DRIVERS=null",
			// A window on the soak's server, whatever the caller's session uses.
			"SDL_VIDEODRIVER", "WAYLAND_DISPLAY",
			// The line that tells a game whose leak check ran from one that left past it.
			std::string(framework::LEAK_CHECK_LINE_VARIABLE) + "=1"};
		if (!getenv("ASAN_OPTIONS"))
			environment.push_back(ASAN_SETTINGS);
		// The caller's leak settings come first, so that the soak's own, which its judging needs, hold.
		const char* leakSettings = getenv("LSAN_OPTIONS");
		environment.push_back(std::string("LSAN_OPTIONS=") + (leakSettings ? leakSettings : "") +
			(leakSettings && *leakSettings ? ":" : "") + LEAK_SETTINGS + ":stack_trace_format=" + FRAME_FORMAT);
		m_run.saveBefore = soak::SaveState::of(saveFile());
		m_run.process = new soak::GameProcess({m_options.game, m_options.bundle}, environment, log);
		m_run.started = m_run.lastAnswer = m_run.lastPing = Clock::now();
		m_report.count("games started");
		if (m_run.process->poll() != soak::GameProcess::RUNNING)
			endRun("the game could not be started");
	}

	/** Judges the game's output and ending, then lets it go; problem, when not empty, is a fault already seen. */
	void endRun(const std::string& problem)
	{
		soak::GameProcess* process = m_run.process;
		const std::string game = "game " + std::to_string(m_run.number);
		if (!problem.empty())
		{
			m_report.fault(second(), game + ": " + problem, process->log());
			m_report.count("games killed");
			process->killAll();
		}
		const std::string text = soak::readWholeFile(process->log());
		if (problem.empty())
			judgeEnding(*process, text);
		judgeReports(game, text, process->log());
		for (const soak::ProgramEnd& end : soak::unexplainedProgramEnds(text))
			m_report.fault(second(), game + "'s program " + end.program + " ended by itself: its process " + end.how,
				process->log());
		// What the game started and left behind writes no more.
		process->killAll();
		for (const soak::ProgramReport& report : soak::programReports(programReportsOf(m_run.number)))
			judgeReports(game + "'s program " + report.name, report.text, report.path);
		m_report.judgeMemory(m_run.number, m_run.upMs, second(), process->log());
		m_report.ended(m_run.number, !problem.empty() ? "stopped: " + problem :
			m_run.closedByUs ? "closed, " + m_run.closedBy : std::string("ended by itself"));
		++m_gamesEnded;
		delete process;
		m_run = Run();
	}

	/**
	 * Judges a process's sanitizer reports (who names it, text holds them, path is their file): any
	 * but a leak's is a fault, as is a leak of the game's own code; leaks wholly inside system libraries
	 * are counted.
	 */
	void judgeReports(const std::string& who, const std::string& text, const std::string& path)
	{
		for (const std::string& line : soak::faultLines(text))
			m_report.fault(second(), who + " printed: " + line, path);
		const soak::LeakReport leaks(text, m_ownCode);
		for (const std::string& leak : leaks.ownLeaks())
			m_report.fault(second(), who + " leaked: " + leak, path);
		m_report.count("leaks inside system libraries", leaks.systemLeaks());
	}

	/**
	 * Judges how a game that ended by itself or by its window's loss ended: exit 0 with a save of its own,
	 * its leaks checked; text is its output.
	 */
	void judgeEnding(soak::GameProcess& process, const std::string& text)
	{
		const std::string game = "game " + std::to_string(m_run.number);
		if (process.poll() == soak::GameProcess::SIGNALLED)
		{
			m_report.fault(second(), game + " ended by signal " + std::to_string(process.status()), process.log());
			return;
		}
		if (process.status() != 0)
			m_report.fault(second(), game + " exited with " + std::to_string(process.status()), process.log());
		else
		{
			m_report.count(m_run.closedByUs ? "games closed, exit 0" : "games ended by themselves, exit 0");
			// Its own close must have written the save: one that an earlier game left there proves nothing.
			if (!soak::SaveState::of(saveFile()).writtenSince(m_run.saveBefore))
				m_report.fault(second(), game + " exited 0 without saving", process.log());
		}
		// A game that left past its leak check was never judged for leaks: no news is no pass.
		if (!soak::leakCheckRan(text, process.pid()))
			m_report.fault(second(), game + " ended without running its leak check: its leaks were not judged",
				process.log());
	}

	/** The windows of the game's processes, sorted into the game window, the other shown ones and the hidden. */
	Windows gameWindows()
	{
		Windows found;
		std::map<pid_t, bool> ours;
		const pid_t game = m_run.process->pid();
		for (const soak::GameWindows::Place& place : m_windows.windows())
		{
			const auto known = ours.find(place.owner);
			const bool own = known != ours.end() ? known->second : (ours[place.owner] = m_run.process->owns(place.owner));
			if (!own)
				continue;
			if (place.shown && place.window == m_run.window)
				found.game = place;
			else if (place.shown)
				found.others.push_back(place);
			// The game's own hidden windows are its toolkits' business; those of its started processes are
			// a page's, and the page must survive their loss.
			else if (place.owner != game)
				found.hidden.push_back(place);
		}
		return found;
	}

	/** Looks at the game: its ending, its window, its answers to pings; starts the next game when one ended. */
	void watch(Clock::time_point end)
	{
		if (!m_run.process)
			return;
		if (m_run.process->poll() != soak::GameProcess::RUNNING)
		{
			endRun("");
			startNextGame(end);
			return;
		}
		const Clock::time_point now = Clock::now();
		if (m_run.closedByUs)
		{
			if (now - m_run.closedAt > std::chrono::seconds(EXIT_SECONDS))
				restartAfter("did not end within " + std::to_string(EXIT_SECONDS) + " s of its window being destroyed",
					end);
			return;
		}
		const Windows windows = gameWindows();
		if (windows.game.window == 0)
		{
			// The first window the game shows is its own; a window the game lets go is looked for anew.
			m_run.window = 0;
			for (const auto& place : windows.others)
			{
				if (place.owner == m_run.process->pid())
				{
					m_run.window = place.window;
					m_run.lastAnswer = now;
					if (m_run.closeDue == Clock::time_point())
						m_run.closeDue = closeDueFromNow();
					break;
				}
			}
		}
		if (!m_run.window)
		{
			if (now - m_run.started > std::chrono::seconds(START_SECONDS))
				restartAfter("showed no window within " + std::to_string(START_SECONDS) + " s", end);
			return;
		}
		for (unsigned long serial : m_windows.answeredPings())
		{
			if (serial == m_run.pingSerial)
				answered(now, serial);
		}
		// Only the game window is pinged: a dialog or a page of another process never holds the game's loop.
		if (now - m_run.lastPing >= std::chrono::seconds(PING_SECONDS))
		{
			m_run.pingSerial += 1;
			if (!m_windows.ping(m_run.window, m_run.pingSerial))
				answered(now, m_run.pingSerial);
			m_run.lastPing = now;
		}
		if (now - m_run.lastAnswer > std::chrono::seconds(m_options.hangSeconds))
			restartAfter("answered no ping for " + std::to_string(m_options.hangSeconds) + " s", end);
	}

	/**
	 * The game answered its ping of that serial, or its window takes no part in pings: its loop runs. The
	 * loop's first pass answers every ping sent while the game started, then runs its first frame, which
	 * loads the data set and the first screen (for many times as long on a busy machine): only the answer
	 * to a ping sent after the first answer was seen shows that a frame has run.
	 */
	void answered(Clock::time_point now, unsigned long serial)
	{
		m_run.lastAnswer = now;
		if (m_run.firstAnswered == 0)
			m_run.firstAnswered = serial;
		else if (m_run.upMs < 0 && serial > m_run.firstAnswered)
			m_run.upMs = msSince(m_run.started);
	}

	void restartAfter(const std::string& problem, Clock::time_point end)
	{
		endRun(problem);
		startNextGame(end);
	}

	void closeGameWindow()
	{
		m_run.saveBefore = soak::SaveState::of(saveFile());
		// As a window manager's force-close destroys the window, or as xkill ends the game's connection.
		const soak::CloseWay way = m_options.closeBy != soak::CloseWay::BOTH ? m_options.closeBy :
			m_closes % 2 == 0 ? soak::CloseWay::WINDOW : soak::CloseWay::CONNECTION;
		++m_closes;
		if (way == soak::CloseWay::WINDOW)
		{
			m_windows.destroy(m_run.window);
			m_report.count("game windows destroyed");
			m_run.closedBy = "its window destroyed";
		}
		else
		{
			m_windows.killClient(m_run.window);
			m_report.count("game connections killed");
			m_run.closedBy = "its connection killed";
		}
		m_run.closedByUs = true;
		m_run.closedAt = Clock::now();
	}

	void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

	/** A point inside the place, in the screen's coordinates. */
	void pointIn(const soak::GameWindows::Place& place, int& x, int& y)
	{
		x = place.x + below(std::max(1, place.width));
		y = place.y + below(std::max(1, place.height));
	}

	/** Presses in the place, moves a few steps inside it, and lets go. */
	void drag(const soak::GameWindows::Place& place)
	{
		int x = 0, y = 0;
		pointIn(place, x, y);
		const int steps = between(DRAG_LEAST_STEPS, DRAG_MOST_STEPS);
		m_windows.press(x, y);
		for (int i = 0; i < steps; ++i)
		{
			pointIn(place, x, y);
			m_windows.moveTo(x, y);
			m_windows.flush();
			pause(between(DRAG_LEAST_STEP_MS, DRAG_MOST_STEP_MS));
		}
		m_windows.release(x, y);
	}

	void act()
	{
		// Every choice is drawn whether or not it can be taken, so the same seed draws the same numbers.
		const int choice = below(100);
		const int gap = between(LEAST_GAP_MS, MOST_GAP_MS);
		if (!m_run.process || !m_run.window || m_run.closedByUs)
		{
			pause(gap);
			return;
		}
		++m_actions;
		if (Clock::now() >= m_run.closeDue)
		{
			closeGameWindow();
			return;
		}
		const Windows windows = gameWindows();
		const soak::GameWindows::Place& target = windows.game;
		if (target.width == 0)
			return;
		// A hidden window of a process the game started (a page's toolkit keeps some) destroyed now and then.
		if (!windows.hidden.empty() && choice >= HIDDEN_CLOSE_FROM)
		{
			m_windows.destroy(windows.hidden[static_cast<size_t>(below(static_cast<int>(windows.hidden.size())))].window);
			m_report.count("hidden windows destroyed");
			pause(gap);
			return;
		}
		// Another window of the game (a dialog, a page) draws input, and now and then a force-close.
		if (!windows.others.empty() && choice < 40)
		{
			const soak::GameWindows::Place other =
				windows.others[static_cast<size_t>(below(static_cast<int>(windows.others.size())))];
			if (choice < 8)
			{
				// A window of the game's own process (its toolkit's) or of a process it started (a dialog, a page).
				// A process the game started may also lose its connection, as xkill does; the game's own is
				// killed only with its window, when it is closed.
				const bool ownProcess = other.owner == m_run.process->pid();
				if (!ownProcess && choice < 3)
				{
					m_windows.killClient(other.window);
					m_report.count("its processes' connections killed");
				}
				else
				{
					m_windows.destroy(other.window);
					m_report.count(ownProcess ? "game's other windows destroyed" : "its processes' windows destroyed");
				}
			}
			else if (choice < 24)
			{
				int x = 0, y = 0;
				pointIn(other, x, y);
				m_windows.click(x, y, Button1);
				m_report.count("clicks");
			}
			else if (choice < 32)
			{
				drag(other);
				m_report.count(other.owner == m_run.process->pid() ? "drags over the game's other windows" :
																	 "drags over its processes' windows");
			}
			else
			{
				m_windows.key(KEYS[below(sizeof(KEYS) / sizeof(KEYS[0]))]);
				m_report.count("keys");
			}
			m_windows.flush();
			pause(gap);
			return;
		}
		int x = 0, y = 0;
		pointIn(target, x, y);
		if (choice < 35)
		{
			m_windows.click(x, y, Button1);
			m_report.count("clicks");
		}
		else if (choice < 55)
		{
			drag(target);
			m_report.count("drags");
		}
		else if (choice < 63)
		{
			for (int i = 0; i < BURST_CLICKS; ++i)
			{
				pointIn(target, x, y);
				m_windows.click(x, y, Button1);
				m_windows.flush();
				pause(BURST_MS / BURST_CLICKS);
			}
			m_report.count("bursts of clicks");
		}
		else if (choice < 78)
		{
			m_windows.key(KEYS[below(sizeof(KEYS) / sizeof(KEYS[0]))]);
			m_report.count("keys");
		}
		else if (choice < 85)
		{
			m_windows.resize(target.window, between(SMALLEST_SIDE, soak::XServer::WIDTH),
				between(SMALLEST_SIDE, soak::XServer::HEIGHT));
			m_report.count("resizes");
		}
		else
		{
			pause(between(100, 600));
		}
		m_windows.flush();
		pause(gap);
	}
};

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
	return remove(path);
}

} // namespace

int main(int argc, char** argv)
{
	soak::SoakOptions options;
	if (!soak::parseOptions(argc, argv, options))
	{
		soak::printUsage(stderr, argv[0]);
		return 2;
	}
	if (options.help)
	{
		soak::printUsage(stdout, argv[0]);
		return 0;
	}
	if (access(options.game.c_str(), X_OK) != 0)
	{
		fprintf(stderr, "soak: no game to run at %s\n", options.game.c_str());
		return 2;
	}
	const char* tmp = getenv("TMPDIR");
	std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/soak-XXXXXX";
	std::vector<char> folder(pattern.begin(), pattern.end());
	folder.push_back(0);
	if (!mkdtemp(folder.data()) || mkdir((std::string(folder.data()) + "/documents").c_str(), 0700) != 0)
	{
		fprintf(stderr, "soak: cannot make a scratch folder in %s\n", pattern.c_str());
		return 2;
	}
	const std::string scratch = folder.data();

	int status = 2;
	{
		soak::XServer server;
		if (!server.ok())
			fprintf(stderr, "soak: Xvfb did not start (is it installed?)\n");
		else
		{
			Soak soak(options, server.display(), scratch);
			if (!soak.ok())
				fprintf(stderr, "soak: cannot use the X server %s with XTest\n", server.display().c_str());
			else
			{
				printf("soak: seed %u, %d s, game window force-closed every %d s or so, on %s\n", options.seed,
					options.seconds, options.closeEvery, server.display().c_str());
				fflush(stdout);
				status = soak.play();
				const bool keep = options.keep || status != 0;
				soak.report().print(options.seed, options.seconds, keep ? scratch : std::string());
			}
		}
	}
	if (status == 0 && !options.keep)
		nftw(scratch.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
	return status;
}
