// Level editing (plain level files in the editor folder), packaged files run into objects, and the feature switch.
#include "gameapp/GameLua.h"

#include "audio/ScopedLock.h"
#include "gameapp/EditorFolder.h"
#include "gameapp/FeatureSwitch.h"
#include "gameapp/LuaSandbox.h"
#include "gameapp/PackagedFile.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FileInputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/rethrowWithContext.h"
#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "pf/PlatformInfo.h"

#include <initializer_list>

namespace
{

/** Copies source[key] into target[key] when it is a table. */
void copyTable(const lua::LuaTable& source, const char* sourceKey, lua::LuaTable* target, const char* key)
{
	if (source.isTable(sourceKey))
		target->setTable(key, source.getTable(sourceKey));
}

/** Copies source[key] into target[key] as a number when it is a number or a numeric string. */
void copyNumber(const lua::LuaTable& source, const char* key, lua::LuaTable* target)
{
	if (source.isNumber(key))
		target->setNumber(key, source.getNumber(key));
}

/** The saved form of one object of objects.world. */
lua::LuaTable savedObject(lua::LuaState* state, const lua::LuaTable& object)
{
	lua::LuaTable saved(state);
	for (const char* key : {"angle", "x", "y"})
		saved.setNumber(key, object.isNumber(key) ? object.getNumber(key) : 0.f);
	for (const char* key : {"name", "definition"})
		saved.setString(key, object.getString(key));
	for (const char* key : {"strength", "owner", "startNumber"})
		copyNumber(object, key, &saved);
	return saved;
}

} // namespace

void GameLua::saveLevel(const lang::String& name)
{
	lua::LuaState* state = getState();
	lua::LuaTable level(state);
	if (m_objectsTable.isString("theme"))
		level.setString("theme", m_objectsTable.getString("theme"));
	copyTable(m_objectsTable, "gliderCameraData", &level, "gliderCameraData");
	copyTable(m_objectsTable, "levelWeather", &level, "weather");
	copyTable(m_objectsTable, "castleCameraData", &level, "castleCameraData");
	copyNumber(m_objectsTable, "physicsToWorld", &level);
	copyTable(m_objectsTable, "joints", &level, "joints");
	copyTable(m_objectsTable, "counts", &level, "counts");
	if (m_objectsTable.isBoolean("doNotWaitForMovingObjects"))
		level.setBoolean("doNotWaitForMovingObjects", m_objectsTable.getBoolean("doNotWaitForMovingObjects"));
	copyTable(m_objectsTable, "themeSprites", &level, "themeSprites");
	copyNumber(m_objectsTable, "worldGravity", &level);

	lua::LuaTable world(state);
	int objectCount = 0;
	if (m_objectsTable.isTable("world"))
	{
		const lua::LuaTable objects = m_objectsTable.getTable("world");
		lua::LuaStackGuard guard(state);
		lua::pushTable(state->getLua(), &objects);
		const int table = state->getTop();
		state->pushNil();
		while (state->next(table))
		{
			// Key at -2, value at -1. A key that is no string is a type error, before any file is opened.
			if (state->getType(-1) == LUA_TTABLE)
			{
				const lang::String key(state->toString(-2));
				world.setTable(key, savedObject(state, lua::LuaTable(state, state->getTop())));
				++objectCount;
			}
			state->pop(1);
		}
	}
	level.setTable("world", world);

	// A level that loading would refuse is not saved: it would come back empty, and the old file is the
	// player's last one that loads.
	const lang::String fileName = name + ".lua";
	try
	{
		checkLevelObjects(objectCount, fileName, sandboxLimits());
	}
	catch (const lua::LuaException&)
	{
		lang::rethrowWithContextAs<lua::LuaException>(lang::String("Cannot save ") + fileName);
	}

	// The whole text is made before the file is opened, so a failure leaves the old file whole.
	io::ByteArrayOutputStream text;
	level.write(&text, 0, false);
	writeEditorFile(fileName, text.data(), text.size());
}

void GameLua::loadLevelEditor(const lang::String& name)
{
	try
	{
		// The path comes cleaned and checked to stay in the editor folder. The name is made first, so
		// nothing can throw between the open and the stream that closes the file.
		const lang::String fileName = name + ".lua";
		io::FileInputStream in(openEditorFile(fileName), fileName);
		const lang::Array<char> text = readAvailable(&in);
		audio::ScopedLock lock(m_load->mutex);
		// The editor folder is writable by anyone who edits levels: its text runs sandboxed, once, in "loadLevel".
		m_load->keepText(text.m_a, text.size(), true);
	}
	catch (...)
	{
		lang::printDebug("Unable to load level.\n");
	}
}

int GameLua::loadLuaFileToObject(lua::LuaState* lua)
{
	const lang::String path(lua->toString(1));
	lua::LuaTable target(lua, 2);
	const lang::String key(lua->toString(3));
	try
	{
		const lang::Array<char> text = readPackagedFile(m_contentKey, resourcePath(path), path);
		// A table like a Lua object's own: the interpreter's globals and itself, plus the host's table.
		lua::LuaTable object(lua);
		object.setTable("_G", lua->getGlobals());
		object.setTable("this", object);
		object.setTable("gamelua", *this);
		lua->compileAndRun(text.m_a, text.size(), lang::String("@") + path, &object);
		target.setTable(key, object);
	}
	catch (const lang::Exception& e)
	{
		lang::printDebug("Unable to load lua file %s\n", path.c_str());
		e.print();
	}
	return 0;
}

bool GameLua::checkForLuaFile(const lang::String& name)
{
	try
	{
		io::FileInputStream in(resourcePath(name));
		return true;
	}
	catch (const lang::Exception&)
	{
		return false;
	}
}

void GameLua::createDirectory(const lang::String&) {}

bool GameLua::checkDirectory(const lang::String&)
{
	return false;
}

bool GameLua::checkLanternAvailability()
{
	return isFeatureOn(
		pf::PlatformInfo::get().setting("feature-server"), LANTERN_FEATURE_PATH, featureDeadlineMillis());
}
