// Joints: definitions and their defaults, springs, published ends, motors between limits, removal.
#include "PhysicsHostFixture.h"

#include "box2d/b2_distance_joint.h"
#include "box2d/b2_prismatic_joint.h"
#include "box2d/b2_revolute_joint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

using namespace physicstest;

/** A static "base" at the origin and a dynamic "cart" beside it, the ends of the joints below. */
const char* const TWO_BODIES = "createBox('base', '', 0, 0, 1, 1, 0, 0.5, 0, false, false, 1)"
							   "createBox('cart', '', 3, 4, 1, 1, 1, 0.5, 0, false, false, 1) ";

// Adds two helpers for reading Box2D joints and the scripts' joint descriptions.
class GameLuaJointsTest : public PhysicsHostFixture
{
protected:
	// Expects the world to hold exactly one joint and returns the head of Box2D's joint list. If
	// the count differs, the EXPECT fails but the list head is still returned.
	b2Joint* onlyJoint()
	{
		b2World* world = physics()->getWorld();
		EXPECT_EQ(1, world->GetJointCount());
		return world->GetJointList();
	}

	/** The description's values, in the order of keys, as text. */
	std::string described(const char* name, const std::vector<const char*>& keys)
	{
		// Starts from the empty string and adds a space before each value, then drops the leading
		// space. For keys {"motor", "limit"} the expression yields " false false", which becomes
		// "false false". tostring lets nil and booleans join the text.
		std::string expression = "''";
		for (const char* key : keys)
			expression += std::string(" .. ' ' .. _G.tostring(objects.joints.") + name + "." + key + ")";
		return text(expression).substr(1);
	}
};

// Both joints are made from the bodies of TWO_BODIES. Only the shape of the definition table
// differs.
TEST_F(GameLuaJointsTest, HingesAndSlidersTakeTheirDefaults)
{
	script(TWO_BODIES);
	script("createJoint({ type = 3, name = 'h', end1 = 'base', end2 = 'cart', x1 = 0.5, y1 = 0 })");
	auto* hinge = static_cast<b2RevoluteJoint*>(onlyJoint());
	ASSERT_EQ(e_revoluteJoint, hinge->GetType());
	EXPECT_FALSE(hinge->IsMotorEnabled());
	EXPECT_FALSE(hinge->IsLimitEnabled());
	EXPECT_EQ(0.0f, hinge->GetLowerLimit());
	EXPECT_FLOAT_EQ(b2_pi, hinge->GetUpperLimit());
	EXPECT_EQ(10000.0f, hinge->GetMaxMotorTorque());
	// x1 = 0.5 and y1 = 0 with the base at the origin put the hinge's first anchor at (0.5, 0).
	EXPECT_EQ(b2Vec2(0.5f, 0.0f), hinge->GetAnchorA());
	EXPECT_EQ("false 0 10000 false 0 3.14159 false false 0",
		described("h", {"motor", "motorSpeed", "maxTorque", "limit", "lowerLimit", "upperLimit", "backAndForth",
						   "collideConnected", "coordType"}));

	// Destroys the hinge first so that onlyJoint sees the slider alone. Unlike the hinge, the
	// slider starts with its limit and motor on.
	script("destroyJoint('h') createJoint({ type = 4, name = 's', end1 = 'base', end2 = 'cart', x1 = 0, y1 = 0 })");
	auto* slider = static_cast<b2PrismaticJoint*>(onlyJoint());
	ASSERT_EQ(e_prismaticJoint, slider->GetType());
	EXPECT_TRUE(slider->IsLimitEnabled());
	EXPECT_EQ(0.0f, slider->GetLowerLimit());
	EXPECT_EQ(5.0f, slider->GetUpperLimit());
	EXPECT_TRUE(slider->IsMotorEnabled());
	EXPECT_EQ(0.0f, slider->GetMotorSpeed());
	EXPECT_EQ(10000.0f, slider->GetMaxMotorForce());
	EXPECT_EQ("true 0 5 true 0 10000 0 0 false true",
		described("s", {"limit", "lowerLimit", "upperLimit", "motor", "motorSpeed", "maxTorque", "worldAxisX",
						   "worldAxisY", "collideConnected", "backAndForth"}));
}

// Type and coordType are numbers that the scripts may give as floats. The table pairs each
// definition with whether a joint must exist and the coordType its description then shows.
TEST_F(GameLuaJointsTest, TypeAndCoordinateTypeAreReadAsTheScriptsGiveThem)
{
	script(TWO_BODIES);
	const struct
	{
		const char* definition;
		bool made;
		const char* coordType;
	} cases[] = {
		{"type = 3, coordType = 1.5", true, "2"},
		{"type = 3, coordType = 2.49", true, "2"},
		{"type = 3.0", true, "0"},
		{"type = 2, coordType = 0.5", true, "1"},
		{"type = 3, coordType = 1e30", true, "2.14748e+09"},
		{"type = 3.5", false, ""},
		{"type = 7", false, ""},
		{"name = 'j', end1 = 'base'", false, ""},
	};
	// Fractional coordTypes are rounded: 1.5 and 2.49 give 2, and 0.5 gives 1. 1e30 ends at
	// 2.14748e+09, the top of the int range. A type of 3.0 counts as 3, but 3.5, the unknown 7 and
	// a definition without end2 make nothing.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.definition);
		script(std::string("createJoint({ name = 'j', end1 = 'base', end2 = 'cart', ") + c.definition + " })");
		EXPECT_EQ(c.made ? 1 : 0, physics()->getWorld()->GetJointCount());
		EXPECT_EQ(c.made, boolean("objects.joints.j"));
		if (c.made)
			EXPECT_EQ(c.coordType, described("j", {"coordType"}));
		// Also runs when nothing was made, so destroying a missing joint must not raise an error.
		script("destroyJoint('j')");
	}
}

TEST_F(GameLuaJointsTest, JointsNeedTwoDifferentExistingObjects)
{
	script(TWO_BODIES);
	// An unknown end, or the same object at both ends, makes no joint and no description.
	for (const char* ends : {"end1 = 'base', end2 = 'nobody'", "end1 = 'nobody', end2 = 'cart'",
			 "end1 = 'cart', end2 = 'cart'"})
	{
		SCOPED_TRACE(ends);
		script(std::string("createJoint({ type = 1, name = 'j', ") + ends + " })");
		EXPECT_EQ(0, physics()->getWorld()->GetJointCount());
		EXPECT_FALSE(boolean("objects.joints.j"));
	}
	// With objects.joints not a table, creation raises an error naming joints and makes no Box2D
	// joint. A non-table argument raises an error naming TABLE.
	script("objects.joints = false");
	EXPECT_NE(std::string::npos,
		scriptError("createJoint({ type = 1, name = 'j', end1 = 'base', end2 = 'cart' })").find("joints"));
	EXPECT_EQ(0, physics()->getWorld()->GetJointCount());
	EXPECT_NE(std::string::npos, scriptError("createJoint(5)").find("TABLE"));
}

TEST_F(GameLuaJointsTest, SpringsKeepTheirLengthAndFrequency)
{
	script(TWO_BODIES);
	script("createJoint({ type = 1, name = 'spring', end1 = 'base', end2 = 'cart' })");
	auto* spring = static_cast<b2DistanceJoint*>(onlyJoint());
	ASSERT_EQ(e_distanceJoint, spring->GetType());
	// The default length is the distance from (0, 0) to (3, 4), sqrt(9 + 16) = 5. The defaults are
	// a frequency of 4 and a damping ratio of 0.5.
	EXPECT_FLOAT_EQ(5.0f, spring->GetLength());
	EXPECT_EQ(4.0f, spring->GetFrequency());
	EXPECT_EQ(0.5f, spring->GetDampingRatio());
	// A spring with a frequency leaves its length free.
	EXPECT_EQ(FLT_MAX, spring->GetMaxLength());
	EXPECT_FLOAT_EQ(b2_linearSlop, spring->GetMinLength());
	EXPECT_EQ("0 0 3 4 0 4 0.5", described("spring", {"x1", "y1", "x2", "y2", "collideConnected", "frequency",
											   "dampingRatio"}));

	// Without a frequency it is a rod; a frequency given later frees it again.
	script("setJointParameters({ name = 'spring', frequency = 0 })");
	EXPECT_FLOAT_EQ(5.0f, spring->GetMaxLength());
	EXPECT_FLOAT_EQ(5.0f, spring->GetMinLength());
	script("setJointParameters({ name = 'spring', frequency = 2, dampingRatio = 0.1 })");
	EXPECT_EQ(FLT_MAX, spring->GetMaxLength());
	EXPECT_EQ("2 0.1", described("spring", {"frequency", "dampingRatio"}));
	EXPECT_EQ(0.1f, spring->GetDampingRatio());

	// Each case rebuilds the spring. With coordType 1 the points are world points: (1, 0) to (3,
	// 3) gives sqrt(4 + 9). With coordType 2 they are offsets from each body: (0, 0.5) and (3, 4)
	// + (0, -0.5) give anchors 3 apart on each axis, sqrt(18). With coordType 3 the points are
	// ignored and the anchors sit at the bodies' origins with length 1.
	const struct
	{
		const char* definition;
		float length;
		b2Vec2 anchorA;
		b2Vec2 anchorB;
	} cases[] = {
		{"coordType = 1, x1 = 1, y1 = 0, x2 = 3, y2 = 3", std::sqrt(13.0f), {1, 0}, {3, 3}},
		{"coordType = 2, x1 = 0, y1 = 0.5, x2 = 0, y2 = -0.5", std::sqrt(9.0f + 9.0f), {0, 0.5f}, {3, 3.5f}},
		{"coordType = 3, x1 = 7, y1 = 7", 1.0f, {0, 0}, {3, 4}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.definition);
		script(std::string("destroyJoint('spring') createJoint({ type = 1, name = 'spring', end1 = 'base', "
						   "end2 = 'cart', ")
			+ c.definition + " })");
		auto* made = static_cast<b2DistanceJoint*>(onlyJoint());
		EXPECT_FLOAT_EQ(c.length, made->GetLength());
		EXPECT_EQ(c.anchorA, made->GetAnchorA());
		EXPECT_EQ(c.anchorB, made->GetAnchorB());
	}
}

// Gravity of 20 along +y pulls the cart on its soft spring. The world-coordinate joint's second
// end must follow the cart's position, and the static base keeps the first end at 0 0.
TEST_F(GameLuaJointsTest, FramesPublishTheEndsOfJointsNotGivenInBodyCoordinates)
{
	script(TWO_BODIES);
	script("setWorldGravity(0, 20)"
		   "createBox('free', '', 0, 10, 1, 1, 1, 0.5, 0, false, false, 1)"
		   "createJoint({ type = 1, name = 'world', end1 = 'base', end2 = 'cart', frequency = 1 })"
		   "createJoint({ type = 1, name = 'body', end1 = 'base', end2 = 'free', coordType = 2, "
		   "x1 = 0.25, y1 = 0, x2 = 0.25, y2 = 0, frequency = 1 })");
	frames(5);
	const b2Vec2 cart = body("cart")->GetPosition();
	EXPECT_GT(cart.y, 4.0f);
	EXPECT_EQ("0 0", described("world", {"x1", "y1"}));
	EXPECT_NEAR(cart.x, number("objects.joints.world.x2"), 1e-4f);
	EXPECT_NEAR(cart.y, number("objects.joints.world.y2"), 1e-4f);
	// The body-coordinate joint keeps the offsets the scripts gave, so the frames leave them
	// unchanged.
	EXPECT_EQ("0.25 0 0.25 0", described("body", {"x1", "y1", "x2", "y2"}));

	// A description the scripts took away is an error, also for a joint whose ends are not written.
	script("objects.joints.body = nil");
	// The frame itself reports the missing description, naming the expected TABLE type.
	const std::string error = frameError();
	EXPECT_NE(std::string::npos, error.find("type was NIL instead of TABLE")) << error;
}

TEST_F(GameLuaJointsTest, MotorsAndLimitsChangeAndWrongLimitsAreRefused)
{
	script(TWO_BODIES);
	// Only the lower limit changes; the upper limit keeps its default of pi.
	script("createJoint({ type = 3, name = 'h', end1 = 'base', end2 = 'cart', limit = true })"
		   "setJointParameters({ name = 'h', lowerLimit = -1 })");
	auto* hinge = static_cast<b2RevoluteJoint*>(onlyJoint());
	EXPECT_EQ(-1.0f, hinge->GetLowerLimit());
	EXPECT_FLOAT_EQ(b2_pi, hinge->GetUpperLimit());
	EXPECT_EQ("-1", described("h", {"lowerLimit"}));

	// limit = 'yes' is not a boolean, yet the limit ends up on.
	script("setJointParameters({ name = 'h', motor = true, motorSpeed = 3, maxTorque = 50, limit = 'yes' })");
	EXPECT_TRUE(hinge->IsMotorEnabled());
	EXPECT_EQ(3.0f, hinge->GetMotorSpeed());
	EXPECT_EQ(50.0f, hinge->GetMaxMotorTorque());
	EXPECT_TRUE(hinge->IsLimitEnabled());
	EXPECT_EQ("true 3 50 true", described("h", {"motor", "motorSpeed", "maxTorque", "limit"}));

	// Both limits may move together; a table that puts the lower above the upper changes neither.
	script("setJointParameters({ name = 'h', lowerLimit = 5, upperLimit = 6 })");
	EXPECT_EQ(5.0f, hinge->GetLowerLimit());
	EXPECT_NE(std::string::npos, scriptError("setJointParameters({ name = 'h', upperLimit = 4 })")
									 .find("setJointParameters: joint \"h\" has its lower limit"));
	EXPECT_EQ(6.0f, hinge->GetUpperLimit());
	// Bad limits at creation make nothing: the world keeps its one hinge and no description 's'
	// appears.
	EXPECT_NE(std::string::npos,
		scriptError("createJoint({ type = 4, name = 's', end1 = 'base', end2 = 'cart', lowerLimit = 2, "
					"upperLimit = 1 })")
			.find("createJoint: joint \"s\" has its lower limit"));
	EXPECT_EQ(1, physics()->getWorld()->GetJointCount());
	EXPECT_FALSE(boolean("objects.joints.s"));
	// A NaN motor speed (0/0) is refused as not finite.
	EXPECT_NE(std::string::npos,
		scriptError("createJoint({ type = 3, name = 'n', end1 = 'base', end2 = 'cart', motorSpeed = 0/0 })")
			.find("not a finite number"));
	// Changing an unknown joint raises no error.
	script("setJointParameters({ name = 'nothing', motor = false })");
}

TEST_F(GameLuaJointsTest, LimitChecksReverseAMotorAtTheLimitItHeadsFor)
{
	script(TWO_BODIES);
	// Moving the cart to the origin and using axis (1, 0) makes the cart's x the slider's
	// translation.
	script("setPosition('cart', 0, 0)"
		   "createJoint({ type = 4, name = 's', end1 = 'base', end2 = 'cart', worldAxisX = 1, worldAxisY = 0, "
		   "motorSpeed = 2 })");
	auto* slider = static_cast<b2PrismaticJoint*>(onlyJoint());
	const struct
	{
		const char* name;
		float x;
		bool limit;
		float speed;
		float speedAfter;
	} cases[] = {
		{"AtTheUpperLimit", 5.0f, true, 2.0f, -2.0f},
		{"BeforeTheUpperLimit", 4.9f, true, 2.0f, 2.0f},
		{"AtTheLowerLimit", 0.0f, true, -2.0f, 2.0f},
		{"AtTheLowerLimitGoingUp", 0.0f, true, 2.0f, 2.0f},
		{"Standing", 5.0f, true, 0.0f, 0.0f},
		{"WithoutLimit", 5.0f, false, 2.0f, 2.0f},
	};
	// checkJointLimits flips the motor speed only when the slider is at the limit it is heading
	// for with its limit on. At 5 going +2 it turns to -2, and at 0 going -2 it turns to +2. At
	// 4.9, going up from 0, standing still or with the limit off, the speed is kept.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		physics()->setPosition("cart", c.x, 0.0f);
		slider->EnableLimit(c.limit);
		slider->SetMotorSpeed(c.speed);
		physics()->checkJointLimits("s");
		EXPECT_EQ(c.speedAfter, slider->GetMotorSpeed());
	}
}

TEST_F(GameLuaJointsTest, ASliderCheckedEveryFrameGoesBackAndForth)
{
	script(TWO_BODIES);
	script("setPosition('cart', 0, 0)"
		   "createJoint({ type = 4, name = 's', end1 = 'base', end2 = 'cart', worldAxisX = 1, worldAxisY = 0, "
		   "motorSpeed = 3, upperLimit = 1 })"
		   "function update() updateCount = updateCount + 1 checkJointLimits('s') end");
	auto* slider = static_cast<b2PrismaticJoint*>(onlyJoint());
	int turns = 0;
	float lowest = 1.0f;
	float highest = 0.0f;
	float speed = slider->GetMotorSpeed();
	// Counts speed changes between frames as turns. Over 90 frames it needs at least 4, travel
	// reaching within 0.05 of both limits, and overshoot under 0.1.
	for (int i = 0; i < 90; ++i)
	{
		frames(1);
		const float position = slider->GetJointTranslation();
		lowest = std::min(lowest, position);
		highest = std::max(highest, position);
		if (slider->GetMotorSpeed() != speed)
			++turns;
		speed = slider->GetMotorSpeed();
	}
	EXPECT_GE(turns, 4);
	EXPECT_GT(highest, 0.95f);
	EXPECT_LT(lowest, 0.05f);
	EXPECT_LT(highest, 1.1f);
	EXPECT_GT(lowest, -0.1f);
}

TEST_F(GameLuaJointsTest, DestroyingAndRemovingTakeJointsAndDescriptionsAway)
{
	script(TWO_BODIES);
	// Two joints share the name 'twin'. The description holds the later one (type 2), and the
	// first destroy leaves the weld joint.
	script("createBox('other', '', 9, 9, 1, 1, 1, 0.5, 0, false, false, 1)"
		   "createJoint({ type = 3, name = 'twin', end1 = 'base', end2 = 'cart' })"
		   "createJoint({ type = 2, name = 'twin', end1 = 'base', end2 = 'other' })");
	EXPECT_EQ(2, physics()->getWorld()->GetJointCount());
	EXPECT_EQ("2", described("twin", {"type"}));
	script("destroyJoint('twin')");
	EXPECT_EQ(1, physics()->getWorld()->GetJointCount());
	EXPECT_EQ(e_weldJoint, physics()->getWorld()->GetJointList()->GetType());
	EXPECT_FALSE(boolean("objects.joints.twin"));
	// A missing name is ignored by both destroyJoint and checkJointLimits.
	script("destroyJoint('missing') checkJointLimits('missing')");

	// Removing an end takes the joint's record and description; later frames publish no freed joint.
	script("objects.joints.twin = {} removeObject('other')");
	EXPECT_EQ(0, physics()->getWorld()->GetJointCount());
	EXPECT_FALSE(boolean("objects.joints.twin"));
	frames(3);
	// Removing an end of 'h' must drop its description, and the frames must not touch the freed
	// joint.
	script("createJoint({ type = 3, name = 'h', end1 = 'base', end2 = 'cart' }) removeObject('base')");
	frames(3);
	EXPECT_FALSE(boolean("objects.joints.h"));
}

} // namespace
