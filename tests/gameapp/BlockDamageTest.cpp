// Damage and score rules of glider and block impacts.
#include <gtest/gtest.h>

#include "gameapp/BlockDamage.h"

#include <cmath>

namespace {

using gameapp::BlockToughness;

// A NaN defence, the default, means the block has none; defence is then stored as 0 with
// hasDefence false.
BlockToughness toughness(float strength, float defence = NAN) {
	BlockToughness t;
	t.hasStrength = true;
	t.strength = strength;
	t.hasDefence = !std::isnan(defence);
	t.defence = t.hasDefence ? defence : 0.0f;
	return t;
}

// Read as mass, x and y velocity of each body: 1·(10,0) against 2·(0,0) differs by 10, giving 1.
// 1·(3,0) against 1·(0,−4) differs by (3,4), length 5, giving 0.5. The equal momenta 2·(1,1) and
// 1·(2,2) give 0.
TEST(BlockDamage, ImpactIsATenthOfTheMomentumDifference) {
	EXPECT_FLOAT_EQ(gameapp::impactOf(1.0f, 10.0f, 0.0f, 2.0f, 0.0f, 0.0f), 1.0f);
	EXPECT_FLOAT_EQ(gameapp::impactOf(1.0f, 3.0f, 0.0f, 1.0f, 0.0f, -4.0f), 0.5f);
	EXPECT_FLOAT_EQ(gameapp::impactOf(2.0f, 1.0f, 1.0f, 1.0f, 2.0f, 2.0f), 0.0f);
}

struct GliderCase {
	const char* name;
	float impact;
	BlockToughness block;
	float gliderMass;
	float velocityMultiplier;
	bool legacy;
	float damage;
	bool changed;
	float newStrength;
	bool broken;
	float speedRatio;
};

// Damage is impact minus defence, capped at the strength left: 1 − 0.5 leaves 4.5. At strength
// 0.3, damage stops at 0.3 and the ratio is 0.7, or 0.35 at a multiplier of 0.5. At multiplier 3
// the ratio 0.95 · 3 is held at 1. The legacy break gives 0.35. Impact 0 against defence −1 does
// 1, capped at 0.5.
const GliderCase gliderCases[] = {
	{"DefenceTakesItsShare", 1.0f, toughness(5.0f, 0.5f), 1.0f, 1.0f, false, 0.5f, true, 4.5f, false, 1.0f},
	{"BreakKeepsWhatWasLeft", 1.0f, toughness(0.3f), 1.0f, 1.0f, false, 0.3f, true, -0.7f, true, 0.7f},
	{"BreakScaledByMaterial", 1.0f, toughness(0.3f), 1.0f, 0.5f, false, 0.3f, true, -0.7f, true, 0.35f},
	{"BreakNeverSpeedsUp", 4.0f, toughness(0.2f), 1.0f, 3.0f, false, 0.2f, true, -3.8f, true, 1.0f},
	{"LegacyBreak", 1.0f, toughness(0.98f), 1.0f, 1.0f, true, 0.98f, true, -0.02f, true, 0.35f},
	{"DefenceAboveImpact", 2.0f, toughness(5.0f, 3.0f), 1.0f, 1.0f, false, -1.0f, false, 0.0f, false, 1.0f},
	{"NoStrength", 2.0f, BlockToughness(), 1.0f, 1.0f, false, 0.0f, false, 0.0f, false, 1.0f},
	{"ZeroImpactAgainstNegativeDefence", 0.0f, toughness(0.5f, -1.0f), 1.0f, 1.0f, false, 0.5f, true, -0.5f, true, 1.0f},
};

class GliderHitsBlock : public testing::TestWithParam<GliderCase> {};

TEST_P(GliderHitsBlock, Outcome) {
	const GliderCase& c = GetParam();
	const gameapp::GliderHit hit = gameapp::gliderHitsBlock(c.impact, c.block, c.gliderMass, c.velocityMultiplier,
		c.legacy);
	EXPECT_NEAR(hit.damage, c.damage, 1e-6f);
	EXPECT_EQ(hit.strengthChanged, c.changed);
	// newStrength is compared only when the case expects a change.
	if (c.changed)
		EXPECT_NEAR(hit.newStrength, c.newStrength, 1e-6f);
	EXPECT_EQ(hit.broken, c.broken);
	EXPECT_NEAR(hit.speedRatio, c.speedRatio, 1e-6f);
}

// Each instance is named after its case, so a failure names the rule it broke.
INSTANTIATE_TEST_SUITE_P(BlockDamage, GliderHitsBlock, testing::ValuesIn(gliderCases),
	[](const testing::TestParamInfo<GliderCase>& info) { return std::string(info.param.name); });

TEST(BlockDamage, BlocksHittingEachOtherScoreWhatTheyLose) {
	const gameapp::BlockHit strong = gameapp::blockTakesImpact(4.0f, toughness(10.0f));
	const gameapp::BlockHit weak = gameapp::blockTakesImpact(4.0f, toughness(1.0f));
	EXPECT_TRUE(strong.hit && weak.hit);
	EXPECT_FLOAT_EQ(strong.newStrength, 6.0f);
	EXPECT_FLOAT_EQ(weak.newStrength, -3.0f);
	// Strong loses 4 of 10; weak has only 1 to lose, so the scores add to 4 + 1 = 5, even though
	// its strength drops to −3.
	EXPECT_FLOAT_EQ(strong.scored + weak.scored, 5.0f);
	EXPECT_FLOAT_EQ(gameapp::scoreAfterDamage(100.0f, strong.scored + weak.scored), 150.0f);
	// Five points lift 100 to 150, while a loss of 0.9 adds nothing.
	EXPECT_FLOAT_EQ(gameapp::scoreAfterDamage(100.0f, 0.9f), 100.0f);
	EXPECT_FLOAT_EQ(gameapp::scoreAfterDamage(100.0f, 0.0f), 100.0f);

	const gameapp::BlockHit shielded = gameapp::blockTakesImpact(2.0f, toughness(5.0f, 3.0f));
	EXPECT_FALSE(shielded.hit);
	EXPECT_FALSE(shielded.strengthChanged);
	const gameapp::BlockHit dented = gameapp::blockTakesImpact(4.0f, toughness(5.0f, 3.0f));
	// Impact 4 minus defence 3 takes 1 from strength 5 and scores that 1.
	EXPECT_FLOAT_EQ(dented.newStrength, 4.0f);
	EXPECT_FLOAT_EQ(dented.scored, 1.0f);
	// A block without strength is hit but neither changes nor scores.
	const gameapp::BlockHit ground = gameapp::blockTakesImpact(4.0f, BlockToughness());
	EXPECT_TRUE(ground.hit);
	EXPECT_FALSE(ground.strengthChanged);
	EXPECT_FLOAT_EQ(ground.scored, 0.0f);
}

} // namespace
