// Start-up and memory of the game against the floor program (floor_window.cpp): the game on the built demo
// data with --frames 1 (headless) and the floor each run to their first frame shown and exit, the two
// alternating; the medians give the start-up ratio and the peak-RSS difference, each beside its target.
#include "Median.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

/** The targets the game is held to: start-up within twice the floor's, peak RSS within the floor's + 35 MB. */
const double TARGET_STARTUP_RATIO = 2.0;
const double TARGET_EXTRA_MB = 35.0;
/** Alternating pairs of runs: enough for steady medians on a shared machine. */
const int RUN_PAIRS = 15;

/** What one process took: wall time from start to exit, and its peak resident memory. */
struct ProcessRun
{
	bool ok = false;
	double seconds = 0;
	double peakMB = 0;
};

/** Runs the program with its output discarded, as a fresh process. */
ProcessRun runProcess(std::vector<std::string> args)
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(&arg[0]);
	argv.push_back(nullptr);
	posix_spawn_file_actions_t files;
	posix_spawn_file_actions_init(&files);
	posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
	ProcessRun run;
	const auto start = std::chrono::steady_clock::now();
	pid_t pid = 0;
	const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&files);
	if (spawned != 0)
		return run;
	int status = 0;
	rusage usage = {};
	if (wait4(pid, &status, 0, &usage) != pid)
		return run;
	run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	run.peakMB = usage.ru_maxrss / 1024.0;
	run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
	return run;
}

/** The game and the floor program, both headless, the game with a documents folder of its own. */
class Sides
{
public:
	Sides()
	{
		char folder[] = "/tmp/startup-bench-XXXXXX";
		if (!mkdtemp(folder))
			return;
		m_folder = folder;
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		setenv("ENGINE_DOCUMENTS", (m_folder + "/documents").c_str(), 1);
		setenv("ENGINE_CONFIG", (m_folder + "/none.conf").c_str(), 1);
		// The first start plays the intro movie; the measured ones start where it left the settings.
		// Both programs' files are read once, so every measured run finds them cached.
		m_ready = game().ok && floor().ok;
	}

	~Sides()
	{
		if (!m_folder.empty())
			std::system(("rm -rf '" + m_folder + "'").c_str());
	}

	bool ready() const { return m_ready; }
	ProcessRun game() const { return runProcess({ENGINE_GAME_EXE, "--frames", "1", ENGINE_DEMO_DIR}); }
	ProcessRun floor() const { return runProcess({ENGINE_FLOOR_EXE}); }

private:
	std::string m_folder;
	bool m_ready = false;
};

/** Runs the two sides alternating, one pair an iteration; false (with the reason set) when one fails. */
bool alternate(benchmark::State& state, std::vector<ProcessRun>& games, std::vector<ProcessRun>& floors)
{
	static Sides sides;
	if (!sides.ready())
	{
		state.SkipWithError("the game or the floor program does not run here");
		return false;
	}
	for (auto _ : state)
	{
		floors.push_back(sides.floor());
		games.push_back(sides.game());
		if (!floors.back().ok || !games.back().ok)
		{
			state.SkipWithError(floors.back().ok ? "a game run failed" : "a floor run failed");
			return false;
		}
	}
	return true;
}

/** The median of one measure over the runs. */
double medianOf(const std::vector<ProcessRun>& runs, double ProcessRun::*measure)
{
	std::vector<double> values;
	for (const ProcessRun& run : runs)
		values.push_back(run.*measure);
	return benchfigures::median(values);
}

/** Says whether the target is met; format shows the target's value. */
std::string targetLabel(const char* format, double target, bool met)
{
	char label[64];
	snprintf(label, sizeof(label), format, target);
	return std::string(label) + (met ? ": met" : ": missed");
}

/** Every run gives both its wall time and its peak memory: one set of alternating pairs serves both figures. */
void BM_StartUpAndPeakMemoryGameVsFloor(benchmark::State& state)
{
	std::vector<ProcessRun> games, floors;
	if (!alternate(state, games, floors))
		return;
	const double gameSeconds = medianOf(games, &ProcessRun::seconds);
	const double floorSeconds = medianOf(floors, &ProcessRun::seconds);
	const double ratio = floorSeconds > 0 ? gameSeconds / floorSeconds : 0;
	state.counters["game_ms"] = gameSeconds * 1000;
	state.counters["floor_ms"] = floorSeconds * 1000;
	state.counters["ratio"] = ratio;
	const double gameMB = medianOf(games, &ProcessRun::peakMB);
	const double floorMB = medianOf(floors, &ProcessRun::peakMB);
	state.counters["game_MB"] = gameMB;
	state.counters["floor_MB"] = floorMB;
	state.counters["extra_MB"] = gameMB - floorMB;
	state.SetLabel(targetLabel("start-up target <= %.1fx", TARGET_STARTUP_RATIO, ratio <= TARGET_STARTUP_RATIO) +
		", " + targetLabel("memory target <= +%.0f MB", TARGET_EXTRA_MB, gameMB - floorMB <= TARGET_EXTRA_MB));
}

BENCHMARK(BM_StartUpAndPeakMemoryGameVsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(RUN_PAIRS);

} // namespace

BENCHMARK_MAIN();
