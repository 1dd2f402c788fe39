// Game objects: bodies made from script calls, their script tables, setters, queries and removal.
#include "PhysicsHostFixture.h"

#include <cmath>

namespace
{

using namespace physicstest;

// Uses PhysicsHostFixture's helpers as they stand and adds nothing.
class GameLuaObjectsTest : public PhysicsHostFixture
{
};

// Mass is density times area, and inertia is about the centre. A 2×1 box of density 1 gives 2 and
// 2·(4+1)/12. A 1×1 box of density 3 gives 3 and 3·2/12 = 0.5. Density 0 makes a static body of
// mass 0. A circle of radius 1 and density 2 gives 2π and ½·2π·1 = π. The square's mass is 2 and
// its inertia 2·(4+4)/12.
TEST_F(GameLuaObjectsTest, BodiesGetTheMassAndInertiaOfTheirShapeAndDensity)
{
	const struct
	{
		const char* name;
		const char* create;
		float mass;
		float inertia;
		b2BodyType type;
	} cases[] = {
		{"box", "createBox('box', '', 0, 0, 2, 1, 1, 0.5, 0, true, false, 1)", 2.0f, 2.0f * 5.0f / 12.0f,
			b2_dynamicBody},
		{"heavy", "createBox('heavy', '', 5, 0, 1, 1, 3, 0.5, 0, true, false, 1)", 3.0f, 0.5f, b2_dynamicBody},
		{"ground", "createBox('ground', '', 0, 10, 40, 1, 0, 0.5, 0, true, false, 1)", 0.0f, 0.0f, b2_staticBody},
		{"ball", "createCircle('ball', '', 0, -5, 1, 2, 0.5, 0, false, 1)", 2.0f * b2_pi, b2_pi, b2_dynamicBody},
		{"square", "clearVertices() addVertex(-1, -1) addVertex(1, -1) addVertex(1, 1) addVertex(-1, 1) "
				   "createPolygon('square', '', 10, 0, 2, 2, 0.5, 0.5, 0, true, false, 1)",
			2.0f, 2.0f * 8.0f / 12.0f, b2_dynamicBody},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		script(c.create);
		ASSERT_NE(nullptr, body(c.name));
		EXPECT_EQ(c.type, body(c.name)->GetType());
		EXPECT_NEAR(c.mass, body(c.name)->GetMass(), 1e-4f);
		EXPECT_NEAR(c.inertia, body(c.name)->GetInertia(), 1e-4f);
		EXPECT_NEAR(c.mass, number(std::string("objects.world.") + c.name + ".mass"), 1e-4f);
	}
}

TEST_F(GameLuaObjectsTest, CreationFillsTheScriptTable)
{
	// The arguments read as name, sprite, position, size (a radius for circles), density,
	// friction, restitution, flags and z order, as the expected text shows. Velocity and angle
	// start at 0.
	script("createBox('b', 'crate', 1, 2, 3, 4, 1, 0.25, 0.5, true, false, 7)"
		   "createCircle('c', 'wheel', 5, 6, 0.5, 1, 0.75, 0.1, true, 998)");
	EXPECT_EQ("b crate box 1 2 3 4 0 1 0.25 0.5 0 0 7",
		text("b.name..' '..b.sprite..' '..b.type..' '..b.x..' '..b.y..' '..b.width..' '..b.height..' '..b.angle.."
			 "' '..b.density..' '..b.friction..' '..b.restitution..' '..b.xVel..' '..b.yVel..' '..b.z_order",
			"local b = objects.world.b; "));
	EXPECT_EQ("circle 0.5 nil nil 998", text("c.type..' '..c.radius..' '.._G.tostring(c.width)..' '.._G.tostring(c.height)"
											 "..' '..c.z_order",
											"local c = objects.world.c; "));
	// Round and polygonal gliders roll less; a glider box keeps the common damping.
	EXPECT_FLOAT_EQ(2.0f, body("c")->GetAngularDamping());
	script("createBox('g', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1)");
	EXPECT_FLOAT_EQ(1.0f, body("g")->GetAngularDamping());
	EXPECT_FLOAT_EQ(1.0f, body("b")->GetAngularDamping());
}

TEST_F(GameLuaObjectsTest, RotationIsKeptWithinOneTurn)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
	const struct
	{
		float given;
		float kept;
	} cases[] = {{-b2_pi / 2.0f, 1.5f * b2_pi}, {7.0f, 7.0f - 2.0f * b2_pi}, {1.0f, 1.0f}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.given);
		physics()->setRotation("b", c.given);
		EXPECT_NEAR(c.kept, body("b")->GetAngle(), 1e-5f);
		EXPECT_NEAR(c.kept, number("objects.world.b.angle"), 1e-5f);
		EXPECT_NEAR(c.kept, number("getAngle('b')"), 1e-5f);
	}
}

TEST_F(GameLuaObjectsTest, VelocitySettersLeaveSleepersAsleepAndStaticBodiesStill)
{
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('s', '', 5, 0, 1, 1, 0, 0.5, 0, true, false, 1)"
		   "setSleeping('b', true) setVelocity('b', 3, 4) setAngularVelocity('b', 2)");
	// The velocities are stored while the body stays asleep.
	EXPECT_FALSE(body("b")->IsAwake());
	EXPECT_EQ(b2Vec2(3.0f, 4.0f), body("b")->GetLinearVelocity());
	EXPECT_FLOAT_EQ(2.0f, body("b")->GetAngularVelocity());

	// A static body ignores velocities, forces and impulses, so after three frames it is still at
	// (5, 0) with no velocity.
	script("setVelocity('s', 3, 4) setAngularVelocity('s', 2) applyForce('s', 100, 0, 5, 1) "
		   "applyImpulse('s', 100, 0, 5, 1)");
	frames(3);
	EXPECT_EQ(b2Vec2(5.0f, 0.0f), body("s")->GetPosition());
	EXPECT_EQ(b2Vec2(0.0f, 0.0f), body("s")->GetLinearVelocity());

	// An impulse off the centre wakes the body, pushes and turns it.
	script("applyImpulse('b', 0, 2, 0.5, 0)");
	EXPECT_TRUE(body("b")->IsAwake());
	EXPECT_NEAR(6.0f, body("b")->GetLinearVelocity().y, 1e-5f);
	EXPECT_NEAR(2.0f + 0.5f * 2.0f / body("b")->GetInertia(), body("b")->GetAngularVelocity(), 1e-4f);
}

TEST_F(GameLuaObjectsTest, WorldAndLocalPointsAreInverse)
{
	script("createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 1) setRotation('b', 0.5)"
		   "wx, wy = getWorldPoint('b', 1, 2) lx, ly = getLocalPoint('b', wx, wy)"
		   "mx, my = getWorldPoint('missing', 1, 2)");
	const b2Vec2 world = body("b")->GetWorldPoint(b2Vec2(1.0f, 2.0f));
	EXPECT_NEAR(world.x, number("wx"), 1e-5f);
	EXPECT_NEAR(world.y, number("wy"), 1e-5f);
	EXPECT_NEAR(1.0f, number("lx"), 1e-5f);
	EXPECT_NEAR(2.0f, number("ly"), 1e-5f);
	// For an unknown object the point comes back as given, (1, 2). A non-number argument raises an
	// error.
	EXPECT_EQ(1.0f, number("mx"));
	EXPECT_EQ(2.0f, number("my"));
	EXPECT_NE(std::string(), scriptError("getWorldPoint('b', 'one', 2)"));
}

TEST_F(GameLuaObjectsTest, BadShapesAreRefusedNamingTheObjectAndLeaveNothing)
{
	const struct
	{
		const char* name;
		const char* create;
		const char* message;
	} cases[] = {
		{"TwoPoints", "clearVertices() addVertex(0, 0) addVertex(1, 0) "
					  "createPolygon('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
			"createPolygon: object \"p\" needs 3 to 8 points in the vertex list, not 2"},
		{"NinePoints", "clearVertices() for i = 1, 9 do addVertex(_G.math.cos(i), _G.math.sin(i)) end "
					   "createPolygon('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
			"createPolygon: object \"p\" needs 3 to 8 points in the vertex list, not 9"},
		{"Collinear", "clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(2, 0) "
					  "createPolygon('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
			"createPolygon: object \"p\" has an outline without an area"},
		{"FlatBox", "createBox('p', '', 0, 0, 0, 1, 1, 0.5, 0, true, false, 1)",
			"createBox: object \"p\" has a shape without an area"},
		{"FarOutline", "clearVertices() addVertex(5000, 5000) addVertex(5000.1, 5000) addVertex(5000, 5000.1) "
					   "createPolygon('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
			"createPolygon: object \"p\" is too far from its body's origin for its size"},
		{"NotANumber", "createCircle('p', '', 0/0, 0, 1, 1, 0.5, 0, false, 1)",
			"createCircle: object \"p\" was given a number that is not finite"},
	};
	// For each bad shape, the message must name the function and the object, and no body, table
	// entry or world body may remain.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_NE(std::string::npos, scriptError(c.create).find(c.message));
		EXPECT_EQ(nullptr, body("p"));
		EXPECT_FALSE(boolean("objects.world.p"));
		EXPECT_EQ(0, physics()->getWorld()->GetBodyCount());
	}
	// A static sliver is a shape Box2D takes: it never computes its mass.
	script("createBox('line', '', 0, 0, 0, 1, 0, 0.5, 0, true, false, 1)");
	EXPECT_NE(nullptr, body("line"));
}

TEST_F(GameLuaObjectsTest, AWorldThatIsNotATableIsFoundBeforeAnythingIsMade)
{
	script("objects.world = 5");
	// The non-table world is found before any body exists, so the world stays empty.
	const std::string error = scriptError("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
	EXPECT_NE(std::string::npos, error.find("Tried to get value world from table"));
	EXPECT_EQ(nullptr, body("b"));
	EXPECT_EQ(0, physics()->getWorld()->GetBodyCount());
}

TEST_F(GameLuaObjectsTest, ANameUsedAgainMovesToTheNewObjectAndTheOldBodyStays)
{
	script("createBox('b', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 1)");
	b2Body* first = body("b");
	// A second 'b' points the table at the new box, at x 3. The first, static body stays in the
	// world, so the count is 2.
	script("createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
	EXPECT_NE(first, body("b"));
	EXPECT_EQ(3.0f, number("objects.world.b.x"));
	EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());

	// The earlier body still collides: a box sent at it stops there.
	script("createBox('bullet', '', -3, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('bullet', 10, 0)");
	// The bullet starts at -3 moving at 10 toward the old box at 0. Both are half a unit wide, so
	// being stopped below -0.5 shows a collision.
	frames(20);
	EXPECT_LT(body("bullet")->GetPosition().x, -0.5f);

	// Removing the name removes the newer object only; a new level frees everything (the sanitizer checks).
	script("removeObject('b')");
	EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());
	physics()->destroyLevelObjects();
	EXPECT_EQ(0, physics()->getWorld()->GetBodyCount());
	EXPECT_EQ(nullptr, body("bullet"));
}

TEST_F(GameLuaObjectsTest, RemovalKeepsTheScriptTableAndFreesTheName)
{
	// After removal, the table keeps the last position set, (4, 5).
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setPosition('b', 4, 5) removeObject('b')");
	EXPECT_EQ(nullptr, body("b"));
	EXPECT_EQ(4.0f, number("objects.world.b.x"));
	EXPECT_EQ(5.0f, number("objects.world.b.y"));
	// A second removal of the freed name is harmless, and the name takes a circle.
	script("removeObject('b') createCircle('b', '', 1, 1, 1, 1, 0.5, 0, false, 1)");
	EXPECT_EQ("circle", text("objects.world.b.type"));
	EXPECT_EQ(1, physics()->getWorld()->GetBodyCount());
}

TEST_F(GameLuaObjectsTest, RemovingTheFirstEndOfADestroyLinkStartsTheTimerOfTheSecond)
{
	// Type 5 joints link the three boxes; only 'ab' has a destroyTimer.
	script("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('c', '', 6, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "objects.world.b.strength = 5 objects.world.a.strength = 5 objects.world.c.strength = 5 "
		   "createJoint({ type = 5, name = 'ab', end1 = 'a', end2 = 'b', destroyTimer = 0.1 })"
		   "createJoint({ type = 5, name = 'cb', end1 = 'c', end2 = 'b' })");
	// Removing the second end of a link drops the link only.
	script("removeObject('b')");
	EXPECT_FALSE(boolean("objects.joints.ab"));
	EXPECT_FALSE(boolean("objects.joints.cb"));
	frames(10);
	EXPECT_EQ(5.0f, number("objects.world.a.strength"));
	EXPECT_EQ(5.0f, number("objects.world.c.strength"));

	script("createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1) objects.world.b.strength = 5 "
		   "createJoint({ type = 5, name = 'ab', end1 = 'a', end2 = 'b', destroyTimer = 0.1 })"
		   "removeObject('a')");
	// Removing 'a', the first end, drops 'ab' and starts b's timer. b's strength is still 5 after
	// two frames and 0 after two more.
	EXPECT_FALSE(boolean("objects.joints.ab"));
	frames(2);
	EXPECT_EQ(5.0f, number("objects.world.b.strength"));
	frames(2);
	EXPECT_EQ(0.0f, number("objects.world.b.strength"));
}

TEST_F(GameLuaObjectsTest, TheWorldRefusesChangesDuringAStepAndTheErrorComesAfterIt)
{
	// A at 0 moving at 5 and b at 1.05 touch in the first step. The scripts' blockCollision then
	// tries to create a body while the world is locked.
	script("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
		   "createBox('b', '', 1.05, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('a', 5, 0)"
		   "function blockCollision() createBox('c', '', 9, 9, 1, 1, 1, 0.5, 0, true, false, 1) end");
	// The error appears after the step: the world is unlocked again, and 'c' was not made.
	EXPECT_NE(std::string::npos, frameError().find("createBox cannot change the physics world during a physics step"));
	EXPECT_FALSE(physics()->getWorld()->IsLocked());
	EXPECT_EQ(nullptr, body("c"));
	EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());

	// Between steps the same calls work.
	script("createBox('c', '', 9, 9, 1, 1, 1, 0.5, 0, true, false, 1) removeObject('c')");
	EXPECT_EQ(2, physics()->getWorld()->GetBodyCount());
}

TEST_F(GameLuaObjectsTest, ParametersSwitchBodyTypeAndDrawingFlags)
{
	// Id 2.9 acts as 2 and value 0 makes the body static; value 1 makes it dynamic again with its
	// density's mass of 1.
	script("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) setObjectParameter('b', 2.9, 0)");
	EXPECT_EQ(b2_staticBody, body("b")->GetType());
	script("setObjectParameter('b', 2, 1)");
	EXPECT_EQ(b2_dynamicBody, body("b")->GetType());
	EXPECT_FLOAT_EQ(1.0f, body("b")->GetMass());
	// A piece made without density falls like a body of one unit once it is dynamic.
	script("setWorldGravity(0, 20) createBox('door', '', 5, 0, 1, 1, 0, 0.5, 0, true, false, 1)"
		   "setObjectParameter('door', 2, 1)");
	EXPECT_FLOAT_EQ(1.0f, body("door")->GetMass());
	frames(2);
	EXPECT_GT(body("door")->GetPosition().y, 0.0f);
	// Ids and values far outside the int range convert without fault and match nothing.
	script("setObjectParameter('b', 1e30, 1) setObjectParameter('b', -1e30, 0/0) setObjectParameter('missing', 2, 0)");
	EXPECT_EQ(b2_dynamicBody, body("b")->GetType());
}

} // namespace
