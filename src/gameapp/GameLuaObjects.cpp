// Game objects and bodies: creation, the setters and queries of the scripts, removal with destroy links.
#include "gameapp/GameLua.h"

#include "gameapp/BodyShapes.h"
#include "game/Resources.h"
#include "game/ScriptNumber.h"
#include "game/SpriteSheet.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaState.h"

#include "box2d/b2_body.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_polygon_shape.h"
#include "box2d/b2_world.h"

#include <cmath>

namespace
{

/** Angular damping of every body, and of gliders made by "createPolygon" and "createCircle". */
const float ANGULAR_DAMPING = 1.0f;
// Bodies that are not gliders, and glider boxes, get ANGULAR_DAMPING.
const float GLIDER_ANGULAR_DAMPING = 2.0f;
/** A circle of this z order is drawn in front and passes through "immovable" objects. */
const int FRONT_Z_ORDER = 999;
/** One full turn in Box2D's single precision. */
const float FULL_TURN = 2.0f * b2_pi;

/** The ids of "setObjectParameter". */
enum ObjectParameter
{
	// Ids are compared after scriptInt. Any id other than these four is ignored.
	PARAMETER_DRAW_WITH_GLIDERS = 1,
	PARAMETER_BODY_TYPE = 2,
	PARAMETER_SCALE = 5,
	PARAMETER_SCALED = 6,
};

/** The three kinds of objects, and their "type" in the script table. */
enum ObjectKind
{
	// Used as indices into KIND_NAMES, so the two lists must stay in the same order.
	KIND_BOX,
	KIND_POLYGON,
	KIND_CIRCLE,
};
const char* const KIND_NAMES[] = {"box", "polygon", "circle"};

/** Material names of "setMaterial" and their codes. */
const struct
{
	const char* name;
	// A name not in this list leaves the object's material unchanged.
	int32_t code;
} MATERIALS[] = {
	{"wood", 1},
	{"rock", 2},
	{"light", 3},
	{"snow", 7},
};

void throwObjectError(const char* function, const lang::String& name, const char* problem)
{
	lang::throwError(lang::Exception(lang::Format("{0}: object \"{1}\" {2}", function, name, problem)));
}

/** Script numbers headed for Box2D must be finite: Box2D asserts on, or spreads, anything else. */
void requireFinite(const char* function, const lang::String& name, std::initializer_list<float> values)
{
	// The first non-finite value throws, and the error names the function and object but not the
	// value.
	for (float v : values)
	{
		if (!std::isfinite(v))
			throwObjectError(function, name, "was given a number that is not finite");
	}
}

/**
 * Pushes the point at stack positions 2 and 3 mapped through the body, or
 * unchanged when there is no body (a name without an object).
 */
template <class Map>
int pushBodyPoint(lua::LuaState* lua, const b2Body* body, Map map)
{
	// The object name sits at stack position 1, and positions 2 and 3 hold the point.
	b2Vec2 point(lua->toNumber(2), lua->toNumber(3));
	if (body)
		point = map(body, point);
	lua->pushNumber(point.x);
	lua->pushNumber(point.y);
	return 2;
}

} // namespace

/** What the three creating functions share. */
struct GameLua::NewObject
{
	// function names the script call in error messages. Non-circles carry radius -1, and circles
	// carry width and height 0 with collides always true.
	const char* function;
	ObjectKind kind;
	lang::String name;
	lang::String sprite;
	float x;
	float y;
	float width;
	float height;
	float radius;
	float density;
	float friction;
	float restitution;
	bool collides;
	bool glider;
	float zOrder;
};

void GameLua::registerObjectFunctions()
{
	registerMethod("createBox", this, &GameLua::createBox);
	registerMethod("createPolygon", this, &GameLua::createPolygon);
	registerMethod("createCircle", this, &GameLua::createCircle);
	registerMethod("removeObject", this, &GameLua::removeObject);
	registerMethod("applyImpulse", this, &GameLua::applyImpulse);
	registerMethod("applyForce", this, &GameLua::applyForce);
	registerMethod("setPosition", this, &GameLua::setPosition);
	registerMethod("setRotation", this, &GameLua::setRotation);
	registerMethod("setVelocity", this, &GameLua::setVelocity);
	registerMethod("setAngularVelocity", this, &GameLua::setAngularVelocity);
	registerMethod("setSleeping", this, &GameLua::setSleeping);
	registerMethod("setMaterial", this, &GameLua::setMaterial);
	registerMethod("setSprite", this, &GameLua::setSprite);
	registerMethod("setTexture", this, &GameLua::setTexture);
	registerMethod("setObjectParameter", this, &GameLua::setObjectParameter);
	registerMethod("getAngle", this, &GameLua::getAngle);
	registerRawMethod("getWorldPoint", this, &GameLua::getWorldPoint);
	registerRawMethod("getLocalPoint", this, &GameLua::getLocalPoint);
}

// Returns the record stored under the name, or nullptr when there is none.
GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) const
{
	RenderObjectData* const* object = m_objects.find(name);
	return object ? *object : nullptr;
}

b2Body* GameLua::getBody(const lang::String& name)
{
	RenderObjectData* object = findObject(name);
	return object ? object->m_body : nullptr;
}

void GameLua::requireUnlockedWorld(const char* function) const
{
	// Box2D refuses (and asserts) while it steps; the scripts reach here from the contact callbacks.
	if (m_world->IsLocked())
	{
		lang::throwError(lang::Exception(lang::Format(
			"{0} cannot change the physics world during a physics step (from a collision callback)", function)));
	}
}

void GameLua::createBox(const lang::String& name, const lang::String& sprite, float x, float y, float width,
	float height, float density, float friction, float restitution, bool collides, bool glider, float zOrder)
{
	// Radius -1 marks a shape that is not a circle.
	const NewObject wanted{"createBox", KIND_BOX, name, sprite, x, y, width, height, -1.0f, density, friction,
		restitution, collides, glider, zOrder};
	requireFinite(wanted.function, name, {width, height});
	b2PolygonShape shape;
	// SetAsBox takes half extents, e.g. width 4 and height 2 give 2 and 1 about the body position.
	shape.SetAsBox(width * 0.5f, height * 0.5f);
	addObject(wanted, shape);
}

void GameLua::createPolygon(const lang::String& name, const lang::String& sprite, float x, float y, float width,
	float height, float density, float friction, float restitution, bool collides, bool glider, float zOrder)
{
	const NewObject wanted{"createPolygon", KIND_POLYGON, name, sprite, x, y, width, height, -1.0f, density, friction,
		restitution, collides, glider, zOrder};
	// The outline comes from the vertex list, while width and height are only stored in the script
	// table.
	const int count = m_vertices.size();
	if (count < 3 || count > b2_maxPolygonVertices)
	{
		lang::throwError(lang::Exception(lang::Format(
			"createPolygon: object \"{0}\" needs 3 to {1} points in the vertex list, not {2}", name,
			b2_maxPolygonVertices, count)));
	}
	b2Vec2 points[b2_maxPolygonVertices];
	for (int i = 0; i < count; ++i)
		points[i].Set(m_vertices[i].x, m_vertices[i].y);
	b2PolygonShape shape;
	if (!shape.Set(points, count))
		throwObjectError(wanted.function, name, "has an outline without an area");
	addObject(wanted, shape);
}

void GameLua::createCircle(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
	float density, float friction, float restitution, bool glider, float zOrder)
{
	// Circles pass collides as true, so createCircle has no argument for it.
	const NewObject wanted{"createCircle", KIND_CIRCLE, name, sprite, x, y, 0.0f, 0.0f, radius, density, friction,
		restitution, true, glider, zOrder};
	requireFinite(wanted.function, name, {radius});
	b2CircleShape shape;
	shape.m_radius = radius;
	addObject(wanted, shape);
}

void GameLua::addObject(const NewObject& wanted, const b2Shape& shape)
{
	// All checks come before any body exists, so a refused object leaves the world unchanged.
	requireUnlockedWorld(wanted.function);
	requireFinite(wanted.function, wanted.name, {wanted.x, wanted.y, wanted.density, wanted.friction, wanted.restitution});
	if (const char* problem = checkBodyShape(shape, wanted.density))
		throwObjectError(wanted.function, wanted.name, problem);
	// Checked before anything exists, so a level without objects.world leaves nothing behind.
	lua::LuaTable world = m_objectsTable.getTable("world");
	const bool circle = wanted.kind == KIND_CIRCLE;

	std::unique_ptr<RenderObjectData> object(new RenderObjectData());
	b2BodyDef bodyDef;
	bodyDef.position.Set(wanted.x, wanted.y);
	// Density 0 makes a static body; any other value makes a dynamic one.
	bodyDef.type = wanted.density == 0.0f ? b2_staticBody : b2_dynamicBody;
	// A glider box keeps the common damping; round and polygonal gliders roll less.
	bodyDef.angularDamping = wanted.glider && wanted.kind != KIND_BOX ? GLIDER_ANGULAR_DAMPING : ANGULAR_DAMPING;
	b2Body* body = m_world->CreateBody(&bodyDef);
	b2FixtureDef fixtureDef;
	fixtureDef.shape = &shape;
	// The fixture points at the record, which the unique_ptr still owns until it is handed to
	// m_objects.
	fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(object.get());
	fixtureDef.friction = wanted.friction;
	fixtureDef.restitution = wanted.restitution;
	fixtureDef.density = wanted.density;
	body->CreateFixture(&fixtureDef);

	// The script table is made before the record joins the table, so a Lua failure leaves nothing.
	lua::LuaTable table;
	try
	{
		// If filling the table throws, the body is destroyed and the exception rethrown, and the
		// unique_ptr deletes the record.
		table = lua::LuaTable(getState());
		table.setString("name", wanted.name);
		table.setString("sprite", wanted.sprite);
		table.setString("type", KIND_NAMES[wanted.kind]);
		table.setNumber("x", wanted.x);
		table.setNumber("y", wanted.y);
		if (circle)
		{
			table.setNumber("radius", wanted.radius);
		}
		else
		{
			table.setNumber("width", wanted.width);
			table.setNumber("height", wanted.height);
		}
		table.setNumber("angle", 0.0f);
		table.setNumber("density", wanted.density);
		table.setNumber("friction", wanted.friction);
		table.setNumber("restitution", wanted.restitution);
		// Read after the fixture exists; a static body reports mass 0.
		table.setNumber("mass", body->GetMass());
		table.setNumber("xVel", 0.0f);
		table.setNumber("yVel", 0.0f);
		table.setNumber("z_order", wanted.zOrder);
		world.setTable(wanted.name, table);
	}
	catch (...)
	{
		m_world->DestroyBody(body);
		throw;
	}

	object->m_name = wanted.name;
	object->m_table = table;
	object->m_body = body;
	object->m_spriteName = wanted.sprite;
	object->m_sprite = wanted.sprite.length() > 0 && m_resources ? m_resources->getSprite(wanted.sprite) : nullptr;
	// Every entry of m_state starts at the creation position with angle 0.
	for (RenderObjectData::State& state : object->m_state)
	{
		state.x = wanted.x;
		state.y = wanted.y;
		state.angle = 0.0f;
	}
	object->m_drawX = wanted.x;
	object->m_drawY = wanted.y;
	object->m_radius = circle ? wanted.radius : -1.0f;
	object->m_zOrder = wanted.zOrder;
	object->m_glider = wanted.glider;
	object->m_collides = wanted.collides;
	object->m_circle = circle;
	// Only circles whose z order rounds to FRONT_Z_ORDER are marked front.
	object->m_front = circle && game::scriptInt(wanted.zOrder) == FRONT_Z_ORDER;

	// A name already in use moves on to the new object; the old record stays with its body,
	// which still collides, until the level goes.
	if (RenderObjectData* old = findObject(wanted.name))
	{
		// The old record leaves the name map and is kept in m_orphanObjects. The script table
		// entry under the name already points at the new object's table.
		old->m_replaced = true;
		forgetObject(old);
		m_orphanObjects.emplace_back(old);
	}
	// Ownership passes from the unique_ptr to m_objects.
	m_objects.put(wanted.name, object.release());
}

void GameLua::removeObject(const lang::String& name)
{
	// An unknown name still runs both sweeps below, which clear links and joint records that name
	// it.
	requireUnlockedWorld("removeObject");
	if (RenderObjectData* object = findObject(name))
	{
		// Box2D destroys the body's joints and contacts with it.
		m_world->DestroyBody(object->m_body);
		// The map entry goes after the body, and the record is deleted last, after forgetObject
		// has dropped other references.
		m_objects.remove(name);
		forgetObject(object);
		delete object;
	}

	// Destroy links: removing the first end starts the second end's timer; either end drops the link.
	for (int i = 0; i < m_timedJoints.size();)
	{
		// i advances only when the link is kept, because removal shifts the next link into slot i.
		const JointData& link = m_timedJoints[i];
		const bool first = link.m_end1 == name;
		if (!first && !(link.m_end2 == name))
		{
			++i;
			continue;
		}
		lua::LuaTable joints = m_objectsTable.getTable("joints");
		if (first)
		{
			if (RenderObjectData* second = findObject(link.m_end2))
			{
				// Pushing only when the timer is not yet running keeps the object in
				// m_timedObjects once. A second link restarts the timer with its own value.
				if (!second->m_timerRunning)
					m_timedObjects.push_back(second);
				second->m_timerRunning = true;
				// The timer comes from the link's description, where createJoint stored it,
				// defaulting to 1.
				second->m_destroyTimer = joints.getTable(link.m_name).getNumber("destroyTimer");
			}
		}
		joints.remove(link.m_name);
		m_timedJoints.remove(i);
	}

	// Joints on the removed body went with it; their records and descriptions go now.
	for (int i = 0; i < m_joints.size();)
	{
		// Box2D already destroyed these joints with the body, so only the records and descriptions
		// are removed, without DestroyJoint.
		const JointData& joint = m_joints[i];
		if (joint.m_end1 == name || joint.m_end2 == name)
		{
			m_objectsTable.getTable("joints").remove(joint.m_name);
			m_joints.remove(i);
		}
		else
		{
			++i;
		}
	}
}

void GameLua::destroyLevelObjects()
{
	// Errors name "loadLevel", which calls this before building a new level.
	requireUnlockedWorld("loadLevel");
	// Every body goes, those of replaced objects too, and every joint with them.
	while (b2Body* body = m_world->GetBodyList())
		m_world->DestroyBody(body);
	// Each record still in the name map is deleted before the map is cleared.
	for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
		delete it.value();
	m_objects.clear();
	m_orphanObjects.clear();
	m_awakeObjects.clear();
	m_timedObjects.clear();
	m_anyVelocityPending = false;
	m_joints.resize(0);
	// Both joint lists are emptied, so no record points at a joint destroyed with the bodies
	// above.
	m_timedJoints.resize(0);
}

void GameLua::setPosition(const lang::String& name, float x, float y)
{
	RenderObjectData* object = findObject(name);
	if (!object)
		return;
	// An unknown name returns before the lock check, so it never throws.
	requireUnlockedWorld("setPosition");
	requireFinite("setPosition", name, {x, y});
	// The current angle is kept. The script table, the draw position and every state entry move
	// with the body.
	object->m_body->SetTransform(b2Vec2(x, y), object->m_body->GetAngle());
	object->m_table.setNumber("x", x);
	object->m_table.setNumber("y", y);
	object->m_drawX = x;
	object->m_drawY = y;
	for (RenderObjectData::State& state : object->m_state)
	{
		state.x = x;
		state.y = y;
	}
}

void GameLua::setRotation(const lang::String& name, float angle)
{
	RenderObjectData* object = findObject(name);
	if (!object)
		return;
	requireUnlockedWorld("setRotation");
	requireFinite("setRotation", name, {angle});
	// Normalized into [0, 2π): for example, -π/2 gives -1.5708 from fmod, plus 2π gives 4.712.
	float a = std::fmod(angle, FULL_TURN);
	if (a < 0.0f)
		a += FULL_TURN;
	object->m_body->SetTransform(object->m_body->GetPosition(), a);
	object->m_table.setNumber("angle", a);
	object->m_drawAngle = a;
	for (RenderObjectData::State& state : object->m_state)
		state.angle = a;
}

void GameLua::setVelocity(const lang::String& name, float vx, float vy)
{
	if (RenderObjectData* object = findObject(name))
	{
		requireFinite("setVelocity", name, {vx, vy});
		object->m_body->SetLinearVelocityNoWake(b2Vec2(vx, vy));
	}
}

void GameLua::setAngularVelocity(const lang::String& name, float w)
{
	if (RenderObjectData* object = findObject(name))
	{
		requireFinite("setAngularVelocity", name, {w});
		object->m_body->SetAngularVelocityNoWake(w);
	}
}

void GameLua::setSleeping(const lang::String& name, bool sleeping)
{
	// SetAwake(false) puts the body to sleep; true wakes it.
	if (RenderObjectData* object = findObject(name))
		object->m_body->SetAwake(!sleeping);
}

void GameLua::applyForce(const lang::String& name, float fx, float fy, float px, float py)
{
	if (RenderObjectData* object = findObject(name))
	{
		requireFinite("applyForce", name, {fx, fy, px, py});
		// The point is in world coordinates, and the body is woken.
		object->m_body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
	}
}

void GameLua::applyImpulse(const lang::String& name, float ix, float iy, float px, float py)
{
	if (RenderObjectData* object = findObject(name))
	{
		requireFinite("applyImpulse", name, {ix, iy, px, py});
		object->m_body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
	}
}

void GameLua::setMaterial(const lang::String& name, const lang::String& material)
{
	RenderObjectData* object = findObject(name);
	if (!object)
		return;
	for (const auto& m : MATERIALS)
	{
		// Every entry is compared, and a name matching none leaves the material as it was.
		if (material == m.name)
			object->m_material = m.code;
	}
}

void GameLua::setSprite(const lang::String& name, const lang::String& sprite)
{
	if (RenderObjectData* object = findObject(name))
		object->m_sprite = m_resources ? m_resources->getSprite(sprite) : nullptr;
}

void GameLua::setTexture(const lang::String& name, const lang::String& sheet)
{
	if (RenderObjectData* object = findObject(name))
	{
		game::SpriteSheet* spriteSheet = m_resources ? m_resources->getSpriteSheet(sheet) : nullptr;
		// A missing sheet or missing resources leave the object with no image.
		object->m_image = spriteSheet ? spriteSheet->getImage() : nullptr;
	}
}

void GameLua::setObjectParameter(const lang::String& name, float id, float value)
{
	RenderObjectData* object = findObject(name);
	if (!object)
		return;
	switch (game::scriptInt(id))
	{
	case PARAMETER_DRAW_WITH_GLIDERS:
		// True only when the value rounds to 1.
		object->m_drawWithGliders = game::scriptInt(value) == 1;
		break;
	case PARAMETER_BODY_TYPE:
		requireUnlockedWorld("setObjectParameter");
		// Value 0 makes the body static; anything else makes it dynamic.
		object->m_body->SetType(value == 0.0f ? b2_staticBody : b2_dynamicBody);
		break;
	case PARAMETER_SCALE:
		// One value scales both axes equally.
		object->m_scaleX = value;
		object->m_scaleY = value;
		break;
	case PARAMETER_SCALED:
		object->m_scaled = game::scriptInt(value) == 1;
		break;
	default:
		break;
	}
}

float GameLua::getAngle(const lang::String& name)
{
	RenderObjectData* object = findObject(name);
	// Returns the angle last stored for drawing, or 0 for an unknown name.
	return object ? object->m_drawAngle : 0.0f;
}

int GameLua::getWorldPoint(lua::LuaState* lua)
{
	const lang::String name(lua->toString(1));
	// An unknown name pushes the given point back unchanged.
	return pushBodyPoint(lua, getBody(name), [](const b2Body* body, b2Vec2 p) { return body->GetWorldPoint(p); });
}

int GameLua::getLocalPoint(lua::LuaState* lua)
{
	const lang::String name(lua->toString(1));
	return pushBodyPoint(lua, getBody(name), [](const b2Body* body, b2Vec2 p) { return body->GetLocalPoint(p); });
}
