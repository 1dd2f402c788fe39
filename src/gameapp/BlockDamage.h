// The damage and score rules of impacts between gliders and blocks, apart from Box2D and Lua.
#pragma once

namespace gameapp
{

/** What a block's script table says about how much it can take. */
struct BlockToughness
{
	bool hasStrength = false;
	float strength = 0.0f;
	bool hasDefence = false;
	float defence = 0.0f;
};

/** The outcome of a glider hitting a block. */
struct GliderHit
{
	/** Passed (floored) to "gliderCollision": impact less defence, or the strength left when the block breaks. */
	float damage = 0.0f;
	/** The block's strength changed to newStrength. */
	bool strengthChanged = false;
	float newStrength = 0.0f;
	/** The strength went below 0: the glider flies on through the block with its speed times speedRatio. */
	bool broken = false;
	float speedRatio = 1.0f;
};

/** The outcome for one block of a block-on-block impact. */
struct BlockHit
{
	/** The block counts as hit (also when it has no strength to lose). */
	bool hit = false;
	bool strengthChanged = false;
	float newStrength = 0.0f;
	/** The damage it took that turns into score. */
	float scored = 0.0f;
};

/** 0.1 times the length of the difference of two momenta (mass times velocity). */
float impactOf(float massA, float velocityAX, float velocityAY, float massB, float velocityBX, float velocityBY);

/**
 * A glider of mass gliderMass hits a block with the given impact. The legacy
 * rule scales the glider's speed by what the block had left against the
 * glider's momentum; the other by the share of the impact the block did not
 * absorb, times the material's velocity multiplier.
 */
GliderHit gliderHitsBlock(float impact, const BlockToughness& block, float gliderMass, float velocityMultiplier,
	bool legacy);

/** One block of a block-on-block impact: defence absorbs an impact below it, else the strength drops. */
BlockHit blockTakesImpact(float impact, const BlockToughness& block);

/** The blocks' score after damage worth total: ten points per whole unit. */
float scoreAfterDamage(float score, float total);

} // gameapp
