// Joints between game objects: springs, welds, hinges, sliders and destroy links, their motors and limits.
#include "gameapp/GameLua.h"

#include "game/ScriptNumber.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaState.h"

#include "box2d/b2_body.h"
#include "box2d/b2_distance_joint.h"
#include "box2d/b2_prismatic_joint.h"
#include "box2d/b2_revolute_joint.h"
#include "box2d/b2_weld_joint.h"
#include "box2d/b2_world.h"

#include <cfloat>
#include <cmath>

namespace
{

/** Script joint types. */
const float TYPE_SPRING = 1.0f;
// Script types are compared as floats by exact equality, so a "type" of 2.5 matches none of these
// and createJoint returns without making anything.
const float TYPE_WELD = 2.0f;
const float TYPE_HINGE = 3.0f;
const float TYPE_SLIDER = 4.0f;
const float TYPE_DESTROY_LINK = 5.0f;

/** Coordinate types: anchors at the body origins, in world coordinates, in each body's coordinates. */
const int COORDS_ORIGINS = 0;
// createJoint rounds "coordType" to the nearest integer before comparing with these. Only springs
// consult it. Welds, hinges and sliders always map their points through the bodies, as in
// COORDS_BODY.
const int COORDS_WORLD = 1;
const int COORDS_BODY = 2;

/** Defaults of the definition table. */
const float DEFAULT_FREQUENCY = 4.0f;
// DEFAULT_HINGE_UPPER is in radians (half a turn), while DEFAULT_SLIDER_UPPER is a translation
// along the slider axis. SPRING_START_LENGTH survives only for a spring whose coordType is none of
// 0, 1 or 2.
const float DEFAULT_DAMPING_RATIO = 0.5f;
const float DEFAULT_MAX_TORQUE = 10000.0f;
const float DEFAULT_HINGE_UPPER = b2_pi;
const float DEFAULT_SLIDER_UPPER = 5.0f;
const float DEFAULT_DESTROY_TIMER = 1.0f;
const float SPRING_START_LENGTH = 1.0f;

/** Reads the options of a definition: a key counts only when it holds a value of the option's type. */
class Definition
{
public:
	// Only references are held, so a Definition must not outlive its table or name. Both callers
	// keep all three as locals of the same function.
	Definition(const lua::LuaTable& table, const lang::String& name) : m_table(table), m_name(name) {}

	// A key holding a number or string counts as absent here. For example, motor = 1 yields the
	// default, not true.
	bool flag(const char* key, bool otherwise) const
	{
		return m_table.isBoolean(key) ? m_table.getBoolean(key) : otherwise;
	}

	/** A number headed for Box2D: it must be finite. */
	float number(const char* key, float otherwise) const
	{
		// The default is checked as well, but every default passed in this file is a finite
		// constant. For NaN or an infinity the error names the joint and the key.
		const float value = m_table.isNumber(key) ? m_table.getNumber(key) : otherwise;
		if (!std::isfinite(value))
		{
			lang::throwError(lang::Exception(
				lang::Format("joint \"{0}\": \"{1}\" is not a finite number", m_name, key)));
		}
		return value;
	}

	// setMotorParameters uses the raw table to test whether a key is present before reading it
	// through number().
	const lua::LuaTable& table() const { return m_table; }

private:
	const lua::LuaTable& m_table;
	const lang::String& m_name;
};

// Written as a negated <= so that a NaN on either side is refused. Equal limits are allowed, e.g.
// lower = upper = 0 locks the joint at one position.
void requireOrderedLimits(const char* function, const lang::String& name, float lower, float upper)
{
	if (!(lower <= upper))
	{
		lang::throwError(lang::Exception(lang::Format(
			"{0}: joint \"{1}\" has its lower limit {2} above its upper limit {3}", function, name, lower, upper)));
	}
}

/**
 * A spring with a frequency is soft with its length free; without one it is a
 * rod of its length. The maximum goes first: each setter clamps against the other.
 */
void setSpringMode(b2DistanceJoint* joint)
{
	// Example: a spring with frequency 4 gets the range 0 to FLT_MAX, so only the spring force
	// acts. A frequency of 0 on a spring of length 3 sets both bounds to 3.
	if (joint->GetFrequency() > 0.0f)
	{
		joint->SetMaxLength(FLT_MAX);
		joint->SetMinLength(0.0f);
	}
	else
	{
		joint->SetMaxLength(joint->GetLength());
		joint->SetMinLength(joint->GetLength());
	}
}

/** The motor and limit interface shared by hinges and sliders. */
template <class J>
struct MotorJoint;

// For hinges, the position is the joint angle in radians and the motor limit is a torque.
template <>
struct MotorJoint<b2RevoluteJoint>
{
	static float position(const b2RevoluteJoint* j) { return j->GetJointAngle(); }
	static void setMaxForce(b2RevoluteJoint* j, float value) { j->SetMaxMotorTorque(value); }
};

// For sliders, the position is the translation along the axis. The script key "maxTorque" reaches
// SetMaxMotorForce here.
template <>
struct MotorJoint<b2PrismaticJoint>
{
	static float position(const b2PrismaticJoint* j) { return j->GetJointTranslation(); }
	static void setMaxForce(b2PrismaticJoint* j, float value) { j->SetMaxMotorForce(value); }
};

/** Applies the motor and limit keys of a "setJointParameters" table, in order, into the joint and its description. */
template <class J>
void setMotorParameters(J* joint, const Definition& def, const lang::String& name, lua::LuaTable& description)
{
	const lua::LuaTable& table = def.table();
	// Each key is applied only when present with the right type. Keys applied before a later
	// non-finite number throws remain applied: motor = true with motorSpeed = NaN leaves the motor
	// enabled and recorded.
	if (table.isBoolean("motor"))
	{
		joint->EnableMotor(table.getBoolean("motor"));
		description.setBoolean("motor", joint->IsMotorEnabled());
	}
	if (table.isNumber("motorSpeed"))
	{
		joint->SetMotorSpeed(def.number("motorSpeed", 0.0f));
		// The description takes the value back from the joint, while maxTorque below records the
		// value given, as no getter is read for it.
		description.setNumber("motorSpeed", joint->GetMotorSpeed());
	}
	if (table.isNumber("maxTorque"))
	{
		const float value = def.number("maxTorque", 0.0f);
		MotorJoint<J>::setMaxForce(joint, value);
		description.setNumber("maxTorque", value);
	}
	if (table.isBoolean("limit"))
	{
		joint->EnableLimit(table.getBoolean("limit"));
		description.setBoolean("limit", joint->IsLimitEnabled());
	}
	// The limits are checked as the pair they make, so a table may move both past the current ones,
	// and a refused table changes neither.
	const bool hasLower = table.isNumber("lowerLimit");
	const bool hasUpper = table.isNumber("upperLimit");
	if (hasLower || hasUpper)
	{
		// A side not given falls back to the joint's current limit. Example: with current limits
		// [0, 5], upperLimit = -1 alone makes (0, -1) and is refused. lowerLimit = -3 with
		// upperLimit = -1 is accepted.
		const float lower = hasLower ? def.number("lowerLimit", 0.0f) : joint->GetLowerLimit();
		const float upper = hasUpper ? def.number("upperLimit", 0.0f) : joint->GetUpperLimit();
		requireOrderedLimits("setJointParameters", name, lower, upper);
		joint->SetLimits(lower, upper);
		// The description is updated only for the sides given; the other entry keeps what was
		// stored before.
		if (hasLower)
			description.setNumber("lowerLimit", lower);
		if (hasUpper)
			description.setNumber("upperLimit", upper);
	}
}

/** Reverses a motor that runs on past the limit it heads for; a motor at speed 0 is left alone. */
template <class J>
void reverseAtLimit(J* joint)
{
	// The limit and the motor must both be on. The "backAndForth" flag in the description is not
	// read here; reversal happens only when a script calls checkJointLimits.
	if (!joint->IsLimitEnabled() || !joint->IsMotorEnabled())
		return;
	const float position = MotorJoint<J>::position(joint);
	const float speed = joint->GetMotorSpeed();
	// Example: a slider limited to [0, 5] at position 5.01 with speed 2 gets speed -2. At position
	// 3 nothing changes, and speed 0 matches neither side.
	if ((speed > 0.0f && position >= joint->GetUpperLimit()) || (speed < 0.0f && position <= joint->GetLowerLimit()))
		joint->SetMotorSpeed(-speed);
}

// A linear scan returning the first record with the name, or -1 when there is none. createJoint
// does not refuse repeated names, so a later duplicate is never found here.
int findJoint(const lang::Array<GameLua::JointData>& list, const lang::String& name)
{
	for (int i = 0; i < list.size(); ++i)
	{
		if (list[i].m_name == name)
			return i;
	}
	return -1;
}

} // namespace

// The raw methods take the Lua state and read their definition table from the top of the stack.
// The others receive typed arguments.
void GameLua::registerJointFunctions()
{
	registerRawMethod("createJoint", this, &GameLua::createJoint);
	registerRawMethod("setJointParameters", this, &GameLua::setJointParameters);
	registerMethod("checkJointLimits", this, &GameLua::checkJointLimits);
	registerMethod("destroyJoint", this, &GameLua::destroyJoint);
}

int GameLua::createJoint(lua::LuaState* lua)
{
	const lua::LuaTable table(lua, lua->getTop());
	// Throws before any key is read, so a call from a collision callback changes nothing.
	requireUnlockedWorld("createJoint");
	// Checked before anything exists, so a level without objects.joints leaves nothing behind.
	lua::LuaTable joints = m_objectsTable.getTable("joints");

	const float type = table.getNumber("type");
	const lang::String name = table.getString("name");
	const lang::String end1 = table.getString("end1");
	const lang::String end2 = table.getString("end2");
	// Rounds half up, e.g. 1.6 becomes 2 (body coordinates) and 0.4 becomes 0 (origins).
	const int coordType = table.isNumber("coordType") ? game::scriptInt(std::floor(table.getNumber("coordType") + 0.5f))
		: COORDS_ORIGINS;
	const Definition def(table, name);
	// These are checked for being finite for every type, destroy links included, which only store
	// them in the description.
	const float x1 = def.number("x1", 0.0f);
	const float y1 = def.number("y1", 0.0f);
	const float x2 = def.number("x2", 0.0f);
	const float y2 = def.number("y2", 0.0f);

	// Types 1 to 4 need two different bodies; anything else of theirs makes nothing at all.
	b2Body* bodyA = nullptr;
	b2Body* bodyB = nullptr;
	// A destroy link needs no bodies, and neither of its ends is checked to exist. Missing bodies,
	// or one body at both ends, return silently with nothing made.
	const bool physical = type == TYPE_SPRING || type == TYPE_WELD || type == TYPE_HINGE || type == TYPE_SLIDER;
	if (physical)
	{
		bodyA = getBody(end1);
		bodyB = getBody(end2);
		if (!bodyA || !bodyB || bodyA == bodyB)
			return 0;
	}
	else if (type != TYPE_DESTROY_LINK)
	{
		return 0;
	}

	// The description is filled as the joint is built, but it reaches objects.joints only at the
	// end. A refused definition therefore leaves no entry.
	lua::LuaTable description(getState());
	description.setString("name", name);
	description.setString("end1", end1);
	description.setString("end2", end2);
	description.setNumber("type", type);
	description.setNumber("coordType", static_cast<float>(coordType));
	description.setNumber("x1", x1);
	description.setNumber("y1", y1);
	description.setNumber("x2", x2);
	description.setNumber("y2", y2);
	const bool collideConnected = def.flag("collideConnected", false);

	b2Joint* joint = nullptr;
	if (type == TYPE_SPRING)
	{
		b2DistanceJointDef jd;
		jd.bodyA = bodyA;
		jd.bodyB = bodyB;
		jd.collideConnected = collideConnected;
		jd.length = SPRING_START_LENGTH;
		jd.frequencyHz = def.number("frequency", DEFAULT_FREQUENCY);
		jd.dampingRatio = def.number("dampingRatio", DEFAULT_DAMPING_RATIO);
		const b2Vec2 pA = bodyA->GetPosition();
		const b2Vec2 pB = bodyB->GetPosition();
		// Anchors stay at the origins (zero local anchors), and the description's points become
		// the body positions. Example: A at (0, 0) and B at (3, 4) gives length 5.
		if (coordType == COORDS_ORIGINS)
		{
			jd.length = (pB - pA).Length();
			description.setNumber("x1", pA.x);
			description.setNumber("y1", pA.y);
			description.setNumber("x2", pB.x);
			description.setNumber("y2", pB.y);
		}
		else if (coordType == COORDS_WORLD)
		{
			// Plain differences, not turned into the bodies' frames.
			const b2Vec2 p1(x1, y1);
			const b2Vec2 p2(x2, y2);
			// Example: A at (1, 0) with the point (2, 0) gives the local anchor (1, 0). With p2 at
			// (2, 3), the length is 3.
			jd.localAnchorA = p1 - pA;
			jd.localAnchorB = p2 - pB;
			jd.length = (p2 - p1).Length();
		}
		else if (coordType == COORDS_BODY)
		{
			// The points are taken as local anchors, and the length is the world distance between
			// them at creation.
			jd.localAnchorA.Set(x1, y1);
			jd.localAnchorB.Set(x2, y2);
			jd.length = (bodyB->GetWorldPoint(jd.localAnchorB) - bodyA->GetWorldPoint(jd.localAnchorA)).Length();
		}
		auto* spring = static_cast<b2DistanceJoint*>(m_world->CreateJoint(&jd));
		// Must follow creation: the bounds are set on the live joint from its frequency and
		// length.
		setSpringMode(spring);
		joint = spring;
		description.setNumber("frequency", jd.frequencyHz);
		description.setNumber("dampingRatio", jd.dampingRatio);
		// Springs store collideConnected as the number 1 or 0, while the other types store a
		// boolean.
		description.setNumber("collideConnected", collideConnected ? 1.0f : 0.0f);
	}
	else if (type == TYPE_WELD)
	{
		b2WeldJointDef jd;
		// The anchor is the midpoint of the two world points, e.g. (0, 0) and (2, 0) give (1, 0).
		// Initialize takes the local anchors and reference angle from the current poses.
		const b2Vec2 anchor = 0.5f * (bodyA->GetWorldPoint(b2Vec2(x1, y1)) + bodyB->GetWorldPoint(b2Vec2(x2, y2)));
		jd.Initialize(bodyA, bodyB, anchor);
		jd.collideConnected = collideConnected;
		joint = m_world->CreateJoint(&jd);
		description.setBoolean("collideConnected", collideConnected);
	}
	else if (type == TYPE_HINGE)
	{
		b2RevoluteJointDef jd;
		// Only x1, y1 through body A place the hinge; x2, y2 are kept in the description alone.
		jd.Initialize(bodyA, bodyB, bodyA->GetWorldPoint(b2Vec2(x1, y1)));
		jd.enableMotor = def.flag("motor", false);
		jd.motorSpeed = def.number("motorSpeed", 0.0f);
		jd.maxMotorTorque = def.number("maxTorque", DEFAULT_MAX_TORQUE);
		jd.enableLimit = def.flag("limit", false);
		jd.lowerAngle = def.number("lowerLimit", 0.0f);
		jd.upperAngle = def.number("upperLimit", DEFAULT_HINGE_UPPER);
		jd.collideConnected = collideConnected;
		// The check comes before CreateJoint, so a reversed pair throws with no joint made and no
		// description stored.
		requireOrderedLimits("createJoint", name, jd.lowerAngle, jd.upperAngle);
		// backAndForth is stored in the description and has no effect on the Box2D joint.
		const bool backAndForth = def.flag("backAndForth", false);
		joint = m_world->CreateJoint(&jd);
		description.setBoolean("motor", jd.enableMotor);
		description.setNumber("motorSpeed", jd.motorSpeed);
		description.setNumber("maxTorque", jd.maxMotorTorque);
		description.setBoolean("limit", jd.enableLimit);
		description.setNumber("lowerLimit", jd.lowerAngle);
		description.setNumber("upperLimit", jd.upperAngle);
		description.setBoolean("backAndForth", backAndForth);
		description.setBoolean("collideConnected", collideConnected);
	}
	else if (type == TYPE_SLIDER)
	{
		b2PrismaticJointDef jd;
		// Both axis components default to 0 when the keys are absent.
		const b2Vec2 axis(def.number("worldAxisX", 0.0f), def.number("worldAxisY", 0.0f));
		jd.Initialize(bodyA, bodyB, bodyA->GetWorldPoint(b2Vec2(x1, y1)), axis);
		// Unlike hinges, sliders default to limit, motor and backAndForth all on.
		jd.enableLimit = def.flag("limit", true);
		jd.lowerTranslation = def.number("lowerLimit", 0.0f);
		jd.upperTranslation = def.number("upperLimit", DEFAULT_SLIDER_UPPER);
		jd.enableMotor = def.flag("motor", true);
		jd.motorSpeed = def.number("motorSpeed", 0.0f);
		jd.maxMotorForce = def.number("maxTorque", DEFAULT_MAX_TORQUE);
		jd.collideConnected = collideConnected;
		requireOrderedLimits("createJoint", name, jd.lowerTranslation, jd.upperTranslation);
		const bool backAndForth = def.flag("backAndForth", true);
		joint = m_world->CreateJoint(&jd);
		description.setBoolean("limit", jd.enableLimit);
		description.setNumber("lowerLimit", jd.lowerTranslation);
		description.setNumber("upperLimit", jd.upperTranslation);
		description.setBoolean("motor", jd.enableMotor);
		description.setNumber("motorSpeed", jd.motorSpeed);
		description.setNumber("maxTorque", jd.maxMotorForce);
		description.setNumber("worldAxisX", axis.x);
		description.setNumber("worldAxisY", axis.y);
		description.setBoolean("collideConnected", collideConnected);
		description.setBoolean("backAndForth", backAndForth);
	}

	JointData record;
	record.m_name = name;
	record.m_end1 = end1;
	record.m_end2 = end2;
	record.m_joint = joint;
	record.m_coordType = coordType;
	// Only a destroy link leaves joint null. Its record goes to m_timedJoints, which removeObject
	// reads, and its description carries the timer that starts for the second end.
	if (joint)
	{
		m_joints.add(record);
	}
	else
	{
		description.setNumber("destroyTimer", def.number("destroyTimer", DEFAULT_DESTROY_TIMER));
		m_timedJoints.add(record);
	}
	// A repeated name replaces the stored description, while both records stay in their lists.
	joints.setTable(name, description);
	return 0;
}

int GameLua::setJointParameters(lua::LuaState* lua)
{
	const lua::LuaTable table(lua, lua->getTop());
	const lang::String name = table.getString("name");
	// Only m_joints is searched, so destroy links and unknown names return with nothing changed.
	const int index = findJoint(m_joints, name);
	if (index < 0)
		return 0;
	lua::LuaTable description = m_objectsTable.getTable("joints").getTable(name);
	b2Joint* joint = m_joints[index].m_joint;
	const Definition def(table, name);
	// Weld joints and any other type fall to the default case and ignore the table.
	switch (joint->GetType())
	{
	case e_revoluteJoint:
		setMotorParameters(static_cast<b2RevoluteJoint*>(joint), def, name, description);
		break;
	case e_prismaticJoint:
		setMotorParameters(static_cast<b2PrismaticJoint*>(joint), def, name, description);
		break;
	case e_distanceJoint:
	{
		auto* spring = static_cast<b2DistanceJoint*>(joint);
		if (table.isNumber("frequency"))
		{
			spring->SetFrequency(def.number("frequency", 0.0f));
			// Reapplied because the frequency decides the bounds. Setting frequency 0 on a soft
			// spring pins it to its current length.
			setSpringMode(spring);
			description.setNumber("frequency", spring->GetFrequency());
		}
		if (table.isNumber("dampingRatio"))
		{
			spring->SetDampingRatio(def.number("dampingRatio", 0.0f));
			description.setNumber("dampingRatio", spring->GetDampingRatio());
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

void GameLua::checkJointLimits(const lang::String& name)
{
	// Every record with the name is visited, not just the first, and joints without a motor are
	// skipped.
	for (int i = 0; i < m_joints.size(); ++i)
	{
		if (!(m_joints[i].m_name == name))
			continue;
		b2Joint* joint = m_joints[i].m_joint;
		if (joint->GetType() == e_revoluteJoint)
			reverseAtLimit(static_cast<b2RevoluteJoint*>(joint));
		else if (joint->GetType() == e_prismaticJoint)
			reverseAtLimit(static_cast<b2PrismaticJoint*>(joint));
	}
}

void GameLua::destroyJoint(const lang::String& name)
{
	requireUnlockedWorld("destroyJoint");
	// A name found in m_joints returns after the first record there, so a destroy link of the same
	// name stays in m_timedJoints.
	int index = findJoint(m_joints, name);
	if (index >= 0)
	{
		// The description goes first, then the Box2D joint, then the record, whose index is still
		// valid because nothing was removed before it.
		m_objectsTable.getTable("joints").remove(name);
		m_world->DestroyJoint(m_joints[index].m_joint);
		m_joints.remove(index);
		return;
	}
	index = findJoint(m_timedJoints, name);
	if (index >= 0)
	{
		m_objectsTable.getTable("joints").remove(name);
		m_timedJoints.remove(index);
	}
}
