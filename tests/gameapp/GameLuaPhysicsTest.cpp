// The physics step: fixed steps, interpolated poses, motion published to the scripts, settling stacks.
#include "PhysicsHostFixture.h"
#include "support/WaveFile.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace
{

using namespace physicstest;

/** removeBlocks keeps the body's y after each step, as the scripts see it between steps. */
const char* const KEEP_STEP_POSITIONS = R"(
ys = {}
function removeBlocks()
	removeCount = removeCount + 1
	local x, y = getWorldPoint('b', 0, 0)
	ys[removeCount] = y
end
)";

class GameLuaPhysicsTest : public PhysicsHostFixture
{
protected:
	/** A falling box "b" at the origin whose step positions the scripts keep. */
	void fallingBox()
	{
		script(KEEP_STEP_POSITIONS);
		script("setWorldGravity(0, 20) createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
	}
};

/** A frame that runs two fixed steps, and where between their states the box is drawn. */
struct TwoStepFrame
{
	const char* name;
	float seconds;
	float alpha; // 0 draws the first step's state, 1 the second's
};

void PrintTo(const TwoStepFrame& frame, std::ostream* out)
{
	*out << frame.name;
}

/** How far the drawn pose may lie from the blend of the two states: float rounding only. */
const float DRAWN_POSE_TOLERANCE = 1e-6f;

class GameLuaPhysicsTwoStepTest : public GameLuaPhysicsTest, public ::testing::WithParamInterface<TwoStepFrame>
{
};

TEST_P(GameLuaPhysicsTwoStepTest, AFrameOfTwoStepsDrawsBetweenTheStatesOfBoth)
{
	const TwoStepFrame frame = GetParam();
	fallingBox();
	physics()->update(frame.seconds);
	EXPECT_EQ(2.0f, number("removeCount"));
	EXPECT_EQ(1.0f, number("updateCount"));
	EXPECT_FLOAT_EQ(frame.seconds, number("updateArgs[1]"));
	EXPECT_FLOAT_EQ(frame.seconds, number("updateArgs[2]"));
	EXPECT_GT(number("ys[2]"), number("ys[1]"));
	const float blend = frame.alpha * number("ys[2]") + (1.0f - frame.alpha) * number("ys[1]");
	EXPECT_NEAR(blend, number("objects.world.b.y"), DRAWN_POSE_TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Frames, GameLuaPhysicsTwoStepTest,
	::testing::Values(TwoStepFrame{"EightyMilliseconds", 0.08f, 0.4f},
		// A tenth of a second draws almost at the second state.
		TwoStepFrame{"ATenthOfASecond", 0.1f, 1.0f}),
	[](const ::testing::TestParamInfo<TwoStepFrame>& info) { return std::string(info.param.name); });

TEST_F(GameLuaPhysicsTest, AShortFrameOnlyMovesTheDrawnPoseBetweenTheLastTwoStates)
{
	fallingBox();
	physics()->update(STEP);
	EXPECT_EQ(1.0f, number("removeCount"));
	EXPECT_EQ(0.0f, number("objects.world.b.y"));
	physics()->update(0.02f);
	EXPECT_EQ(1.0f, number("removeCount"));
	const float alpha = 0.02f * 29.999998f;
	EXPECT_FLOAT_EQ(0.6f, alpha);
	EXPECT_FLOAT_EQ(alpha * number("ys[1]"), number("objects.world.b.y"));
}

TEST_F(GameLuaPhysicsTest, AnAngleAcrossTheHalfTurnIsBlendedTheShortWayRound)
{
	// From 3.0 rad the spin carries the box past pi in one step, where Box2D reads about -3.0.
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setRotation('b', 3)"
		   "setAngularVelocity('b', 8.78)");
	physics()->update(STEP);
	const float current = std::atan2(body("b")->GetTransform().q.s, body("b")->GetTransform().q.c);
	EXPECT_NEAR(-3.0f, current, 0.01f);
	physics()->update(STEP * 0.5f);
	EXPECT_NEAR(b2_pi, std::fabs(number("getAngle('b')")), 0.02f);
}

TEST_F(GameLuaPhysicsTest, MotionFlagsFollowSpeedSpinJointsAndGliders)
{
	const struct
	{
		const char* name;
		const char* level;
		bool moving;
		bool awake;
		bool movingZeroTolerance;
	} cases[] = {
		{"Nothing", "", false, false, false},
		{"Fast", "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('b', 4, 0)", true, true,
			true},
		{"Creeping", "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('b', 0.1, 0)", false,
			true, true},
		{"CreepingGlider", "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1) setVelocity('b', 0.1, 0)",
			false, true, false},
		{"SpinningForward", "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setAngularVelocity('b', 5)",
			true, true, false},
		{"SpinningBack", "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setAngularVelocity('b', -5)",
			false, true, false},
		{"SpinningOnAHinge",
			"createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setAngularVelocity('b', 5)"
			"createBox('pin', '', 0, 0, 0.2, 0.2, 0, 0.5, 0, false, false, 1)"
			"createJoint({ type = 3, name = 'h', end1 = 'pin', end2 = 'b' })",
			false, true, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->destroyLevelObjects();
		script(c.level);
		frames(1);
		EXPECT_EQ(c.moving, physics()->getBoolean("hasMovingObjects"));
		EXPECT_EQ(c.awake, physics()->getBoolean("hasAwakeObjects"));
		EXPECT_EQ(c.movingZeroTolerance, physics()->getBoolean("hasMovingObjectsZeroTolerance"));
	}
}

TEST_F(GameLuaPhysicsTest, GlidersPublishTheirMotionAndWeightedObjectsFreezeBelowTheLevel)
{
	script("createCircle('g', '', 0, 0, 0.5, 1, 0.5, 0, true, 1) setVelocity('g', 3, -2)"
		   "createBox('low', '', 10, 20.5, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('ledge', '', 20, 20.5, 1, 1, 0, 0.5, 0, true, false, 1)");
	frames(1);
	EXPECT_FLOAT_EQ(body("g")->GetLinearVelocity().x, number("objects.world.g.xVel"));
	EXPECT_FLOAT_EQ(body("g")->GetLinearVelocity().y, number("objects.world.g.yVel"));
	EXPECT_TRUE(boolean("objects.world.g.angle == getAngle('g')"));
	EXPECT_TRUE(boolean("objects.world.low.frozen == true"));
	EXPECT_TRUE(boolean("objects.world.ledge.frozen == nil"));
	EXPECT_TRUE(boolean("objects.world.g.frozen == nil"));
	// Gliders get bullet collision once their state is recorded.
	EXPECT_TRUE(body("g")->IsBullet());
	EXPECT_FALSE(body("low")->IsBullet());
}

TEST_F(GameLuaPhysicsTest, WithPhysicsOffOnlyTheScriptsRun)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('b', 4, 0)");
	frames(1);
	ASSERT_TRUE(physics()->getBoolean("hasMovingObjects"));
	script("setPhysicsEnabled(false)");
	EXPECT_FALSE(boolean("isPhysicsEnabled()"));
	const b2Vec2 before = body("b")->GetPosition();
	const float x = number("objects.world.b.x");
	frames(5);
	EXPECT_EQ(before, body("b")->GetPosition());
	EXPECT_EQ(x, number("objects.world.b.x"));
	EXPECT_EQ(1.0f, number("removeCount"));
	EXPECT_EQ(6.0f, number("updateCount"));
	EXPECT_TRUE(physics()->getBoolean("hasMovingObjects"));
	// The screen and the touches still reach the scripts (no application: no touches).
	EXPECT_EQ(480.0f, number("screenWidth"));
	EXPECT_EQ(0.0f, number("touchcount"));
	EXPECT_EQ(0, physics()->getTable("touches").size());
}

TEST_F(GameLuaPhysicsTest, GravityPullsWithoutWakingAndMustBeFinite)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setSleeping('b', true) setWorldGravity(3, 4)");
	EXPECT_EQ(b2Vec2(3.0f, 4.0f), physics()->getWorld()->GetGravity());
	frames(2);
	EXPECT_FALSE(body("b")->IsAwake());
	EXPECT_NE(std::string::npos, scriptError("setWorldGravity(0/0, 1)").find("setWorldGravity"));
	EXPECT_EQ(b2Vec2(3.0f, 4.0f), physics()->getWorld()->GetGravity());
}

TEST_F(GameLuaPhysicsTest, TheMaximumTranslationPerStepIsASetting)
{
	script("createCircle('b', '', 0, 0, 0.5, 1, 0.5, 0, false, 1) setVelocity('b', 300, 0) setMaxTranslation(1)");
	frames(1);
	EXPECT_NEAR(1.0f, body("b")->GetPosition().x, 1e-4f);
	// Box2D slowed the body down to the distance it was let go; at the default it goes twice as far.
	script("setMaxTranslation(2) setVelocity('b', 300, 0)");
	frames(1);
	EXPECT_NEAR(3.0f, body("b")->GetPosition().x, 1e-4f);
}

TEST_F(GameLuaPhysicsTest, APyramidSettlesAndSleeps)
{
	script(R"(
		setWorldGravity(0, 20)
		builtX = {}
		createBox('ground', '', 0, 10.5, 60, 1, 0, 0.6, 0, true, false, 1)
		local rows = 12
		for row = 0, rows - 1 do
			for i = 0, rows - 1 - row do
				local x = (i - (rows - 1 - row) / 2) * 1.05
				createBox('b' .. row .. '_' .. i, '', x, 9.5 - row, 1, 1, 1, 0.6, 0, true, false, 1)
				builtX['b' .. row .. '_' .. i] = x
			end
		end
	)");
	int frame = 0;
	for (; frame < 600; ++frame)
	{
		frames(1);
		if (!physics()->getBoolean("hasAwakeObjects"))
			break;
	}
	EXPECT_LT(frame, 600);
	EXPECT_FALSE(physics()->getBoolean("hasMovingObjects"));
	// Settled where it was built: the stack spreads a little but no block slid off, and the skins of
	// the blocks (a tenth of a unit each) lift the top by about one unit per ten rows.
	EXPECT_TRUE(boolean("(function() for name, x in _G.pairs(builtX) do "
						"if _G.math.abs(objects.world[name].x - x) > 0.5 then return false end end return true end)()"));
	EXPECT_NEAR(-2.6f, number("objects.world.b11_0.y"), 0.3f);
	for (b2Body* b = physics()->getWorld()->GetBodyList(); b; b = b->GetNext())
		EXPECT_FALSE(b->IsAwake());
}

TEST_F(GameLuaPhysicsTest, RollingCirclesPlayTheLoopOfTheirMaterial)
{
	setenv("ALSOFT_DRIVERS", "null", 0);
	testsupport::writeFile(documents.file("roll.wav"),
		testsupport::pcmWave(1, 22050, 16, testsupport::pcm16(std::vector<int>(22050, 1000))));
	resources->setPath((documents.path() + "/").c_str());
	resources->createAudioOutput(audio::AudioFormat{2, 16, 44100});
	ASSERT_TRUE(resources->startAudioOutput());
	for (const char* clip : {"wood_rolling", "rock_rolling", "light_rolling", "snowball_rolling"})
		resources->createAudio("roll.wav", clip, false);

	script("createCircle('w1', '', 0, 0, 1, 1, 0.5, 0, false, 1) setMaterial('w1', 'wood')"
		   "createCircle('w2', '', 5, 0, 1, 1, 0.5, 0, false, 1) setMaterial('w2', 'wood')"
		   "createCircle('r', '', 10, 0, 1, 1, 0.5, 0, false, 1) setMaterial('r', 'Rock')"
		   "createCircle('s', '', 15, 0, 1, 1, 0.5, 0, false, 1) setMaterial('s', 'snow')"
		   "createCircle('g', '', 20, 0, 1, 1, 0.5, 0, true, 1) setMaterial('g', 'light')"
		   "setAngularVelocity('w1', 4) setAngularVelocity('w2', -9) setAngularVelocity('r', 9)"
		   "setAngularVelocity('s', 9) setAngularVelocity('g', 9)");
	frames(1);
	// "Rock" is no material name, and gliders make no rolling sound.
	EXPECT_TRUE(resources->isAudioPlaying("wood_rolling"));
	EXPECT_TRUE(resources->isAudioPlaying("snowball_rolling"));
	EXPECT_FALSE(resources->isAudioPlaying("rock_rolling"));
	EXPECT_FALSE(resources->isAudioPlaying("light_rolling"));

	script("setPhysicsEnabled(false)");
	frames(1);
	for (const char* clip : {"wood_rolling", "rock_rolling", "light_rolling", "snowball_rolling"})
		EXPECT_FALSE(resources->isAudioPlaying(clip)) << clip;
	resources->stopAudioOutput();
}

TEST_F(GameLuaPhysicsTest, ASleeperIsPublishedOnceMoreThenLeftAloneUntilSomethingWakesIt)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('b', 4, 0)");
	frames(2);
	const float x = number("objects.world.b.x");
	EXPECT_GT(x, 0.0f);

	// The frame after it fell asleep writes its last pose once more; after that its values are the scripts'.
	script("setSleeping('b', true) objects.world.b.x = 99");
	frames(1);
	EXPECT_EQ(x, number("objects.world.b.x"));
	EXPECT_TRUE(physics()->getBoolean("hasAwakeObjects"));
	script("objects.world.b.x = 99");
	frames(3);
	EXPECT_EQ(99.0f, number("objects.world.b.x"));
	EXPECT_FALSE(physics()->getBoolean("hasAwakeObjects"));

	// Woken by the world, not by a script call: a box knocks into it.
	script("createBox('k', '', -2, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('k', 6, 0)");
	frames(15);
	EXPECT_TRUE(body("b")->IsAwake());
	EXPECT_GT(number("objects.world.b.x"), x);
	EXPECT_LT(number("objects.world.b.x"), 99.0f);
}

TEST_F(GameLuaPhysicsTest, RemovedAndReplacedObjectsAreNoLongerPublished)
{
	// "gone" is removed while awake; "mover" loses its name while it moves, "sleeper" as it falls asleep.
	script("createBox('gone', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('gone', 4, 0)"
		   "createBox('mover', '', 0, 5, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('mover', 4, 0)"
		   "createBox('sleeper', '', 0, 10, 1, 1, 1, 0.5, 0, true, false, 1)");
	frames(2);
	const float goneX = number("objects.world.gone.x");
	script("removeObject('gone') setSleeping('sleeper', true) old = { objects.world.mover, objects.world.sleeper }"
		   "createBox('mover', '', 0, 20, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('sleeper', '', 0, 30, 1, 1, 1, 0.5, 0, true, false, 1) old[1].y = 99 old[2].y = 99");
	frames(3);
	EXPECT_EQ(goneX, number("objects.world.gone.x"));
	EXPECT_EQ(99.0f, number("old[1].y"));
	EXPECT_EQ(99.0f, number("old[2].y"));
	EXPECT_EQ(20.0f, number("objects.world.mover.y"));
	EXPECT_EQ(30.0f, number("objects.world.sleeper.y"));
	// The earlier bodies are still in the world.
	EXPECT_EQ(4, physics()->getWorld()->GetBodyCount());
}

TEST_F(GameLuaPhysicsTest, ADestroyTimerRunsOnceAFrameAsleepOrAwakeUntilItsObjectGoes)
{
	// Two links end at "c": removing both first ends starts its timer twice, which still runs once a frame.
	script("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('c', '', 6, 0, 1, 1, 1, 0.5, 0, true, false, 1) objects.world.c.strength = 5 "
		   "createJoint({ type = 5, name = 'ac', end1 = 'a', end2 = 'c', destroyTimer = 0.5 })"
		   "createJoint({ type = 5, name = 'bc', end1 = 'b', end2 = 'c', destroyTimer = 0.1 })"
		   "setSleeping('c', true) removeObject('a') removeObject('b')");
	frames(2);
	EXPECT_EQ(5.0f, number("objects.world.c.strength"));
	EXPECT_FALSE(body("c")->IsAwake());
	frames(2);
	EXPECT_EQ(0.0f, number("objects.world.c.strength"));
	// Set again every frame while the object stays; none once it is gone.
	script("objects.world.c.strength = 5");
	frames(1);
	EXPECT_EQ(0.0f, number("objects.world.c.strength"));
	script("removeObject('c') objects.world.c.strength = 5");
	frames(1);
	EXPECT_EQ(5.0f, number("objects.world.c.strength"));
}

TEST_F(GameLuaPhysicsTest, AStepThatSwitchesPhysicsOffStillMovesTheDrawnPoseButPublishesNothing)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('b', 4, 0)"
		   "setAngularVelocity('b', 3) function removeBlocks() setPhysicsEnabled(false) end");
	physics()->update(1.5f * STEP);
	EXPECT_NEAR(0.5f * body("b")->GetAngle(), number("getAngle('b')"), 1e-5f);
	EXPECT_GT(number("getAngle('b')"), 0.0f);
	EXPECT_TRUE(boolean("objects.world.b.x == 0 and hasAwakeObjects == nil"));
}

} // namespace
