// Box2D's additions for the game: checked polygon outlines, frequency springs and velocity setters that keep bodies asleep.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// One polygon outline and the result b2PolygonShape::Set is expected to give for it.
struct OutlineCase
{
	// Also becomes the test's name through the generator below, so it must be unique and made only
	// of letters and digits.
	const char* name;
	std::vector<b2Vec2> points;
	bool accepted;
};

// Used by NotANumber, so that an outline is refused when any coordinate is not a number.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Only the three-point and eight-point outlines have an area. The refused ones have too few
// points, too many, no area when collinear, points only 0.01 apart, a NaN, or corners near the
// float maximum, where 3e38 times 3e38 overflows.
const OutlineCase outlineCases[] = {
	{"Triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
	{"EightPoints", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}}, true},
	{"TwoPoints", {{0, 0}, {1, 0}}, false},
	{"NinePoints", {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}, {0.9f, -0.3f}}, false},
	{"Collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
	{"MergedPoints", {{0, 0}, {0.01f, 0}, {0, 0.01f}}, false},
	{"NotANumber", {{0, 0}, {1, 0}, {nan, 1}}, false},
	{"Overflowing", {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}}, false},
};

class PolygonOutline : public testing::TestWithParam<OutlineCase> {};

// A density of 1 must give an accepted outline a positive mass.
TEST_P(PolygonOutline, IsAcceptedOnlyWhenItHasAnArea) {
	const OutlineCase& c = GetParam();
	b2PolygonShape shape;
	const bool accepted = shape.Set(c.points.data(), static_cast<int32>(c.points.size()));
	EXPECT_EQ(accepted, c.accepted);
	if (accepted) {
		b2MassData mass;
		shape.ComputeMass(&mass, 1.0f);
		EXPECT_GT(mass.mass, 0.0f);
	} else {
		// A refused outline leaves a usable shape behind.
		EXPECT_EQ(shape.m_count, 4);
	}
}

// Each instance is named by its case, for example Box2dGame/PolygonOutline.Triangle/Triangle.
INSTANTIATE_TEST_SUITE_P(Box2dGame, PolygonOutline, testing::ValuesIn(outlineCases),
	[](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

// Each body is one circle fixture; static ones get a density of 0.
b2Body* makeBody(b2World& world, b2BodyType type, b2Vec2 position, float radius, float density) {
	b2BodyDef def;
	def.type = type;
	def.position = position;
	b2Body* body = world.CreateBody(&def);
	b2CircleShape circle;
	circle.m_radius = radius;
	body->CreateFixture(&circle, density);
	return body;
}

// A spring between a fixed point and a body whose only freedom is along the joint.
TEST(Box2dGame, FrequencySpringFollowsTheMassItMoves) {
	// Two densities check that stiffness and damping scale with the mass. A circle of radius 0.5
	// has area about 0.785, so the mass is about 0.785 or 3.93.
	for (float density : {1.0f, 5.0f}) {
		b2World world(b2Vec2(0.0f, 0.0f));
		b2Body* ground = makeBody(world, b2_staticBody, b2Vec2(0, 0), 0.5f, 0.0f);
		b2Body* weight = makeBody(world, b2_dynamicBody, b2Vec2(2, 0), 0.5f, density);
		b2DistanceJointDef def;
		// Initialize measures 2 between the anchors; setting the length to 1 starts the spring one
		// unit stretched, and limits of 0 and FLT_MAX never engage.
		def.Initialize(ground, weight, ground->GetPosition(), weight->GetPosition());
		def.length = 1.0f;
		def.minLength = 0.0f;
		def.maxLength = FLT_MAX;
		def.frequencyHz = 4.0f;
		def.dampingRatio = 0.5f;
		auto* joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));

		world.Step(1.0f / 30.0f, 10, 10);
		const float omega = 2.0f * b2_pi * 4.0f;
		const float mass = weight->GetMass();
		// Stiffness is m times omega squared: omega is about 25.13, so about 496 at density 1. The
		// tolerance is 0.1%.
		EXPECT_NEAR(joint->GetStiffness(), mass * omega * omega, 1e-3f * mass * omega * omega);
		// Damping is 2 times m times the ratio times omega, about 19.7 at density 1.
		EXPECT_NEAR(joint->GetDamping(), 2.0f * mass * 0.5f * omega, 1e-3f * mass * omega);
		// Stretched by one unit, the spring pulls the weight back towards the rest length.
		EXPECT_LT(weight->GetLinearVelocity().x, 0.0f);
	}
}

TEST(Box2dGame, UndampedSpringSwingsWithItsPeriod) {
	b2World world(b2Vec2(0.0f, 0.0f));
	b2Body* ground = makeBody(world, b2_staticBody, b2Vec2(0, 0), 0.5f, 0.0f);
	b2Body* weight = makeBody(world, b2_dynamicBody, b2Vec2(2, 0), 0.5f, 3.0f);
	b2DistanceJointDef def;
	def.Initialize(ground, weight, ground->GetPosition(), weight->GetPosition());
	// The weight starts at 2, so it is 0.5 stretched from a rest length of 1.5.
	def.length = 1.5f;
	def.minLength = 0.0f;
	def.maxLength = FLT_MAX;
	def.frequencyHz = 1.0f;
	world.CreateJoint(&def);
	// Half a period of 1 Hz: from half a unit stretched to about half a unit compressed.
	for (int i = 0; i < 240; ++i)
		world.Step(1.0f / 480.0f, 10, 10);
	// 240 steps of 1/480 s make 0.5 s; the small step keeps the integration close to the ideal
	// swing.
	EXPECT_NEAR(weight->GetPosition().x, 1.0f, 0.05f);
}

TEST(Box2dGame, VelocitySettersWithoutWakingKeepASleepingBodyAsleep) {
	b2World world(b2Vec2(0.0f, 10.0f));
	b2Body* body = makeBody(world, b2_dynamicBody, b2Vec2(0, 0), 0.5f, 1.0f);
	body->SetAwake(false);
	body->SetLinearVelocityNoWake(b2Vec2(3.0f, -4.0f));
	body->SetAngularVelocityNoWake(2.0f);
	EXPECT_FALSE(body->IsAwake());
	EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(3.0f, -4.0f));
	EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.0f);
	// Gravity of 10 and the stored velocity move nothing while the body sleeps.
	world.Step(1.0f / 30.0f, 10, 10);
	EXPECT_EQ(body->GetPosition(), b2Vec2(0.0f, 0.0f));

	b2Body* ground = makeBody(world, b2_staticBody, b2Vec2(5, 5), 0.5f, 0.0f);
	ground->SetLinearVelocityNoWake(b2Vec2(1.0f, 1.0f));
	ground->SetAngularVelocityNoWake(1.0f);
	// A static body ignores both setters and keeps zero velocity.
	EXPECT_EQ(ground->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
	EXPECT_FLOAT_EQ(ground->GetAngularVelocity(), 0.0f);
}

TEST(Box2dGame, ADynamicBodyWithoutDensityWeighsOneUnit) {
	b2World world(b2Vec2(0.0f, 10.0f));
	b2Body* body = makeBody(world, b2_staticBody, b2Vec2(0, 0), 0.5f, 0.0f);
	body->SetType(b2_dynamicBody);
	// A dynamic body with no density is given a mass of 1 and no rotational inertia.
	EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
	EXPECT_FLOAT_EQ(body->GetInertia(), 0.0f);
	world.Step(1.0f / 30.0f, 10, 10);
	// Gravity points along +y, so falling raises y.
	EXPECT_GT(body->GetPosition().y, 0.0f);
}

} // namespace
