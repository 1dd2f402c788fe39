// The damage and score rules of impacts between gliders and blocks.
#include "gameapp/BlockDamage.h"

#include <cmath>

namespace gameapp
{

namespace
{

/** Scale of momentum to impact. */
const float IMPACT_SCALE = 0.1f;
/** The legacy rule's factor from strength left over momentum to kept speed. */
const float LEGACY_SPEED_FACTOR = 17.5f;
/** Score per whole unit of block damage. */
const float SCORE_PER_DAMAGE = 10.0f;

/** At most 1; a ratio that is no number (an impact of 0) keeps the glider's speed. */
float keptSpeed(float ratio)
{
	if (!std::isfinite(ratio))
		return 1.0f;
	return ratio < 1.0f ? ratio : 1.0f;
}

} // namespace

float impactOf(float massA, float velocityAX, float velocityAY, float massB, float velocityBX, float velocityBY)
{
	const float dx = massA * velocityAX - massB * velocityBX;
	const float dy = massA * velocityAY - massB * velocityBY;
	return IMPACT_SCALE * std::sqrt(dx * dx + dy * dy);
}

GliderHit gliderHitsBlock(float impact, const BlockToughness& block, float gliderMass, float velocityMultiplier,
	bool legacy)
{
	GliderHit result;
	if (!block.hasStrength)
		return result;
	const float defence = block.hasDefence ? block.defence : 0.0f;
	result.damage = impact - defence;
	if (!(result.damage > 0.0f))
		return result;
	const float old = block.strength;
	result.strengthChanged = true;
	result.newStrength = old - result.damage;
	if (result.newStrength < 0.0f)
	{
		result.broken = true;
		result.speedRatio = legacy ? keptSpeed(-result.newStrength / (impact * gliderMass) * LEGACY_SPEED_FACTOR)
			: keptSpeed((impact - old) / impact * velocityMultiplier);
		result.damage = old;
	}
	return result;
}

BlockHit blockTakesImpact(float impact, const BlockToughness& block)
{
	BlockHit result;
	if (!block.hasStrength)
	{
		result.hit = true;
		return result;
	}
	const float defence = block.hasDefence ? block.defence : 0.0f;
	if (block.hasDefence && impact < defence)
		return result;
	result.hit = true;
	result.strengthChanged = true;
	result.newStrength = defence + block.strength - impact;
	result.scored = result.newStrength < 0.0f ? block.strength : impact - defence;
	return result;
}

float scoreAfterDamage(float score, float total)
{
	if (!(total > 0.0f))
		return score;
	return score + std::floor(total) * SCORE_PER_DAMAGE;
}

} // gameapp
