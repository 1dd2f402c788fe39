// The game's script-driven sprite particles: bursts described by the scripts' particle table, with limits.
#include "gameapp/Particles.h"

#include "game/Anchor.h"
#include "game/Resources.h"
#include "game/ScriptNumber.h"
#include "game/Sprite.h"
#include "gameapp/DrawStateRotation.h"
#include "gameapp/GameLua.h"
#include "gr/Context.h"
#include "lang/randomFloat.h"
#include "lua/LuaState.h"

#include <cmath>

namespace
{

const float PI = 3.14159265358979323846f;
const char* const ANIMATION_OVER_LIFE_TIME = "lifeTime";

float between(float low, float high, float r)
{
	// Linear interpolation: r = 0.25 between 2 and 10 gives 4.
	return low + r * (high - low);
}

/** A number key of a system table: a number or numeric text, else 0. */
float numberOf(const lua::LuaTable& table, const char* key)
{
	return table.getNumber(key);
}

/** A boolean key that counts only when it holds a real boolean. */
bool booleanOf(const lua::LuaTable& table, const char* key, bool otherwise)
{
	return table.isBoolean(key) ? table.getBoolean(key) : otherwise;
}

} // namespace

Particles::Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources) :
	lua::LuaObject(lua),
	m_host(host),
	m_resources(resources),
	m_softLimitFactor(DEFAULT_SOFT_LIMIT_FACTOR),
	m_softLimit(DEFAULT_SOFT_LIMIT),
	m_hardLimit(DEFAULT_HARD_LIMIT),
	m_worldSoftLimit(DEFAULT_SOFT_LIMIT),
	m_worldHardLimit(DEFAULT_HARD_LIMIT)
{
	// The three methods become callable from Lua on the global "particles"; the two limit setters
	// change only the main list's limits, not the world list's.
	registerMethod("addParticles", this, &Particles::addParticles);
	registerMethod("setSoftLimit", this, &Particles::setSoftLimit);
	registerMethod("setHardLimit", this, &Particles::setHardLimit);
	lua->getGlobals().setObject("particles", this);
}

Particles::~Particles()
{
	// Systems are owned here and each Particle points at one, so they are freed only with the
	// Particles object, not by clear.
	for (decltype(m_systems)::Iterator it(m_systems); it.hasMore(); it.next())
		delete it.value();
	m_systems.clear();
}

void Particles::setSoftLimit(float limit, float factor)
{
	m_softLimit = game::scriptInt(limit);
	m_softLimitFactor = factor;
}

void Particles::setHardLimit(float limit)
{
	m_hardLimit = game::scriptInt(limit);
}

void Particles::clear()
{
	// Removes live particles but keeps the cached systems.
	m_mainParticles.resize(0);
	m_worldParticles.resize(0);
}

Particles::ParticleSystemData* Particles::findSystem(const lang::String& name)
{
	// A system is read from the scripts once per name; later changes to its table are not seen. If
	// readSystem throws, nothing is cached and the next call reads again.
	if (ParticleSystemData* const* known = m_systems.find(name))
		return *known;
	ParticleSystemData* system = readSystem(name);
	m_systems.put(name, system);
	return system;
}

Particles::ParticleSystemData* Particles::readSystem(const lang::String& name)
{
	// Each lookup throws the table getter's type error when a level is not a table.
	const lua::LuaTable table = m_host->getTable("particleTable").getTable("particles").getTable(name);

	ParticleSystemData data;
	data.name = name;
	data.gravityX = numberOf(table, "gravityX");
	data.gravityY = numberOf(table, "gravityY");
	data.minVelX = numberOf(table, "minVelX");
	data.maxVelX = numberOf(table, "maxVelX");
	data.minVelY = numberOf(table, "minVelY");
	data.maxVelY = numberOf(table, "maxVelY");
	data.minAngleVel = numberOf(table, "minAngleVel");
	data.maxAngleVel = numberOf(table, "maxAngleVel");
	data.minScaleBegin = numberOf(table, "minScaleBegin");
	data.maxScaleBegin = numberOf(table, "maxScaleBegin");
	data.minScaleEnd = numberOf(table, "minScaleEnd");
	data.maxScaleEnd = numberOf(table, "maxScaleEnd");
	data.lifeTime = numberOf(table, "lifeTime");
	data.sheet = table.getString("sheet");
	data.randomizeBirthPosition = booleanOf(table, "randomizeBirthPosition", true);
	// Both angles must be real numbers; with either missing, the struct's own values stay.
	if (table.isNumber("angleMinEmitter") && table.isNumber("angleMaxEmitter"))
	{
		data.angleMinEmitter = table.getNumber("angleMinEmitter");
		data.angleMaxEmitter = table.getNumber("angleMaxEmitter");
	}
	data.roundExplosions = booleanOf(table, "roundExplosions", false);
	// Only the exact text "lifeTime" steps through the sprites over a particle's life; otherwise
	// each particle picks one sprite at random.
	data.animated = table.getString("animation") == ANIMATION_OVER_LIFE_TIME;

	const lua::LuaTable sprites = table.getTable("sprites");
	const int count = sprites.size();
	for (int i = 1; i <= count; ++i)
		data.sprites.add(sprites.getString(i));
	return new ParticleSystemData(data);
}

void Particles::addParticles(const lang::String& name, float count, float x, float y, float width, float height,
	float angle, bool ignoreLimits, bool worldList)
{
	lang::Array<Particle>& list = worldList ? m_worldParticles : m_mainParticles;
	if (!ignoreLimits)
	{
		const float live = float(list.size());
		const float soft = float(worldList ? m_worldSoftLimit : m_softLimit);
		const float hard = float(worldList ? m_worldHardLimit : m_hardLimit);
		// Example: 90 live, 20 asked, soft 100, factor 0.5 gives 10; with hard 95 the sum 100
		// exceeds it, so count becomes 95 - 90 = 5.
		if (live + count > soft)
			count *= m_softLimitFactor;
		if (live + count > hard)
			count = hard - live;
		if (count <= 0.f)
			return;
	}
	ParticleSystemData* system = findSystem(name);
	// Still needed when ignoreLimits skips the checks above: a zero, negative or NaN count emits
	// nothing.
	if (!(count > 0.f))
		return;
	// A fractional count rounds up: 2.5 emits three particles, for i = 0, 1 and 2.
	for (int i = 0; float(i) < count; ++i)
		emit(system, x, y, width, height, angle, list);
}

void Particles::emit(ParticleSystemData* system, float x, float y, float width, float height, float angle,
	lang::Array<Particle>& list)
{
	const ParticleSystemData& s = *system;
	Particle p;
	p.x = x;
	p.y = y;
	if (s.randomizeBirthPosition)
	{
		// Offsets across a width by height box centred on (x, y), turned by angle in radians.
		const float u = (lang::randomFloat() - 0.5f) * width;
		const float v = (lang::randomFloat() - 0.5f) * height;
		p.x = x + u * std::cos(angle) - v * std::sin(angle);
		p.y = y + u * std::sin(angle) + v * std::cos(angle);
	}
	if (s.roundExplosions)
	{
		// Speed comes from the X range only and the direction is uniform around the circle; the Y
		// velocity range is unused here.
		const float speed = between(s.minVelX, s.maxVelX, lang::randomFloat());
		const float direction = 2.f * PI * lang::randomFloat();
		p.vx = speed * std::sin(direction);
		p.vy = speed * std::cos(direction);
	}
	else
	{
		p.vx = between(s.minVelX, s.maxVelX, lang::randomFloat());
		p.vy = between(s.minVelY, s.maxVelY, lang::randomFloat());
	}
	// Emitter angles are given in degrees and stored in radians.
	p.angle = (PI / 180.f) * between(s.angleMinEmitter, s.angleMaxEmitter, lang::randomFloat());
	p.angularVelocity = between(s.minAngleVel, s.maxAngleVel, lang::randomFloat());
	p.scaleBegin = between(s.minScaleBegin, s.maxScaleBegin, lang::randomFloat());
	p.scaleEnd = between(s.minScaleEnd, s.maxScaleEnd, lang::randomFloat());
	p.scale = p.scaleBegin;
	p.lifeTime = s.lifeTime;
	p.system = system;

	const int sprites = s.sprites.size();
	if (s.animated)
	{
		if (sprites > 0)
			p.spriteName = s.sprites[0];
	}
	else
	{
		// With no sprites the index is -1, so the particle gets neither a name nor a sprite.
		const int index = spriteIndex(lang::randomFloat(), sprites);
		if (index >= 0)
			p.spriteName = s.sprites[index];
	}
	if (sprites > 0)
		p.sprite = m_resources->getSprite(p.spriteName);
	list.add(p);
}

int Particles::spriteIndex(float r, int count)
{
	// With 3 sprites, r = 0.7 gives index 2; r = 1 would give 3 and is clamped to 2.
	const int index = int(r * float(count));
	return index < count ? index : count - 1;
}

void Particles::update(float dt, bool cullBelowZero)
{
	updateList(m_worldParticles, dt, cullBelowZero);
	updateList(m_mainParticles, dt, cullBelowZero);
}

void Particles::updateList(lang::Array<Particle>& list, float dt, bool cullBelowZero)
{
	// Survivors move down over the removed ones in one pass, keeping the emission order.
	int kept = 0;
	for (int i = 0; i < list.size(); ++i)
	{
		Particle& p = list[i];
		p.age += dt;
		// A lifetime of 0 or less drops the particle at once, which also keeps the division by
		// lifeTime below from dividing by zero.
		if (p.age > p.lifeTime || p.lifeTime <= 0.f)
			continue;
		// Culling removes particles whose y is above 0.
		if (cullBelowZero && p.y > 0.f)
			continue;

		const ParticleSystemData& s = *p.system;
		// Velocity is updated before position, so gravity affects the step it is applied in.
		p.vx += s.gravityX * dt;
		p.vy += s.gravityY * dt;
		p.x += p.vx * dt;
		p.y += p.vy * dt;
		p.angle += p.angularVelocity * dt;
		const float life = p.age / p.lifeTime;
		p.scale = p.scaleBegin + life * (p.scaleEnd - p.scaleBegin);

		const int sprites = s.sprites.size();
		if (s.animated && sprites > 0)
		{
			// Frames run from 1 to the sprite count: with 5 sprites at life 0.4, ceil(2.0) gives
			// frame 2, sprite index 1; the sprite is fetched only when the frame changes.
			int k = game::scriptInt(std::ceil(life * float(sprites)));
			k = k < 1 ? 1 : (k > sprites ? sprites : k);
			if (k != p.frame)
			{
				p.spriteName = s.sprites[k - 1];
				p.sprite = m_resources->getSprite(p.spriteName);
				p.frame = k;
			}
		}
		// Survivors are copied down only once a particle has been removed before them.
		if (kept != i)
			list[kept] = p;
		++kept;
	}
	list.resize(kept);
}

void Particles::draw(gr::Context* context, bool scenePass)
{
	drawList(context, m_mainParticles, scenePass);
	// World particles appear only in the scene pass; main particles are drawn in both passes.
	if (scenePass)
		drawList(context, m_worldParticles, scenePass);
}

void Particles::drawList(gr::Context* context, const lang::Array<Particle>& list, bool scenePass)
{
	gr::Context::DrawState& state = *context->getDrawState();
	const float zoom = scenePass ? m_host->getWorldScale() : 1.f;
	const float left = scenePass ? m_host->getCameraX() : 0.f;
	const float top = scenePass ? m_host->getCameraY() : 0.f;
	for (int i = 0; i < list.size(); ++i)
	{
		const Particle& p = list[i];
		// Without a sprite there is nothing to show; at scale 0 the particle cannot be placed.
		if (!p.sprite || p.scale == 0.f)
			continue;
		if (scenePass)
		{
			// Offset and position are divided by the particle's scale because the state's scale,
			// which includes it, multiplies them back into scene units.
			state.tx = -left / p.scale;
			state.ty = -top / p.scale;
		}
		state.scaleX = zoom * p.scale;
		state.scaleY = zoom * p.scale;
		drawstate::rotateAbout(state, p.angle, float(p.sprite->getPivotX()), float(p.sprite->getPivotY()));
		p.sprite->draw(context, p.x / p.scale, p.y / p.scale, game::Anchor::VPIVOT, game::Anchor::HPIVOT);
	}
}
