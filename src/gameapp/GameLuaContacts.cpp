// The contact filter and listener of the host's world: which objects collide, block damage and scoring.
#include "gameapp/GameLua.h"

#include "gameapp/BlockDamage.h"
#include "gameapp/ScriptFunctionNames.h"

#include "box2d/b2_body.h"
#include "box2d/b2_contact.h"
#include "box2d/b2_fixture.h"

#include <cmath>

namespace
{

/** The material that front circles pass through. */
const char* const IMMOVABLE = "immovable";

GameLua::RenderObjectData* objectOf(b2Fixture* fixture)
{
	return reinterpret_cast<GameLua::RenderObjectData*>(fixture->GetUserData().pointer);
}

bool isImmovable(const GameLua::RenderObjectData* object)
{
	return object->m_table.getString("material") == IMMOVABLE;
}

gameapp::BlockToughness toughnessOf(const lua::LuaTable& table)
{
	gameapp::BlockToughness t;
	t.hasStrength = table.isNumber("strength");
	t.strength = t.hasStrength ? table.getNumber("strength") : 0.0f;
	t.hasDefence = table.isNumber("defence");
	t.defence = t.hasDefence ? table.getNumber("defence") : 0.0f;
	return t;
}

/** factors[material] when the set has that table and it holds a number there, else 1. */
float multiplierOf(const lua::LuaTable& set, const char* factors, const lang::String& material)
{
	if (!set.isTable(factors))
		return 1.0f;
	const lua::LuaTable table = set.getTable(factors);
	return table.isNumber(material) ? table.getNumber(material) : 1.0f;
}

} // namespace

bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
	const RenderObjectData* a = objectOf(fixtureA);
	const RenderObjectData* b = objectOf(fixtureB);
	if (!a || !b)
		return true;
	bool result = a->m_collides && b->m_collides;
	// Box2D cannot take an exception through its broad phase: keep it for after the step.
	try
	{
		if ((a->m_front && isImmovable(b)) || (b->m_front && isImmovable(a)))
			result = false;
	}
	catch (...)
	{
		if (!m_contactError)
			m_contactError = std::current_exception();
	}
	return result;
}

void GameLua::BeginContact(b2Contact* contact)
{
	// After the first error of a step the scripts hear of no more contacts until it is raised.
	if (m_ignoreContacts || m_contactError)
		return;
	RenderObjectData* a = objectOf(contact->GetFixtureA());
	RenderObjectData* b = objectOf(contact->GetFixtureB());
	if (!a || !b)
		return;
	// An exception leaving through Box2D would leave its world locked: keep it and raise it after the step.
	try
	{
		handleContact(contact, a, b);
	}
	catch (...)
	{
		m_contactError = std::current_exception();
	}
}

void GameLua::raiseContactError()
{
	if (!m_contactError)
		return;
	std::exception_ptr error = m_contactError;
	m_contactError = nullptr;
	std::rethrow_exception(error);
}

void GameLua::handleContact(b2Contact* contact, RenderObjectData* a, RenderObjectData* b)
{
	// Both must be tables for every contact between game objects, also one that never reads the damage factors.
	const lua::LuaTable world = m_objectsTable.getTable("world");
	const lua::LuaTable blockTable = getTable("blockTable");
	if (!world.isTable(a->m_name) || !world.isTable(b->m_name))
		return;
	b2Body* bodyA = a->m_body;
	b2Body* bodyB = b->m_body;

	if (a->m_glider && b->m_glider)
	{
		const bool aFaster = bodyA->GetLinearVelocity().LengthSquared() > bodyB->GetLinearVelocity().LengthSquared();
		const b2Body* faster = aFaster ? bodyA : bodyB;
		const float impact = 0.1f * faster->GetMass() * faster->GetLinearVelocity().Length();
		callMethod(scriptfunction::GLIDER_COLLISION, a->m_name, b->m_name, impact, 0.0f);
		return;
	}

	if (a->m_glider || b->m_glider)
	{
		RenderObjectData* glider = a->m_glider ? a : b;
		RenderObjectData* block = a->m_glider ? b : a;
		const lua::LuaTable gliderTable = world.getTable(glider->m_name);
		lua::LuaTable blockData = world.getTable(block->m_name);
		const lang::String material = blockData.getString("material");
		const lua::LuaTable set = blockTable.getTable("damageFactors").getTable(gliderTable.getString("damageFactors"));
		const float damageMultiplier = multiplierOf(set, "damageMultiplier", material);
		const float velocityMultiplier = multiplierOf(set, "velocityMultiplier", material);
		const bool legacy = gliderTable.isBoolean("useLegacyCollisionPath");

		const b2Body* gliderBody = glider->m_body;
		const b2Body* blockBody = block->m_body;
		const b2Vec2 gliderVelocity = gliderBody->GetLinearVelocity();
		const b2Vec2 blockVelocity = blockBody->GetLinearVelocity();
		const float gliderMass = gliderBody->GetMass();
		const float impact = gameapp::impactOf(damageMultiplier * gliderMass, gliderVelocity.x, gliderVelocity.y,
			blockBody->GetMass(), blockVelocity.x, blockVelocity.y);

		const gameapp::GliderHit hit = gameapp::gliderHitsBlock(impact, toughnessOf(blockData), gliderMass,
			velocityMultiplier, legacy);
		if (hit.strengthChanged)
			blockData.setNumber("strength", hit.newStrength);
		if (hit.broken)
		{
			const b2Vec2 kept = hit.speedRatio * gliderVelocity;
			if (legacy)
			{
				b2Body* body = getBody(glider->m_name);
				if (body && body->GetType() != b2_staticBody)
					body->SetLinearVelocityNoWake(kept);
			}
			else
			{
				glider->m_pendingVelocityX = kept.x;
				glider->m_pendingVelocityY = kept.y;
				glider->m_velocityPending = true;
				m_anyVelocityPending = true;
			}
			// The glider flies on through the broken block for the rest of this step.
			contact->SetEnabled(false);
		}
		callMethod(scriptfunction::GLIDER_COLLISION, glider->m_name, block->m_name, impact, std::floor(hit.damage));
		return;
	}

	const b2Vec2 velocityA = bodyA->GetLinearVelocity();
	const b2Vec2 velocityB = bodyB->GetLinearVelocity();
	const float impact = gameapp::impactOf(bodyA->GetMass(), velocityA.x, velocityA.y, bodyB->GetMass(), velocityB.x,
		velocityB.y);
	lua::LuaTable blocks = getTable("scoreTable").getTable("blocks");
	const float score = blocks.getNumber("score");
	float total = 0.0f;
	bool hit = false;
	for (RenderObjectData* object : {a, b})
	{
		lua::LuaTable data = world.getTable(object->m_name);
		const gameapp::BlockHit result = gameapp::blockTakesImpact(impact, toughnessOf(data));
		if (result.strengthChanged)
			data.setNumber("strength", result.newStrength);
		hit = hit || result.hit;
		total += result.scored;
	}
	callMethod(scriptfunction::BLOCK_COLLISION, a->m_name, b->m_name, impact, hit);
	if (total > 0.0f)
		blocks.setNumber("score", gameapp::scoreAfterDamage(score, total));
}
