// "loadLevel": the previous level goes whole (objects, joints, particles, trails, limits) and the kept text runs.
#include "LevelTestSupport.h"
#include "PhysicsHostFixture.h"

#include "gameapp/Particles.h"

namespace
{

using namespace physicstest;

const char* const PARTICLE_TABLE = "particleTable = { particles = { dot = { lifeTime = 100, sprites = {} } } }";

/** Two boxes a joint holds together, with a trail, a puff and particles. */
const char* const BUILD_LEVEL = R"(
for name, o in _G.pairs(loadedObjects.world) do
	createBox(name, '', o.x, o.y, 1, 1, 1, 0.5, 0, true, false, 1)
end
createJoint({ type = 3, name = 'h', end1 = 'a', end2 = 'b', x1 = 0, y1 = 0 })
addToTrajectory(1, 1, 2) addPuffToTrajectory(1, 1, 2) startNewTrajectory() addToTrajectory(2, 5, 6)
)";

class LevelLoadTest : public PhysicsHostFixture
{
protected:
	void SetUp() override
	{
		PhysicsHostFixture::SetUp();
		REQUIRE_TOOL("7zz");
	}

	/** Makes levels/name.lua in the data set hold text. */
	void writeLevel(const std::string& name, const std::string& text)
	{
		testsupport::runIn(bundle.path(), "mkdir -p levels");
		testsupport::writeFile(bundle.file("levels/" + name + ".lua"), leveltest::packagedLevel(text));
	}

	void load(const std::string& name)
	{
		script("loadLevelFile('levels/" + name + "', '" + name + "') loadLevel()");
	}

	int trailPoints()
	{
		int count = 0;
		for (int slot = 0; slot < GameLua::Trajectories::SLOTS; ++slot)
			count += physics()->getTrajectories().points[slot].size() + physics()->getTrajectories().puffs[slot].size();
		return count;
	}
};

TEST_F(LevelLoadTest, ASecondLevelReplacesEveryObjectJointParticleAndTrail)
{
	script(PARTICLE_TABLE);
	writeLevel("one", "theme = 'one'\nworld = { a = { x = 0, y = 0 }, b = { x = 3, y = 0 } }\n");
	writeLevel("two", "theme = 'two'\nworld = { c = { x = 0, y = 5 } }\n");
	load("one");
	script(BUILD_LEVEL);
	Particles* particles = physics()->getParticles();
	particles->addParticles("dot", 3, 0, 0, 0, 0, 0, true, false);
	particles->addParticles("dot", 2, 0, 0, 0, 0, 0, true, true);
	particles->setSoftLimit(10, 0.2f);
	particles->setHardLimit(20);
	script("setMaxTranslation(7)");
	frames(2);
	ASSERT_EQ(2, physics()->getWorld()->GetBodyCount());
	ASSERT_EQ(1, physics()->getWorld()->GetJointCount());
	ASSERT_GT(trailPoints(), 0);

	load("two");
	EXPECT_EQ(0, physics()->getWorld()->GetBodyCount());
	EXPECT_EQ(0, physics()->getWorld()->GetJointCount());
	EXPECT_EQ(nullptr, body("a"));
	EXPECT_EQ(0, particles->getMainParticles().size());
	EXPECT_EQ(0, particles->getWorldParticles().size());
	EXPECT_EQ(40, particles->getSoftLimit());
	EXPECT_EQ(0.5f, particles->getSoftLimitFactor());
	EXPECT_EQ(125, particles->getHardLimit());
	EXPECT_EQ(0, trailPoints());
	EXPECT_EQ(2.0f, b2_maxTranslation);
	EXPECT_EQ("two", text("loadedObjects.theme"));
	EXPECT_TRUE(boolean("loadedObjects.world.a == nil and loadedObjects.world.c.y == 5"));

	// The names are free again: the same level builds anew.
	load("one");
	script(BUILD_LEVEL);
	EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());
	EXPECT_EQ(1, physics()->getWorld()->GetJointCount());

	// With nothing kept, a further call publishes an empty level.
	script("loadLevel()");
	EXPECT_TRUE(boolean("_G.next(loadedObjects) == nil"));
}

TEST_F(LevelLoadTest, ALevelThatFailsToRunKeepsThePreviousTable)
{
	writeLevel("one", "theme = 'one'\n");
	writeLevel("broken", "theme = 'broken'\nworld = nothing.here\n");
	load("one");
	// Its test run fails, no saved copy exists and no download can start: the text kept is the broken one.
	script("settings = 5 loadLevelFile('levels/broken', 'broken')");
	EXPECT_EQ(-1, number("getLoadStatus().status"));
	script("loadLevel()");
	EXPECT_EQ("one", text("loadedObjects.theme"));
}

TEST_F(LevelLoadTest, ContactsCountAgainAfterALoadThatFailedHalfway)
{
	// Called from a contact callback, while the world steps, "loadLevel" cannot destroy the bodies.
	script("function gliderCollision() loadLevel() end "
		   "createBox('g', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1) "
		   "createBox('k', '', 1.05, 0, 1, 2, 1, 0.5, 0, true, false, 1) "
		   "objects.world.g.damageFactors = 'glider' setVelocity('g', 10, 0)");
	EXPECT_NE(std::string::npos, frameError().find("loadLevel"));

	script("hits = 0 function gliderCollision() hits = hits + 1 end "
		   "removeObject('g') removeObject('k') "
		   "createBox('g2', '', 10, 0, 1, 1, 1, 0.5, 0, true, true, 1) "
		   "createBox('k2', '', 11.05, 0, 1, 2, 1, 0.5, 0, true, false, 1) "
		   "objects.world.g2.damageFactors = 'glider' setVelocity('g2', 10, 0)");
	frames(3);
	EXPECT_GT(number("hits"), 0.f);
}

} // namespace
