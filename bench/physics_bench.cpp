// The game host's physics frame for a settling pyramid of 465 boxes, beside Box2D stepping the same world alone.
#include "game/Resources.h"
#include "gameapp/GameLua.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"

#include "../tests/support/FakeContext.h"

#include "box2d/box2d.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

/** Rows of the pyramid: 30 rows hold 465 boxes. */
constexpr int ROWS = 30;
/** Frames measured per run, from the moment the pyramid is built: two seconds of settling. */
constexpr int FRAMES = 60;
constexpr float STEP = 1.0f / 30.0f;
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

void buildRawPyramid(b2World& world)
{
	addRawBox(world, b2Vec2(0.0f, 0.5f), 2.0f * ROWS * GAP, 1.0f, 0.0f);
	for (int row = 0; row < ROWS; ++row)
	{
		for (int i = 0; i < ROWS - row; ++i)
			addRawBox(world, boxCentre(row, i), 1.0f, 1.0f, DENSITY);
	}
}

void BM_RawBox2dFrames(benchmark::State& state)
{
	for (auto _ : state)
	{
		state.PauseTiming();
		auto world = std::make_unique<b2World>(b2Vec2(0.0f, 20.0f));
		buildRawPyramid(*world);
		state.ResumeTiming();
		for (int frame = 0; frame < FRAMES; ++frame)
			world->Step(STEP, 10, 10);
		state.PauseTiming();
		world.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * FRAMES);
}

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

void BM_HostPhysicsFrames(benchmark::State& state)
{
	BenchHost bench;
	for (auto _ : state)
	{
		state.PauseTiming();
		bench.buildPyramid();
		state.ResumeTiming();
		for (int frame = 0; frame < FRAMES; ++frame)
			bench.host()->update(STEP);
	}
	state.SetItemsProcessed(state.iterations() * FRAMES);
}

BENCHMARK(BM_RawBox2dFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostPhysicsFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
