// Contacts: which objects collide, what gliders and blocks do to each other, the score, and callbacks that fail.
#include "PhysicsHostFixture.h"

namespace
{

using namespace physicstest;

/** Blocks whose strength went below 0 are removed after the step, as the game's scripts do. */
const char* const REMOVE_BROKEN_BLOCKS = R"(
function removeBlocks()
	removeCount = removeCount + 1
	for name, o in _G.pairs(objects.world) do
		if o.strength and o.strength < 0 and not o.removed then removeObject(name) o.removed = true end
	end
end
)";

// Adds a helper that builds the glider-and-block pair used by most tests here.
class GameLuaContactsTest : public PhysicsHostFixture
{
protected:
	/**
	 * A glider "g" (mass 1) at the origin flying at speed along x into a resting block "k" (mass 2)
	 * whose side is 0.05 away, so the contact begins in the first step; blockSetup is Lua run on
	 * the block's script table k and the glider's g before the first step.
	 */
	void gliderAtBlock(float speed, const std::string& blockSetup)
	{
		// removeBlocks counts its calls and removes each block whose strength is below 0, once, by
		// marking it removed.
		script(REMOVE_BROKEN_BLOCKS);
		script("createBox('g', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1)"
			   "createBox('k', '', 1.05, 0, 1, 2, 1, 0.5, 0, true, false, 1)"
			   "objects.world.g.damageFactors = 'glider'"
			   "setVelocity('g', " + std::to_string(speed) + ", 0)"
			   "local k, g = objects.world.k, objects.world.g " + blockSetup);
	}
};

TEST_F(GameLuaContactsTest, AGliderDamagesABlockByItsMomentum)
{
	// Marks the cases where the block holds; the glider's expected speed is then derived from
	// shared momentum instead.
	const float NOT_BROKEN = -1.0f;
	const struct
	{
		const char* name;
		float speed;
		const char* setup;
		float impact;
		float damage;
		const char* strength;
		float gliderSpeedAfter;
	} cases[] = {
		{"DefenceTakesItsShare", 10, "k.strength = 5 k.defence = 0.5", 1.0f, 0.0f, "4.5", NOT_BROKEN},
		{"DefenceAboveImpact", 20, "k.strength = 5 k.defence = 3", 2.0f, -1.0f, "5", NOT_BROKEN},
		{"NoStrength", 10, "", 1.0f, 0.0f, "nil", NOT_BROKEN},
		{"MaterialMultipliesMomentum", 10,
			"k.strength = 5 k.material = 'wood' blockTable.damageFactors.glider.damageMultiplier.wood = 2.5", 2.5f,
			2.0f, "2.5", NOT_BROKEN},
		{"Breaks", 10, "k.strength = 0.3", 1.0f, 0.0f, "-0.7", 7.0f},
		{"BreaksWithMaterialSpeedFactor", 10,
			"k.strength = 0.3 k.material = 'rock' blockTable.damageFactors.glider.velocityMultiplier.rock = 0.5", 1.0f,
			0.0f, "-0.7", 3.5f},
		{"BreaksTheLegacyWay", 10, "k.strength = 0.98 g.useLegacyCollisionPath = false", 1.0f, 0.0f, "-0.02", 3.5f},
	};
	// The impact is a tenth of the glider's momentum times the material's damageMultiplier (0.1 ×
	// 1 × 10 × 2.5 = 2.5); strength falls by impact minus defence, 5 - (1 - 0.5) = 4.5, and a
	// defence above the impact leaves it unchanged.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->destroyLevelObjects();
		// Every case starts with no calls and empty multiplier tables for the glider's damage
		// factors.
		script("calls = {} blockTable.damageFactors.glider = { damageMultiplier = {}, velocityMultiplier = {} }");
		gliderAtBlock(c.speed, c.setup);
		frames(1);
		// A single contact gives exactly one glider callback, with kind, names, impact and damage.
		ASSERT_EQ(1.0f, number("#calls"));
		EXPECT_EQ("glider g k", text("calls[1].kind .. ' ' .. calls[1].a .. ' ' .. calls[1].b"));
		EXPECT_NEAR(c.impact, number("calls[1].impact"), 1e-5f);
		EXPECT_EQ(c.damage, number("calls[1].damage"));
		EXPECT_TRUE(boolean(std::string("_G.tostring(objects.world.k.strength) == _G.tostring(") + c.strength + ")"))
			<< text("_G.tostring(objects.world.k.strength)");
		// A block that holds shares the glider's momentum; a broken one lets the glider fly on.
		const float speedAfter = c.gliderSpeedAfter == NOT_BROKEN ? c.speed / 3.0f : c.gliderSpeedAfter;
		EXPECT_NEAR(speedAfter, body("g")->GetLinearVelocity().x, 0.05f);
	}
}

TEST_F(GameLuaContactsTest, AGliderFliesThroughTheBlockItBreaks)
{
	gliderAtBlock(10, "k.strength = 0.3");
	// The contact is off for the rest of the breaking step: the glider keeps its full speed in it.
	frames(1);
	// One step at full speed carries the glider 10 × STEP.
	EXPECT_NEAR(10.0f * STEP, body("g")->GetPosition().x, 1e-4f);
	frames(9);
	// removeBlocks took k out after its strength went below 0.
	EXPECT_EQ(nullptr, body("k"));
	EXPECT_GT(body("g")->GetPosition().x, 2.0f);
	EXPECT_NEAR(7.0f, body("g")->GetLinearVelocity().x, 1e-4f);
	// Still one callback: the broken block gave no further contact.
	EXPECT_EQ(1.0f, number("#calls"));

	// An unbroken block stops the glider.
	physics()->destroyLevelObjects();
	gliderAtBlock(10, "k.strength = 5");
	script("setObjectParameter('k', 2, 0)");
	frames(10);
	EXPECT_LT(body("g")->GetPosition().x, 0.1f);
}

TEST_F(GameLuaContactsTest, BlocksHittingEachOtherLoseStrengthAndScore)
{
	// Box a of mass 2 at 20 gives an impact of 4; each breakable box loses 4 minus its defence,
	// the hit is false only when neither loses, and the score is 10 per unit lost, a broken box
	// counting only the strength it had: (4 + 1) × 10 = 50.
	const struct
	{
		const char* name;
		const char* setup;
		bool hit;
		const char* strengths;
		float score;
	} cases[] = {
		{"BothBreakable", "a.strength = 10 b.strength = 1", true, "6 -3", 50.0f},
		{"DefencesAbsorb", "a.strength = 10 a.defence = 5 b.strength = 1 b.defence = 5", false, "10 1", 0.0f},
		{"OneDefenceAbsorbs", "a.strength = 10 a.defence = 1 b.strength = 1 b.defence = 5", true, "7 1", 30.0f},
		{"GroundWithoutStrength", "a.strength = 10", true, "6 nil", 40.0f},
		{"NeitherHasStrength", "", true, "nil nil", 0.0f},
		{"ScriptScoreIsOverwritten", "a.strength = 10 b.strength = 1 function blockCollision(a, b, i, h) "
									 "calls[#calls + 1] = { kind = 'block', hit = h, impact = i } "
									 "scoreTable.blocks.score = 1000 end",
			true, "6 -3", 50.0f},
	};
	// The last case shows the host overwriting whatever score the script's own blockCollision
	// wrote.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->destroyLevelObjects();
		script(LEVEL_SCRIPT);
		// Box a (mass 2) at speed 20: an impact of 4 on a resting box b 0.05 away.
		script(std::string("createBox('a', '', 0, 0, 2, 1, 1, 0.5, 0, true, false, 1)"
						   "createBox('b', '', 1.55, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('a', 20, 0)"
						   "local a, b = objects.world.a, objects.world.b ")
			+ c.setup);
		frames(1);
		ASSERT_EQ(1.0f, number("#calls"));
		EXPECT_EQ("block", text("calls[1].kind"));
		EXPECT_NEAR(4.0f, number("calls[1].impact"), 1e-4f);
		EXPECT_EQ(c.hit, boolean("calls[1].hit"));
		EXPECT_EQ(c.strengths,
			text("_G.tostring(objects.world.a.strength) .. ' ' .. _G.tostring(objects.world.b.strength)"));
		EXPECT_EQ(c.score, number("scoreTable.blocks.score"));
	}
}

TEST_F(GameLuaContactsTest, TwoGlidersReportTheMomentumOfTheFasterOrElseTheSecond)
{
	script("createBox('g1', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1) setVelocity('g1', 5, 0)"
		   "createBox('g2', '', 1.55, 0, 2, 1, 1, 0.5, 0, true, true, 1) setVelocity('g2', -5, 0)");
	frames(1);
	ASSERT_EQ(1.0f, number("#calls"));
	// Gliders do no damage to each other.
	EXPECT_EQ(0.0f, number("calls[1].damage"));
	const std::string second = text("calls[1].b");
	// At equal speeds the impact is that of the second body, b: 0.1 × its mass × 5.
	EXPECT_NEAR(0.1f * body(second.c_str())->GetMass() * 5.0f, number("calls[1].impact"), 1e-5f);

	physics()->destroyLevelObjects();
	script("calls = {} createBox('g1', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1) setVelocity('g1', 8, 0)"
		   "createBox('g2', '', 1.55, 0, 2, 1, 1, 0.5, 0, true, true, 1) setVelocity('g2', -5, 0)");
	frames(1);
	// With g1 faster, its momentum counts: 0.1 × 1 × 8 = 0.8.
	EXPECT_NEAR(0.8f, number("calls[1].impact"), 1e-5f);
}

TEST_F(GameLuaContactsTest, FrontCirclesPassThroughImmovableObjectsOnly)
{
	// A circle passes only when its zOrder, cut to a whole number, is 999 and the other object's
	// material is exactly "immovable"; the order of creation does not matter.
	const struct
	{
		const char* name;
		float zOrder;
		const char* material;
		bool wallFirst;
		bool passes;
	} cases[] = {
		{"Front", 999.0f, "immovable", false, true},
		{"FrontWallFirst", 999.0f, "immovable", true, true},
		{"FrontTruncated", 999.7f, "immovable", false, true},
		{"Behind", 998.0f, "immovable", false, false},
		{"BehindWallFirst", 998.5f, "immovable", true, false},
		{"FrontOtherMaterial", 999.0f, "immovables", false, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->destroyLevelObjects();
		const std::string wall = std::string("createBox('wall', '', 1.5, 0, 1, 4, 0, 0.5, 0, true, false, 1)"
											 "objects.world.wall.material = '")
			+ c.material + "' ";
		const std::string ball =
			"createCircle('ball', '', 0, 0, 0.5, 1, 0.5, 0, false, " + std::to_string(c.zOrder) + ") ";
		script((c.wallFirst ? wall + ball : ball + wall) + "setVelocity('ball', 10, 0)");
		frames(10);
		EXPECT_EQ(c.passes, body("ball")->GetPosition().x > 2.0f) << body("ball")->GetPosition().x;
	}
}

TEST_F(GameLuaContactsTest, AnObjectThatDoesNotCollidePassesThroughEverything)
{
	script("createBox('wall', '', 1.5, 0, 1, 4, 0, 0.5, 0, true, false, 1)"
		   "createBox('ghost', '', 0, 0, 1, 1, 1, 0.5, 0, false, false, 1) setVelocity('ghost', 10, 0)");
	// A box created with the collision flag off meets nothing and makes no callback.
	frames(10);
	EXPECT_GT(body("ghost")->GetPosition().x, 2.0f);
	EXPECT_EQ(0.0f, number("#calls"));
}

TEST_F(GameLuaContactsTest, BlocksMeetingNeedTheBlockTableAsGlidersDo)
{
	script("blockTable = nil createBox('a', '', 0, 0, 2, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('b', '', 1.55, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('a', 20, 0)");
	// Block-on-block contacts read blockTable as glider contacts do, so removing it fails the
	// frame before any callback.
	const std::string error = frameError();
	EXPECT_NE(std::string::npos, error.find("type was NIL instead of TABLE")) << error;
	EXPECT_EQ(0.0f, number("#calls"));
}

// Each failure is raised after the step: the world is no longer locked, both bodies remain and no
// joint was made.
TEST_F(GameLuaContactsTest, AnErrorInACallbackComesAfterTheStepAndLeavesTheWorldUsable)
{
	const struct
	{
		const char* name;
		const char* setup;
		const char* message;
	} cases[] = {
		{"ScriptError", "function gliderCollision() _G.error('glider callback broke') end", "glider callback broke"},
		{"MissingCallback", "gliderCollision = nil", ""},
		{"MissingDamageFactors", "objects.world.g.damageFactors = nil",
			"Tried to get value  from table, but type was NIL instead of TABLE"},
		{"RemovingDuringTheStep", "function gliderCollision() removeObject('k') end",
			"removeObject cannot change the physics world during a physics step"},
		{"JointDuringTheStep",
			"function gliderCollision() createJoint({ type = 3, name = 'j', end1 = 'g', end2 = 'k' }) end",
			"createJoint cannot change the physics world during a physics step"},
	};
	// The missing callback expects an empty message, which matches any error text; that case only
	// checks that the world is left usable.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->destroyLevelObjects();
		script(LEVEL_SCRIPT);
		gliderAtBlock(10, std::string("k.strength = 0.3 ") + c.setup);
		const std::string error = frameError();
		EXPECT_NE(std::string::npos, error.find(c.message)) << error;
		EXPECT_FALSE(physics()->getWorld()->IsLocked());
		EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());
		EXPECT_EQ(0, physics()->getWorld()->GetJointCount());

		// The scripts mended, frames run on.
		script(LEVEL_SCRIPT);
		// With the scripts and the objects' tables restored, three more frames must run.
		script("objects.world.g = { damageFactors = 'glider' } objects.world.k = { strength = 5 }");
		frames(3);
	}
}

} // namespace
