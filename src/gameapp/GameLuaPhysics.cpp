// The frame's physics: fixed steps, interpolated poses, publication of motion to the scripts, rolling sounds.
#include "gameapp/GameLua.h"

#include "gameapp/GameApp.h"
#include "gameapp/Particles.h"
#include "audio/AudioOutput.h"
#include "game/Resources.h"
#include "gameapp/ScriptFunctionNames.h"
#include "gr/Context.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_joint.h"
#include "box2d/b2_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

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

/** The object of an awake body (its one fixture holds the record); null for a sleeper or a replaced object. */
GameLua::RenderObjectData* awakeObjectOf(b2Body* body)
{
	if (!body->IsAwake())
		return nullptr;
	b2Fixture* fixture = body->GetFixtureList();
	GameLua::RenderObjectData* object =
		fixture ? reinterpret_cast<GameLua::RenderObjectData*>(fixture->GetUserData().pointer) : nullptr;
	return object && !object->m_replaced ? object : nullptr;
}

/** Records the body's pose in the state slot; a weighted glider collides continuously from its first record on. */
void takeState(GameLua::RenderObjectData* object, int slot)
{
	b2Body* body = object->m_body;
	GameLua::RenderObjectData::State& state = object->m_state[slot];
	const b2Transform& transform = body->GetTransform();
	state.x = transform.p.x;
	state.y = transform.p.y;
	state.angle = std::atan2(transform.q.s, transform.q.c);
	if (object->m_glider && body->GetMass() != 0.0f)
		body->SetBullet(true);
}

/** The drawn pose: alpha of the way from the other slot's state to this slot's. */
void interpolate(GameLua::RenderObjectData* object, int slot, float alpha)
{
	const GameLua::RenderObjectData::State& cur = object->m_state[slot];
	const GameLua::RenderObjectData::State& prev = object->m_state[1 - slot];
	object->m_drawX = alpha * cur.x + (1.0f - alpha) * prev.x;
	object->m_drawY = alpha * cur.y + (1.0f - alpha) * prev.y;
	object->m_drawAngle = blendAngle(prev.angle, cur.angle, alpha);
}

/** One publication: the writer of the motion keys and what it gathers from the objects it visits. */
struct Publication
{
	Publication(gameapp::MotionKeys& keys, lua::LuaState* state, const int levelLimits[2], float* volumes) :
		writer(keys, state),
		left(static_cast<float>(levelLimits[0])),
		right(static_cast<float>(levelLimits[1])),
		rollingVolumes(volumes)
	{
	}

	gameapp::MotionKeys::Writer writer;
	float left;
	float right;
	float* rollingVolumes;
	bool moving = false;
	bool awake = false;
	bool movingZeroTolerance = false;

	void publish(const GameLua::RenderObjectData& object)
	{
		using Keys = gameapp::MotionKeys;
		const b2Body* body = object.m_body;
		writer.select(object.m_table);
		writer.setNumber(Keys::X, object.m_drawX);
		writer.setNumber(Keys::Y, object.m_drawY);
		const float mass = body->GetMass();
		if (mass > 0.0f && (object.m_drawY > FROZEN_BELOW || object.m_drawX < left || right < object.m_drawX))
			writer.setBoolean(Keys::FROZEN, true);

		const b2Vec2& velocity = body->GetLinearVelocity();
		const float speedSquared = velocity.LengthSquared();
		const float spin = body->GetAngularVelocity();
		const bool jointless = body->GetJointList() == nullptr;
		if (static_cast<double>(speedSquared) > ZERO_TOLERANCE_SPEED_SQUARED && !object.m_glider && jointless)
			movingZeroTolerance = true;
		// The spin test is signed: turning the other way never counts.
		if (speedSquared > MOVING_SPEED_SQUARED || (spin > MOVING_SPIN && jointless))
			moving = true;

		if (object.m_glider)
		{
			writer.setNumber(Keys::X_VEL, velocity.x);
			writer.setNumber(Keys::Y_VEL, velocity.y);
			writer.setNumber(Keys::ANGLE, object.m_drawAngle);
		}
		else if (object.m_circle)
		{
			float volume = std::fabs(spin) * (object.m_radius * mass * ROLLING_VOLUME_SCALE);
			volume = volume < 1.0f ? volume : 1.0f;
			for (int i = 0; i < ROLLING_SOUND_COUNT; ++i)
			{
				if (ROLLING_SOUNDS[i].material == object.m_material && volume > rollingVolumes[i])
					rollingVolumes[i] = volume;
			}
		}
		awake = true;
	}
};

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
		const bool stateOwed = stepWorld(dt);
		runDestroyTimers(dt);
		// A script called during the steps may have switched physics off: then nothing is published.
		moveAwakeObjects(stateOwed, m_physicsEnabled ? rollingVolumes : nullptr);
	}
	playRollingSounds(rollingVolumes);

	callMethod(scriptfunction::UPDATE, dt, dt);

	if (m_particles)
	{
		if (m_physicsEnabled)
			m_particles->update(dt, true);
		// The menus show particles while the game stands still.
		if (isBoolean("enableMenuParticles") && getBoolean("enableMenuParticles"))
			m_particles->update(dt, false);
	}
}

void GameLua::forgetObject(RenderObjectData* object)
{
	for (std::vector<RenderObjectData*>* list : {&m_awakeObjects, &m_timedObjects})
		list->erase(std::remove(list->begin(), list->end(), object), list->end());
}

bool GameLua::stepWorld(float dt)
{
	m_stepAccumulator += dt;
	bool stateOwed = false;
	while (m_stepAccumulator >= STEP)
	{
		// A step's state is taken just before the next step moves the bodies, or after the last step
		// in the pass over the awake objects, so that a frame of one step walks them once.
		if (stateOwed)
			recordStates();
		m_world->Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
		m_stepAccumulator -= STEP;
		raiseContactError();
		callMethod(scriptfunction::REMOVE_BLOCKS);
		applyPendingVelocities();
		stateOwed = !(m_stepAccumulator > TWO_STEPS);
	}
	m_world->ClearForces();
	return stateOwed;
}

void GameLua::applyPendingVelocities()
{
	// Velocities that the contacts postponed (gliders through broken blocks), for awake and sleeping alike.
	if (!m_anyVelocityPending)
		return;
	m_anyVelocityPending = false;
	for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
	{
		RenderObjectData* object = it.value();
		if (!object->m_velocityPending)
			continue;
		object->m_body->SetLinearVelocityNoWake(b2Vec2(object->m_pendingVelocityX, object->m_pendingVelocityY));
		object->m_velocityPending = false;
	}
}

void GameLua::recordStates()
{
	m_stateIndex = 1 - m_stateIndex;
	for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
	{
		if (RenderObjectData* object = awakeObjectOf(body))
			takeState(object, m_stateIndex);
	}
}

void GameLua::runDestroyTimers(float dt)
{
	lua::LuaTable world;
	for (RenderObjectData* object : m_timedObjects)
	{
		// The timer keeps running: the strength is set to 0 again every frame until the object goes.
		object->m_destroyTimer -= dt;
		if (object->m_destroyTimer <= 0.0f)
		{
			if (world.isEmpty())
				world = m_objectsTable.getTable("world");
			world.getTable(object->m_name).setNumber("strength", 0.0f);
		}
	}
}

void GameLua::moveAwakeObjects(bool stateOwed, float rollingVolumes[4])
{
	if (stateOwed)
		m_stateIndex = 1 - m_stateIndex;
	const float alpha = m_stepAccumulator * ALPHA_SCALE;
	std::optional<Publication> publication;
	if (rollingVolumes)
		publication.emplace(m_motionKeys, getState(), m_levelLimits, rollingVolumes);

	// Sleeping bodies keep their drawn pose and, once published asleep, their script values: the pass
	// meets the awake bodies, and then those that fell asleep since the last publication.
	m_nextAwakeObjects.clear();
	for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
	{
		RenderObjectData* object = awakeObjectOf(body);
		if (!object)
			continue;
		if (stateOwed)
			takeState(object, m_stateIndex);
		interpolate(object, m_stateIndex, alpha);
		if (!publication)
			continue;
		publication->publish(*object);
		m_nextAwakeObjects.push_back(object);
	}
	if (!publication)
		return;
	for (RenderObjectData* object : m_awakeObjects)
	{
		if (object->m_body->IsAwake())
			continue;
		publication->publish(*object);
	}
	m_awakeObjects.swap(m_nextAwakeObjects);

	gameapp::MotionKeys::Writer& writer = publication->writer;
	writer.select(*this);
	writer.setBoolean(gameapp::MotionKeys::HAS_MOVING_OBJECTS, publication->moving);
	writer.setBoolean(gameapp::MotionKeys::HAS_AWAKE_OBJECTS, publication->awake);
	writer.setBoolean(gameapp::MotionKeys::HAS_MOVING_OBJECTS_ZERO_TOLERANCE, publication->movingZeroTolerance);
	publishJoints(writer);
}

void GameLua::publishJoints(gameapp::MotionKeys::Writer& writer)
{
	if (m_joints.size() == 0)
		return;
	lua::LuaTable joints = m_objectsTable.getTable("joints");
	for (int i = 0; i < m_joints.size(); ++i)
	{
		const JointData& record = m_joints[i];
		const b2Vec2 anchorA = record.m_joint->GetAnchorA();
		const b2Vec2 anchorB = record.m_joint->GetAnchorB();
		// Every joint's description must still be a table, also one whose anchors are not written.
		const lua::LuaTable description = joints.getTable(record.m_name);
		// Anchors given in body coordinates keep the values the joint was made with.
		if (record.m_coordType == 2)
			continue;
		writer.select(description);
		writer.setNumber(gameapp::MotionKeys::X1, anchorA.x);
		writer.setNumber(gameapp::MotionKeys::Y1, anchorA.y);
		writer.setNumber(gameapp::MotionKeys::X2, anchorB.x);
		writer.setNumber(gameapp::MotionKeys::Y2, anchorB.y);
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
