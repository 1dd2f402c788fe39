// The frame's physics: fixed steps, interpolated poses, publication of motion to the scripts, rolling sounds.
#include "gameapp/GameLua.h"

#include "gameapp/GameApp.h"
#include "gameapp/Particles.h"
#include "audio/AudioOutput.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include "box2d/b2_body.h"
#include "box2d/b2_joint.h"
#include "box2d/b2_world.h"

#include <cmath>
#include <cstdio>

namespace
{

/** One fixed physics step, 1/30 s (the float 0.033333335). */
const float STEP = 1.0f / 30.0f;
/** A step whose remainder exceeds two steps records no state: another step follows at once. */
const float TWO_STEPS = 2.0f / 30.0f;
/** The float just below 30: the remainder (below one step) times it stays below 1. */
const float ALPHA_SCALE = 29.999998f;
const int VELOCITY_ITERATIONS = 10;
const int POSITION_ITERATIONS = 10;

/** Below this drawn y, or outside the level limits, a weighted object is frozen. */
const float FROZEN_BELOW = 20.0f;
/** Squared speed above which an unjointed non-glider still counts as moving for the zero tolerance flag. */
const double ZERO_TOLERANCE_SPEED_SQUARED = 0.0005;
/** Squared speed, and positive spin, above which an object is moving. */
const float MOVING_SPEED_SQUARED = 9.0f;
const float MOVING_SPIN = 0.1f;
/** A rolling circle's loudness per unit of |spin| x radius x mass. */
const float ROLLING_VOLUME_SCALE = 0.0025f;
/** The mixer track of the rolling loops. */
const int ROLLING_TRACK = 2;

/** The looping rolling sounds: material, clip and the slot of its channel in m_rollingChannels, in play order. */
const struct
{
	int32_t material;
	const char* clip;
	int channelSlot;
} ROLLING_SOUNDS[] = {
	{1, "wood_rolling", GameLua::ROLLING_WOOD},
	{2, "rock_rolling", GameLua::ROLLING_ROCK},
	{3, "light_rolling", GameLua::ROLLING_LIGHT},
	{7, "snowball_rolling", GameLua::ROLLING_SNOWBALL},
};
const int ROLLING_SOUND_COUNT = GameLua::ROLLING_SLOTS;

/** Blends prev towards cur by alpha, across the shorter way round when the angles lie a half turn apart. */
float blendAngle(float prev, float cur, float alpha)
{
	if (!(std::fabs(cur - prev) < b2_pi))
		prev += cur > prev ? 2.0f * b2_pi : -2.0f * b2_pi;
	return alpha * cur + (1.0f - alpha) * prev;
}

} // namespace

void GameLua::registerPhysicsFunctions()
{
	registerMethod("setWorldGravity", this, &GameLua::setWorldGravity);
	registerMethod("setPhysicsSimulationScale", this, &GameLua::setPhysicsSimulationScale);
	registerMethod("setPhysicsEnabled", this, &GameLua::setPhysicsEnabled);
	registerMethod("isPhysicsEnabled", this, &GameLua::isPhysicsEnabled);
	registerMethod("setMaxTranslation", this, &GameLua::setMaxTranslation);
	registerMethod("setEditing", this, &GameLua::setEditing);
}

void GameLua::setWorldGravity(float x, float y)
{
	// A gravity that is no number would spread into every body and on into Box2D's assertions.
	if (!std::isfinite(x) || !std::isfinite(y))
		lang::throwError(lang::Exception(lang::Format("setWorldGravity: ({0}, {1}) is not a finite vector", x, y)));
	// Box2D sets gravity without waking sleeping bodies.
	m_world->SetGravity(b2Vec2(x, y));
}

void GameLua::setPhysicsSimulationScale(float scale)
{
	m_simulationScale = scale;
}

void GameLua::setPhysicsEnabled(bool enabled)
{
	m_physicsEnabled = enabled;
}

bool GameLua::isPhysicsEnabled()
{
	return m_physicsEnabled;
}

void GameLua::setMaxTranslation(float d)
{
	b2_maxTranslation = d;
	b2_maxTranslationSquared = d * d;
}

void GameLua::setEditing(bool editing)
{
	m_editing = editing;
}

void GameLua::update(float dt)
{
	// The application went back to the foreground with sound on: the output plays again.
	if (m_app && m_app->isAudioActive() && m_resources && m_resources->getAudioOutput()
		&& !m_resources->getAudioOutput()->isRunning() && isTable("settings"))
	{
		const lua::LuaTable settings = getTable("settings");
		if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled"))
			m_resources->startAudioOutput();
	}

	setNumber("screenWidth", static_cast<float>(m_context->getWidth()));
	setNumber("screenHeight", static_cast<float>(m_context->getHeight()));

	// The zoom change is added every frame until the application takes the scale as saved.
	if (m_app && m_app->getWorldScale() != m_app->getSavedWorldScale())
		setNumber("zoomLevel", getNumber("zoomLevel") + 0.5f * (m_app->getWorldScale() - m_app->getSavedWorldScale()));

	lua::LuaTable touches(getState());
	int touchCount = 0;
	if (m_app)
	{
		const lang::Array<framework::TouchEvent>& down = m_app->getTouches();
		for (touchCount = 0; touchCount < down.size(); ++touchCount)
		{
			const framework::TouchEvent& touch = down[touchCount];
			lua::LuaTable position(getState());
			position.setNumber("x", static_cast<float>(touch.x));
			position.setNumber("y", static_cast<float>(touch.y));
			char key[16];
			std::snprintf(key, sizeof(key), "%d", static_cast<int>(touch.id));
			touches.setTable(key, position);
		}
	}
	setTable("touches", touches);
	setNumber("touchcount", static_cast<float>(touchCount));

	float rollingVolumes[ROLLING_SOUND_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
	if (m_physicsEnabled)
	{
		stepWorld(dt);
		// A script called during the steps may have switched physics off.
		if (m_physicsEnabled)
			publishObjects(rollingVolumes);
	}
	playRollingSounds(rollingVolumes);

	callMethod("update", dt, dt);

	if (m_particles)
	{
		if (m_physicsEnabled)
			m_particles->update(dt, true);
		// The menus show particles while the game stands still.
		if (isBoolean("enableMenuParticles") && getBoolean("enableMenuParticles"))
			m_particles->update(dt, false);
	}
}

void GameLua::stepWorld(float dt)
{
	m_stepAccumulator += dt;
	while (m_stepAccumulator >= STEP)
	{
		m_world->Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
		m_stepAccumulator -= STEP;
		raiseContactError();
		callMethod("removeBlocks");

		// Velocities that the contacts postponed (gliders through broken blocks), for awake and sleeping alike.
		for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
		{
			RenderObjectData* object = it.value();
			if (!object->m_velocityPending)
				continue;
			object->m_body->SetLinearVelocityNoWake(b2Vec2(object->m_pendingVelocityX, object->m_pendingVelocityY));
			object->m_velocityPending = false;
		}

		if (m_stepAccumulator > TWO_STEPS)
			continue;
		m_stateIndex = 1 - m_stateIndex;
		for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
		{
			RenderObjectData* object = it.value();
			b2Body* body = object->m_body;
			if (!body->IsAwake())
				continue;
			RenderObjectData::State& state = object->m_state[m_stateIndex];
			const b2Transform& transform = body->GetTransform();
			state.x = transform.p.x;
			state.y = transform.p.y;
			state.angle = std::atan2(transform.q.s, transform.q.c);
			if (object->m_glider && body->GetMass() != 0.0f)
				body->SetBullet(true);
		}
	}
	m_world->ClearForces();

	const float alpha = m_stepAccumulator * ALPHA_SCALE;
	lua::LuaTable world;
	for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
	{
		RenderObjectData* object = it.value();
		if (object->m_body->IsAwake())
		{
			const RenderObjectData::State& cur = object->m_state[m_stateIndex];
			const RenderObjectData::State& prev = object->m_state[1 - m_stateIndex];
			object->m_drawX = alpha * cur.x + (1.0f - alpha) * prev.x;
			object->m_drawY = alpha * cur.y + (1.0f - alpha) * prev.y;
			object->m_drawAngle = blendAngle(prev.angle, cur.angle, alpha);
		}
		if (object->m_timerRunning)
		{
			object->m_destroyTimer -= dt;
			if (object->m_destroyTimer <= 0.0f)
			{
				if (world.isEmpty())
					world = m_objectsTable.getTable("world");
				world.getTable(object->m_name).setNumber("strength", 0.0f);
			}
		}
	}
}

void GameLua::publishObjects(float rollingVolumes[4])
{
	bool moving = false;
	bool awake = false;
	bool movingZeroTolerance = false;
	const float left = static_cast<float>(m_levelLimits[0]);
	const float right = static_cast<float>(m_levelLimits[1]);
	for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
	{
		RenderObjectData* object = it.value();
		const b2Body* body = object->m_body;
		const bool awakeNow = body->IsAwake();
		if (object->m_wasAwake || awakeNow)
		{
			lua::LuaTable& table = object->m_table;
			table.setNumber("x", object->m_drawX);
			table.setNumber("y", object->m_drawY);
			const float mass = body->GetMass();
			if (mass > 0.0f && (object->m_drawY > FROZEN_BELOW || object->m_drawX < left || right < object->m_drawX))
				table.setBoolean("frozen", true);

			const b2Vec2& velocity = body->GetLinearVelocity();
			const float speedSquared = velocity.LengthSquared();
			const float spin = body->GetAngularVelocity();
			const bool jointless = body->GetJointList() == nullptr;
			if (static_cast<double>(speedSquared) > ZERO_TOLERANCE_SPEED_SQUARED && !object->m_glider && jointless)
				movingZeroTolerance = true;
			// The spin test is signed: turning the other way never counts.
			if (speedSquared > MOVING_SPEED_SQUARED || (spin > MOVING_SPIN && jointless))
				moving = true;

			if (object->m_glider)
			{
				table.setNumber("xVel", velocity.x);
				table.setNumber("yVel", velocity.y);
				table.setNumber("angle", object->m_drawAngle);
			}
			else if (object->m_circle)
			{
				float volume = std::fabs(spin) * (object->m_radius * mass * ROLLING_VOLUME_SCALE);
				volume = volume < 1.0f ? volume : 1.0f;
				for (int i = 0; i < ROLLING_SOUND_COUNT; ++i)
				{
					if (ROLLING_SOUNDS[i].material == object->m_material && volume > rollingVolumes[i])
						rollingVolumes[i] = volume;
				}
			}
			awake = true;
		}
		object->m_wasAwake = awakeNow;
	}
	setBoolean("hasMovingObjects", moving);
	setBoolean("hasAwakeObjects", awake);
	setBoolean("hasMovingObjectsZeroTolerance", movingZeroTolerance);

	if (m_joints.size() == 0)
		return;
	lua::LuaTable joints = m_objectsTable.getTable("joints");
	for (int i = 0; i < m_joints.size(); ++i)
	{
		const JointData& record = m_joints[i];
		const b2Vec2 anchorA = record.m_joint->GetAnchorA();
		const b2Vec2 anchorB = record.m_joint->GetAnchorB();
		// Every joint's description must still be a table, also one whose anchors are not written.
		lua::LuaTable description = joints.getTable(record.m_name);
		// Anchors given in body coordinates keep the values the joint was made with.
		if (record.m_coordType == 2)
			continue;
		description.setNumber("x1", anchorA.x);
		description.setNumber("y1", anchorA.y);
		description.setNumber("x2", anchorB.x);
		description.setNumber("y2", anchorB.y);
	}
}

void GameLua::playRollingSounds(const float rollingVolumes[4])
{
	// Without an audio output there is nothing to play or to stop.
	if (!m_resources || !m_resources->getAudioOutput())
		return;
	for (int i = 0; i < ROLLING_SOUND_COUNT; ++i)
	{
		const lang::String clip(ROLLING_SOUNDS[i].clip);
		int& channel = m_rollingChannels[ROLLING_SOUNDS[i].channelSlot];
		const float volume = rollingVolumes[i];
		if (!(volume > 0.0f))
			m_resources->stopAudio(clip);
		else if (m_resources->isAudioPlaying(clip))
			m_resources->getAudioOutput()->setChannelVolume(channel, volume);
		else
			channel = m_resources->playAudio(clip, volume, true, ROLLING_TRACK);
	}
}
