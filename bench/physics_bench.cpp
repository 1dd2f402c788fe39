// The game host's physics frame for a settling pyramid of 465 boxes beside Box2D stepping the same world alone,
// both in one process taking turns, and the ratio of the two.
#include "game/Resources.h"
#include "gameapp/GameLua.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"

#include "../tests/support/FakeContext.h"
#include "Median.h"

#include "box2d/box2d.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

/** Rows of the pyramid: 30 rows hold 465 boxes. */
constexpr int ROWS = 30;
/** Frames measured per run, from the moment the pyramid is built: two seconds of settling. */
constexpr int FRAMES = 60;
constexpr float STEP = 1.0f / 30.0f;
/** The host's solver settings, which the raw side takes too (the host keeps them to itself). */
constexpr int VELOCITY_ITERATIONS = 10;
constexpr int POSITION_ITERATIONS = 10;
constexpr float FRICTION = 0.6f;
constexpr float DENSITY = 1.0f;
constexpr float GAP = 1.05f;

/** Centre of box i of row r; row 0 lies on the ground, whose top is at y = 0. */
b2Vec2 boxCentre(int row, int i)
{
	const int count = ROWS - row;
	return b2Vec2((static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * GAP,
		-0.5f - static_cast<float>(row));
}

/** The same bodies the host makes for "createBox": angular damping 1, one fixture, density 0 static. */
void addRawBox(b2World& world, b2Vec2 centre, float width, float height, float density)
{
	b2BodyDef def;
	def.position = centre;
	def.type = density == 0.0f ? b2_staticBody : b2_dynamicBody;
	def.angularDamping = 1.0f;
	b2Body* body = world.CreateBody(&def);
	b2PolygonShape shape;
	shape.SetAsBox(width * 0.5f, height * 0.5f);
	b2FixtureDef fixture;
	fixture.shape = &shape;
	fixture.density = density;
	fixture.friction = FRICTION;
	body->CreateFixture(&fixture);
}

/** Box2D alone with the pyramid: one world kept across runs, as the host keeps its own, with its gravity. */
class RawWorld
{
public:
	explicit RawWorld(b2Vec2 gravity) : m_world(gravity) {}

	void buildPyramid()
	{
		while (b2Body* body = m_world.GetBodyList())
			m_world.DestroyBody(body);
		addRawBox(m_world, b2Vec2(0.0f, 0.5f), 2.0f * ROWS * GAP, 1.0f, 0.0f);
		for (int row = 0; row < ROWS; ++row)
		{
			for (int i = 0; i < ROWS - row; ++i)
				addRawBox(m_world, boxCentre(row, i), 1.0f, 1.0f, DENSITY);
		}
	}

	/** Not inlined, so an instruction profile shows this side as one function. */
	__attribute__((noinline)) void runFrames()
	{
		for (int frame = 0; frame < FRAMES; ++frame)
			m_world.Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
	}

private:
	b2World m_world;
};

/** The scripts' side: the tables the host reads and callbacks that do nothing. */
const char* const LEVEL_SCRIPT = R"(
objects.world = {}
objects.joints = {}
blockTable = { damageFactors = {} }
scoreTable = { blocks = { score = 0 } }
function removeBlocks() end
function update(a, b) end
function blockCollision(a, b, impact, hit) end
function gliderCollision(a, b, impact, damage) end
function calculatePlaytime() end
setPhysicsEnabled(true)
)";

/** A host on a scratch folder that holds its keys file and takes its save files. */
class BenchHost
{
public:
	BenchHost()
	{
		char folder[] = "/tmp/physbenchXXXXXX";
		if (!mkdtemp(folder))
			std::abort();
		m_folder = folder;
		FILE* keys = std::fopen((m_folder + "/keys.conf").c_str(), "w");
		std::fputs("content = 00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210\n"
				   "save = a1b2c3d4e5f60718293a4b5c6d7e8f90112233445566778899aabbccddeeff00\n"
				   "analytics = 5555555555555555555555555555555555555555555555555555555555555555\n",
			keys);
		std::fclose(keys);
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.bundlePath = m_folder.c_str();
		info.documentsPath = m_folder.c_str();
		pf::PlatformInfo::set(info);
		io::AppDataOutputStream::setAppDataPath(m_folder.c_str());
		io::AppDataInputStream::setAppDataPath(m_folder.c_str());

		m_resources = new game::Resources(&m_context);
		m_host = new GameLua(nullptr, m_resources.ptr(), &m_lua, &m_context);
		const std::string script = LEVEL_SCRIPT;
		m_lua.compileAndRun(script.data(), static_cast<int>(script.size()), "=bench", m_host.ptr());
	}

	~BenchHost()
	{
		m_host = nullptr;
		std::remove((m_folder + "/keys.conf").c_str());
		std::remove((m_folder + "/settings.lua").c_str());
		rmdir(m_folder.c_str());
	}

	GameLua* host() { return m_host.ptr(); }

	void buildPyramid()
	{
		m_host->destroyLevelObjects();
		m_host->createBox("ground", "", 0.0f, 0.5f, 2.0f * ROWS * GAP, 1.0f, 0.0f, FRICTION, 0.0f, true, false, 1.0f);
		for (int row = 0; row < ROWS; ++row)
		{
			for (int i = 0; i < ROWS - row; ++i)
			{
				const b2Vec2 c = boxCentre(row, i);
				const std::string name = "b" + std::to_string(row) + "_" + std::to_string(i);
				m_host->createBox(name.c_str(), "", c.x, c.y, 1.0f, 1.0f, DENSITY, FRICTION, 0.0f, true, false, 1.0f);
			}
		}
	}

private:
	std::string m_folder;
	testsupport::FakeContext m_context;
	lua::LuaState m_lua;
	lang::Ptr<game::Resources> m_resources;
	lang::Ptr<GameLua> m_host;
};

/** Pairs of runs behind the ratio; the side that runs first changes from pair to pair. */
constexpr int RATIO_PAIRS = 21;

/** The ratio the last run measured, printed after the table. */
struct Ratio
{
	int pairs = 0;
	double ratio = 0.0;
	double rawMs = 0.0;
	double hostMs = 0.0;
} s_ratio;

/** The thread's processor time in milliseconds: time the machine gives to others does not count. */
double threadMilliseconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

template <class Run>
double millisecondsOf(Run run)
{
	const double start = threadMilliseconds();
	run();
	return threadMilliseconds() - start;
}

/** Not inlined, so an instruction profile shows this side as one function. */
__attribute__((noinline)) void runHostFrames(GameLua* host)
{
	for (int frame = 0; frame < FRAMES; ++frame)
		host->update(STEP);
}

/**
 * One iteration is a pair: the pyramid built afresh on both sides (not timed), then the frames of
 * each side timed in processor time, in turns. The ratio is the median of the pairs' ratios, so a
 * slow moment of the shared machine spoils one pair and not the result.
 */
void BM_HostOverRawBox2d(benchmark::State& state)
{
	BenchHost bench;
	RawWorld raw(bench.host()->getWorld()->GetGravity());
	std::vector<double> ratios, rawTimes, hostTimes;
	for (auto _ : state)
	{
		bench.buildPyramid();
		raw.buildPyramid();
		const auto runRaw = [&] { raw.runFrames(); };
		const auto runHost = [&] { runHostFrames(bench.host()); };
		double rawMs, hostMs;
		if (ratios.size() % 2 == 0)
		{
			rawMs = millisecondsOf(runRaw);
			hostMs = millisecondsOf(runHost);
		}
		else
		{
			hostMs = millisecondsOf(runHost);
			rawMs = millisecondsOf(runRaw);
		}
		state.SetIterationTime((rawMs + hostMs) / 1000.0);
		ratios.push_back(hostMs / rawMs);
		rawTimes.push_back(rawMs);
		hostTimes.push_back(hostMs);
	}
	s_ratio = {static_cast<int>(ratios.size()), benchfigures::median(ratios), benchfigures::median(rawTimes),
		benchfigures::median(hostTimes)};
	state.counters["host/raw"] = s_ratio.ratio;
	state.counters["raw_ms"] = s_ratio.rawMs;
	state.counters["host_ms"] = s_ratio.hostMs;
}

BENCHMARK(BM_HostOverRawBox2d)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(RATIO_PAIRS);

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (s_ratio.pairs > 0)
	{
		std::printf("physics frame: host / raw Box2D = %.3fx (median of %d alternating pairs of %d frames; "
					"raw %.2f ms, host %.2f ms)\n",
			s_ratio.ratio, s_ratio.pairs, FRAMES, s_ratio.rawMs, s_ratio.hostMs);
	}
	return 0;
}
