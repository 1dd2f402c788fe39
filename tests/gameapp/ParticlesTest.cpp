// Script particles: bursts within the soft and hard limits, systems read once, ageing, animation and drawing.
#include "SceneTestSupport.h"

#include "gameapp/Particles.h"
#include "gr/EGL_SpriteBatch.h"

namespace
{

// "still" does not move or spread, so positions are exact; "flipbook" steps through four sprites over 4 s.
const char* const PARTICLE_TABLE = R"(
particleTable = { particles = {
	still = { lifeTime = 2, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 3, maxScaleEnd = 3,
		randomizeBirthPosition = false, sprites = { "spark" } },
	falling = { lifeTime = 10, gravityY = 10, minVelX = 2, maxVelX = 2, minAngleVel = 1, maxAngleVel = 1,
		minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1, randomizeBirthPosition = false,
		sprites = { "spark" } },
	flipbook = { lifeTime = 4, animation = "lifeTime", minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1,
		maxScaleEnd = 1, randomizeBirthPosition = false, sprites = { "a", "b", "c", "ball" } },
	shuffled = { lifeTime = 4, animation = "LifeTime", randomizeBirthPosition = false,
		sprites = { "a", "b", "c", "ball" } },
	empty = { lifeTime = 1, minScaleBegin = 1, maxScaleBegin = 1, sprites = {} },
	unknown = { lifeTime = 1, minScaleBegin = 1, maxScaleBegin = 1, sprites = { "no such sprite" } },
	instant = { lifeTime = 0, minScaleBegin = 1, maxScaleBegin = 1, sprites = { "spark" } },
	vanishing = { lifeTime = 1, sprites = { "spark" } },
	oneAngle = { lifeTime = 1, angleMinEmitter = 90, angleMaxEmitter = "ninety", sprites = { "spark" } },
} }
)";

class ParticlesTest : public scenetest::SceneFixture
{
protected:
	// Taken from the game only after the particle table has run, and shared by every test below.
	Particles* particles = nullptr;

	void SetUp() override
	{
		SceneFixture::SetUp();
		// Stops here when the base fixture's setup already failed, so no scene is built on a
		// broken fixture.
		if (HasFatalFailure())
			return;
		scene();
		// Only puts the Lua table in place. A system is read from it at its first burst, so tests
		// can still edit or add entries before then.
		run(PARTICLE_TABLE);
		particles = game->getParticles();
	}

	void burst(const char* name, float count, bool ignoreLimits = false, bool world = false, float x = 0.f,
		float y = 0.f)
	{
		// The three zeros fill the arguments between the position and the two flags, matching the
		// Lua call's order in ScriptsBurstThroughTheGlobalTableWithADot.
		particles->addParticles(name, count, x, y, 0.f, 0.f, 0.f, ignoreLimits, world);
	}

	// Counts quads from corners: for example, two particles drawn give 2 × QUAD_CORNERS vertices,
	// so 2.
	int quadsQueued() { return gl->getSpriteBatch()->getVertexCount() / gr::EGL_SpriteBatch::QUAD_CORNERS; }
};

TEST_F(ParticlesTest, BurstsAreCutAtTheSoftLimitByTheFactorAndAtTheHardLimitToTheRoomLeft)
{
	struct Case
	{
		const char* what;
		int live;
		float asked;
		bool ignoreLimits;
		int emitted;
	};
	// The cases imply a hard limit of 125 and a soft-limit factor of one half. With 30 live,
	// asking 20 gives 50, which is over the soft limit, so 10 come. With 120 live, the halved 10
	// is cut to the 125 − 120 = 5 places left.
	const Case cases[] = {
		{"a fraction rounds up", 0, 2.5f, true, 3},
		{"a small fraction is one", 0, 0.3f, true, 1},
		{"nothing asked", 0, 0.f, true, 0},
		{"less than nothing", 0, -2.f, false, 0},
		{"within the soft limit", 10, 20.f, false, 20},
		{"over the soft limit: halved", 30, 20.f, false, 10},
		{"halved, then cut to the hard limit", 120, 20.f, false, 5},
		{"at the hard limit", 125, 20.f, false, 0},
		{"limits ignored", 125, 20.f, true, 20},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		particles->clear();
		// The live particles are burst with the limits ignored, so their own count is never cut
		// and the total below is exact.
		burst("still", float(c.live), true);
		burst("still", c.asked, c.ignoreLimits);
		EXPECT_EQ(particles->getMainParticles().size(), c.live + c.emitted);
	}
}

TEST_F(ParticlesTest, WorldListKeepsItsOwnLimitsButTakesTheFactor)
{
	run("_G.particles.setSoftLimit(10, 0.25) _G.particles.setHardLimit(20)");
	EXPECT_EQ(particles->getSoftLimit(), 10);
	EXPECT_EQ(particles->getHardLimit(), 20);
	burst("still", 30.f, true, true);
	burst("still", 20.f, false, true); // 50 > 40: a quarter
	// The world list's 30 + 20 = 50 passes its soft limit of 40, so a quarter of 20, which is 5,
	// comes. Its 35 also goes past the hard limit of 20 set here.
	EXPECT_EQ(particles->getWorldParticles().size(), 35);
	burst("still", 15.f, false, false); // 15 > 10: a quarter, 3.75 gives 4
	EXPECT_EQ(particles->getMainParticles().size(), 4);
}

TEST_F(ParticlesTest, ScriptsBurstThroughTheGlobalTableWithADot)
{
	run("_G.particles.addParticles('still', 2, 5, 6, 0, 0, 0, false, false)");
	ASSERT_EQ(particles->getMainParticles().size(), 2);
	EXPECT_EQ(particles->getMainParticles()[1].x, 5.f);
	EXPECT_EQ(particles->getMainParticles()[1].y, 6.f);
	EXPECT_EQ(particles->getMainParticles()[1].system->name, lang::String("still"));
	// Leaving out arguments is an error, not a call with defaults.
	EXPECT_THROW(run("_G.particles.addParticles('still', 2)"), lang::Exception) << "every argument must be there";
}

TEST_F(ParticlesTest, SystemIsReadOnceAndItsKeysTakeTheirDefaults)
{
	burst("still", 1.f);
	run("particleTable.particles.still.lifeTime = 99");
	burst("still", 1.f);
	// The particle at index 1 is the second "still", which keeps the lifeTime of 2 read at the
	// first burst.
	EXPECT_EQ(particles->getMainParticles()[1].lifeTime, 2.f) << "a later change does not reach a system in use";

	burst("shuffled", 1.f);
	burst("oneAngle", 1.f);
	const Particles::Particle& shuffled = particles->getMainParticles()[2];
	EXPECT_FALSE(shuffled.system->animated) << "only the exact text lifeTime animates";
	EXPECT_FALSE(shuffled.system->randomizeBirthPosition);
	EXPECT_TRUE(particles->getMainParticles()[3].system->randomizeBirthPosition);
	// angleMaxEmitter is a string here, so the emitter angle is not used and the particle starts
	// at angle 0.
	EXPECT_EQ(particles->getMainParticles()[3].angle, 0.f) << "both emitter angles must be numbers";
}

TEST_F(ParticlesTest, MissingTablesAreErrorsThatRegisterNothing)
{
	EXPECT_THROW(burst("nowhere", 1.f), lang::Exception);
	run("particleTable.particles.nowhere = { lifeTime = 1 }");
	EXPECT_THROW(burst("nowhere", 1.f), lang::Exception) << "a system needs its sprites table";
	run("particleTable.particles.nowhere.sprites = { 'spark' }");
	burst("nowhere", 1.f);
	EXPECT_EQ(particles->getMainParticles().size(), 1);
}

TEST_F(ParticlesTest, ParticlesFallTurnAndGrowUntilTheirLifeIsOver)
{
	burst("falling", 1.f, true);
	burst("still", 1.f, true);
	particles->update(0.5f, false);
	const Particles::Particle& falling = particles->getMainParticles()[0];
	// Over 0.5 s, gravity 10 gives vy 5, and y moves by 5 × 0.5 = 2.5. This shows the velocity
	// changes before the position. x moves by 2 × 0.5 and the angle by 1 × 0.5.
	EXPECT_FLOAT_EQ(falling.vy, 5.f);
	EXPECT_FLOAT_EQ(falling.y, 2.5f) << "moved with the new velocity";
	EXPECT_FLOAT_EQ(falling.x, 1.f);
	EXPECT_FLOAT_EQ(falling.angle, 0.5f);
	EXPECT_FLOAT_EQ(particles->getMainParticles()[1].scale, 1.5f) << "a quarter of the way from 1 to 3";

	// The age checked is the one before this step: 0.5 is under 2, so the particle ages to 2 and
	// reaches its end scale of 3. Only the next update, at age 2, removes it.
	particles->update(1.5f, false); // "still" is exactly at its life time: updated once more
	ASSERT_EQ(particles->getMainParticles().size(), 2);
	EXPECT_FLOAT_EQ(particles->getMainParticles()[1].scale, 3.f);
	particles->update(0.001f, false);
	EXPECT_EQ(particles->getMainParticles().size(), 1);
	EXPECT_EQ(particles->getMainParticles()[0].system->name, lang::String("falling"));
}

TEST_F(ParticlesTest, CullingBelowZeroRemovesOnlyParticlesBelowTheLine)
{
	// With culling on, the particle 0.001 past the line goes, the one exactly at 0 stays, and the
	// world particle at 0.5 goes too.
	burst("still", 1.f, true, false, 0.f, 0.001f);
	burst("still", 1.f, true, false, 0.f, 0.f);
	burst("still", 1.f, true, true, 0.f, 0.5f);
	particles->update(0.1f, true);
	ASSERT_EQ(particles->getMainParticles().size(), 1);
	EXPECT_EQ(particles->getMainParticles()[0].y, 0.f);
	EXPECT_EQ(particles->getWorldParticles().size(), 0);
}

TEST_F(ParticlesTest, AnimatedSystemShowsEachSpriteForItsShareOfTheLifeTime)
{
	burst("flipbook", 1.f, true);
	EXPECT_EQ(particles->getMainParticles()[0].spriteName, lang::String("a"));
	const char* const expected[] = {"a", "b", "c", "ball"};
	for (int quarter = 0; quarter < 4; ++quarter)
	{
		// With a lifeTime of 4 and four sprites, each sprite is shown for 1 s. At age 0.5 the
		// first sprite shows, at 1.5 the second, and so on. The frame is one more than the
		// sprite's index.
		particles->update(quarter == 0 ? 0.5f : 1.f, false); // ages 0.5, 1.5, 2.5, 3.5
		EXPECT_EQ(particles->getMainParticles()[0].spriteName, lang::String(expected[quarter])) << quarter;
		EXPECT_EQ(particles->getMainParticles()[0].frame, quarter + 1);
	}
}

TEST_F(ParticlesTest, ParticlesWithoutASpriteOrAtScaleZeroLiveButAreNotDrawn)
{
	burst("empty", 2.f, true);
	burst("unknown", 1.f, true);
	// No scale keys are given, so the scale is 0.
	burst("vanishing", 1.f, true); // scale 0
	ASSERT_EQ(particles->getMainParticles().size(), 4);
	// An empty sprites list leaves the sprite null, and an unknown name gives no sprite either.
	// All four particles outlive the update yet queue no quad in either pass.
	EXPECT_EQ(particles->getMainParticles()[0].sprite, nullptr);
	particles->update(0.1f, false);
	EXPECT_EQ(particles->getMainParticles().size(), 4);
	particles->draw(gl, true);
	particles->draw(gl, false);
	EXPECT_EQ(quadsQueued(), 0);
}

TEST_F(ParticlesTest, ParticleWithoutLifeTimeGoesAtItsFirstUpdate)
{
	burst("instant", 3.f, true);
	// The age checked is 0, which already equals the lifeTime of 0, so all three go even though
	// the update takes no time.
	particles->update(0.f, false);
	EXPECT_EQ(particles->getMainParticles().size(), 0);
}

TEST_F(ParticlesTest, ARandomValueOfOnePicksTheLastSprite)
{
	// A random value of exactly 1 would index one past the end, so it is held to the last sprite.
	// A count of 0 gives −1, meaning no sprite.
	EXPECT_EQ(Particles::spriteIndex(1.f, 4), 3);
	EXPECT_EQ(Particles::spriteIndex(0.9999f, 4), 3);
	EXPECT_EQ(Particles::spriteIndex(0.f, 4), 0);
	EXPECT_EQ(Particles::spriteIndex(0.5f, 0), -1);
}

TEST_F(ParticlesTest, ScreenPassDrawsTheMainListAndTheScenePassBoth)
{
	burst("still", 2.f, true, false, 10.f, 10.f);
	burst("still", 1.f, true, true, 20.f, 20.f);
	particles->draw(gl, false);
	// The screen pass draws only the two main particles. The scene pass after the reset also draws
	// the world one, which gives 3.
	EXPECT_EQ(quadsQueued(), 2);
	gl->getSpriteBatch()->reset();
	particles->draw(gl, true);
	EXPECT_EQ(quadsQueued(), 3);
	// Resetting again leaves the shared batch empty for whatever draws next.
	gl->getSpriteBatch()->reset();
}

TEST_F(ParticlesTest, ClearingEmptiesBothListsAndKeepsTheLimits)
{
	run("_G.particles.setHardLimit(60)");
	burst("still", 5.f, true);
	burst("still", 5.f, true, true);
	// Clearing through the script's native function empties both lists but leaves the hard limit
	// set just before at 60.
	run("clearParticlesNative()");
	EXPECT_EQ(particles->getMainParticles().size(), 0);
	EXPECT_EQ(particles->getWorldParticles().size(), 0);
	EXPECT_EQ(particles->getHardLimit(), 60);
}

} // namespace
