// Box2D is built with the game's settings: its slop, and a maximum translation set at run time.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

namespace {

// Distance a fast body covers in one step of 1/30 s.
float distanceInOneStep() {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = false;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    body->SetLinearVelocity(b2Vec2(300.0f, 0.0f));
    world.Step(1.0f / 30.0f, 10, 10);
    return body->GetPosition().x;
}

} // namespace

TEST(Box2dBuild, GameSettingsApply) {
    EXPECT_FLOAT_EQ(b2_linearSlop, 0.05f);
    EXPECT_FLOAT_EQ(b2_polygonRadius, 0.1f);
    EXPECT_FLOAT_EQ(b2_linearSleepTolerance, 0.1f);
    EXPECT_FLOAT_EQ(b2_timeToSleep, 0.25f);
}

TEST(Box2dBuild, MaximumTranslationPerStepIsSetAtRunTime) {
    EXPECT_NEAR(distanceInOneStep(), 2.0f, 1e-4f);
    b2_maxTranslation = 1.0f;
    b2_maxTranslationSquared = 1.0f;
    EXPECT_NEAR(distanceInOneStep(), 1.0f, 1e-4f);
    b2_maxTranslation = 2.0f;
    b2_maxTranslationSquared = 4.0f;
}
