// The game's script-driven sprite particles: bursts described by the scripts' particle table, with limits.
#pragma once

#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaObject.h"

class GameLua;

namespace game
{
class Resources;
class Sprite;
}

namespace gr
{
class Context;
}

namespace lua
{
class LuaState;
}

/**
 * Published as the interpreter's global "particles" (its functions are called
 * with a dot). Each system is read from particleTable.particles[name] in the
 * host's table on its first burst and kept. Particles live in two lists kept
 * in emission order: the main list (drawn by the scene and the screen pass)
 * and the world list (scene pass only), each bounded by a soft limit, above
 * which a burst is cut by a factor, and a hard limit it never crosses.
 *
 * A particle without a sprite (an empty sprite list, an unknown sprite name)
 * lives and moves but is not drawn, nor is one whose scale is 0. A particle
 * whose life time is 0 or less goes at its first update.
 */
class Particles : public lua::LuaObject
{
public:
	/** One particle system as the scripts describe it. */
	struct ParticleSystemData
	{
		lang::String name;
		lang::Array<lang::String> sprites;
		lang::String sheet;
		bool animated = false;
		bool randomizeBirthPosition = true;
		bool roundExplosions = false;
		float minVelX = 0.f, maxVelX = 0.f;
		float minVelY = 0.f, maxVelY = 0.f;
		float minAngleVel = 0.f, maxAngleVel = 0.f;
		float minScaleBegin = 0.f, maxScaleBegin = 0.f;
		float minScaleEnd = 0.f, maxScaleEnd = 0.f;
		float lifeTime = 0.f;
		float gravityX = 0.f, gravityY = 0.f;
		float angleMinEmitter = 0.f, angleMaxEmitter = 0.f;
	};

	/** One live particle; its system, kept as long as the particles, gives its name, gravity and sprites. */
	struct Particle
	{
		lang::String spriteName;
		float x = 0.f, y = 0.f;
		float vx = 0.f, vy = 0.f;
		float angle = 0.f;
		float angularVelocity = 0.f;
		float scaleBegin = 1.f, scaleEnd = 1.f, scale = 1.f;
		game::Sprite* sprite = nullptr;
		float age = 0.f;
		float lifeTime = 0.f;
		int frame = 1;
		ParticleSystemData* system = nullptr;
	};

	static constexpr int DEFAULT_SOFT_LIMIT = 40;
	static constexpr float DEFAULT_SOFT_LIMIT_FACTOR = 0.5f;
	static constexpr int DEFAULT_HARD_LIMIT = 125;

	/** Registers the three Lua functions and publishes the table as the global "particles". */
	Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources);
	~Particles() override;
	Particles(const Particles&) = delete;
	Particles& operator=(const Particles&) = delete;

	/**
	 * Emits count particles (a fraction counts as one more) of the named system
	 * in the rectangle width x height centred on (x, y) and turned by angle.
	 */
	void addParticles(const lang::String& name, float count, float x, float y, float width, float height,
		float angle, bool ignoreLimits, bool worldList);
	void setSoftLimit(float limit, float factor);
	void setHardLimit(float limit);

	/** Ages, moves and turns both lists by dt seconds; cullBelowZero also removes particles below y = 0. */
	void update(float dt, bool cullBelowZero);

	/** The scene pass (both lists, through the host's camera and zoom) or the screen pass (main list). */
	void draw(gr::Context* context, bool scenePass);

	/** Empties both lists; the systems read and the limits stay. */
	void clear();

	/** The sprite a random value r from 0 to 1 picks of count sprites: r = 1 still names the last one. */
	static int spriteIndex(float r, int count);

	const lang::Array<Particle>& getMainParticles() const { return m_mainParticles; }
	const lang::Array<Particle>& getWorldParticles() const { return m_worldParticles; }
	int getSoftLimit() const { return m_softLimit; }
	float getSoftLimitFactor() const { return m_softLimitFactor; }
	int getHardLimit() const { return m_hardLimit; }

private:
	GameLua* m_host;
	game::Resources* m_resources;
	lang::Array<Particle> m_mainParticles;
	lang::Array<Particle> m_worldParticles;
	lang::Hashtable<lang::String, ParticleSystemData*, lang::Hash<lang::String>> m_systems;
	float m_softLimitFactor;
	int m_softLimit;
	int m_hardLimit;
	int m_worldSoftLimit;
	int m_worldHardLimit;

	/** The system's definition, read from the scripts' table on its first use. */
	ParticleSystemData* findSystem(const lang::String& name);
	ParticleSystemData* readSystem(const lang::String& name);
	void emit(ParticleSystemData* system, float x, float y, float width, float height, float angle,
		lang::Array<Particle>& list);
	void updateList(lang::Array<Particle>& list, float dt, bool cullBelowZero);
	void drawList(gr::Context* context, const lang::Array<Particle>& list, bool scenePass);
};
