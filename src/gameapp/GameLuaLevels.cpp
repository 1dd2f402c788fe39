// Levels: the level text from the data set, a saved copy or the content server, "loadLevel", and the game logic.
#include "gameapp/GameLua.h"

#include "audio/ScopedLock.h"
#include "gameapp/LevelDownload.h"
#include "gameapp/LuaSandbox.h"
#include "gameapp/PackagedFile.h"
#include "gameapp/Particles.h"
#include "gameapp/ScriptFunctionNames.h"
#include "io/AppDataInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaState.h"
#include "pf/Analytics.h"

namespace
{

/** Sets a flag for one scope and clears it on the way out, an exception included. */
class FlagScope
{
public:
	explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
	~FlagScope() { m_flag = false; }

	// Not copyable, so exactly one scope clears the flag.
	FlagScope(const FlagScope&) = delete;
	FlagScope& operator=(const FlagScope&) = delete;

private:
	// The flag must outlive the scope.
	bool& m_flag;
};

} // namespace

void GameLua::registerLevelFunctions()
{
	registerMethod("loadLevel", this, &GameLua::loadLevel);
	registerMethod("loadLevelFile", this, &GameLua::loadLevelFile);
	registerRawMethod("getLoadStatus", this, &GameLua::getLoadStatus);
	registerMethod("saveLevel", this, &GameLua::saveLevel);
	registerMethod("loadLevelEditor", this, &GameLua::loadLevelEditor);
	registerRawMethod("loadLuaFileToObject", this, &GameLua::loadLuaFileToObject);
	registerMethod("checkForLuaFile", this, &GameLua::checkForLuaFile);
	registerMethod("createDirectory", this, &GameLua::createDirectory);
	registerMethod("checkDirectory", this, &GameLua::checkDirectory);
	registerMethod("checkLanternAvailability", this, &GameLua::checkLanternAvailability);
}

void GameLua::keepLevelText(const lang::Array<char>& text, const lang::String& fileName, bool fromOutside, int status)
{
	// The same mutex guards getLoadStatus and loadLevel, so the kept data and the status change
	// together.
	audio::ScopedLock lock(m_load->mutex);
	// The level must run before it is offered. Outside text runs here once, bounded, and "loadLevel"
	// takes its data from that run; it stays refused should the run fail.
	if (fromOutside)
	{
		m_load->keepRun(nullptr);
		m_load->keepRun(runSandboxedLevel(text.m_a, text.size(), fileName, sandboxLimits()));
	}
	else
	{
		// If this run throws, the exception leaves before the status is set, and loadLevelFile
		// moves on to the next source.
		m_load->keepText(text.m_a, text.size(), false);
		lua::LuaTable scratch(getState());
		getState()->compileAndRun(text.m_a, text.size(), "dummy", &scratch);
	}
	// The status is set only after the text or run is kept.
	m_load->status = status;
}

void GameLua::loadLevelFile(const lang::String& name, const lang::String& key)
{
	// The sources are tried in order: the packaged data file, the saved copy for the key, then the
	// server. Each failure is caught and falls through to the next. The generation goes to the
	// download only.
	const int generation = m_load->nextGeneration();
	{
		audio::ScopedLock lock(m_load->mutex);
		// Set under the lock before any attempt, so getLoadStatus reports pending until a source
		// settles it.
		m_load->status = LEVEL_LOAD_PENDING;
	}

	try
	{
		const lang::String fileName = name + ".lua";
		keepLevelText(readPackagedFile(m_contentKey, io::PathName(resourcePath(fileName)).m_path, fileName), name, false,
			LEVEL_FROM_DATA);
		return;
	}
	catch (...)
	{
		lang::printDebug("Unable to read level locally, trying online...\n");
	}

	const lang::String savedName = savedLevelName(key);
	try
	{
		// An empty saved name means there is no copy, and throwing here moves straight on to the
		// server.
		if (savedName.length() == 0)
			lang::throwError(lang::Exception(lang::Format("No saved copy for the level key {0}", key)));
		io::AppDataInputStream in(savedName);
		// The size is checked before reading, so a file over MAX_LEVEL_REPLY_BYTES is never read
		// in.
		if (in.available() > MAX_LEVEL_REPLY_BYTES)
			lang::throwError(lang::Exception(lang::Format("Saved level {0} is too large", savedName)));
		// A saved copy is passed as outside text, so it runs in the sandbox.
		keepLevelText(unpackPackagedFile(m_contentKey, readAvailable(&in)), savedName, true, LEVEL_FROM_SAVED_COPY);
		return;
	}
	catch (...)
	{
		lang::printDebug("Unable to read level locally, trying online...\n");
	}

	try
	{
		// Without a server there is nothing to wait for: the load fails now, the same on every machine.
		if (!isString("levelURLbase"))
			lang::throwError(lang::Exception(lang::Format("No server named to download the level {0} from", key)));
		lang::String uid;
		const lua::LuaTable settings = getTable("settings");
		if (settings.isString("uid"))
			uid = settings.getString("uid");
		// The URL is the base followed by the encoded key and a fixed version, with the uid
		// appended only when settings holds a non-empty string uid.
		lang::String url = getString("levelURLbase") + "date=" + percentEncode(key) + "&version=2.0.0";
		if (uid.length() > 0)
			url += lang::String("&uid=") + percentEncode(uid);
		// Nothing here changes the status. It stays pending from the start of this call unless
		// this block throws.
		startLevelDownload(m_load, generation, url, savedName, m_contentKey, sandboxLimits());
	}
	catch (...)
	{
		lang::printDebug("Unable to read level online, failing...\n");
		audio::ScopedLock lock(m_load->mutex);
		m_load->status = LEVEL_LOAD_FAILED;
	}
}

int GameLua::getLoadStatus(lua::LuaState* lua)
{
	// Every field is copied under the lock, so the script sees one consistent snapshot.
	lua::LuaTable result(lua);
	{
		audio::ScopedLock lock(m_load->mutex);
		result.setNumber("status", static_cast<float>(m_load->status));
		result.setNumber("timeToNext", static_cast<float>(m_load->timeToNext));
		result.setNumber("error", static_cast<float>(m_load->error));
		result.setString("url", m_load->url);
		result.setString("today", m_load->today);
		result.setString("errorMsg", m_load->errorMsg);
		result.setString("uid", m_load->uid);
		result.setString("upgrade", m_load->upgrade);
	}
	lua::pushTable(lua->getLua(), &result);
	return 1;
}

void GameLua::loadLevel()
{
	m_stepAccumulator = 0.f;
	// Contacts of the old level's teardown are no game events; the flag clears however this ends,
	// so a failure halfway leaves a host whose contacts still count.
	FlagScope ignoring(m_ignoreContacts);
	// The channels of all three rolling sounds are reset to -1.
	m_rollingChannels[ROLLING_ROCK] = m_rollingChannels[ROLLING_WOOD] = m_rollingChannels[ROLLING_LIGHT] = -1;

	// Block definitions are reloaded before the old objects go.
	loadPackagedLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");
	setMaxTranslation(2.f);
	// This throws when the world is locked, before particles or trajectories are touched. The flag
	// is still cleared by the scope.
	destroyLevelObjects();
	m_particles->clear();
	// A fresh level starts from the particle limits a fresh host has.
	m_particles->setSoftLimit(float(Particles::DEFAULT_SOFT_LIMIT), Particles::DEFAULT_SOFT_LIMIT_FACTOR);
	m_particles->setHardLimit(float(Particles::DEFAULT_HARD_LIMIT));
	for (int slot = 0; slot < Trajectories::SLOTS; ++slot)
	{
		m_trajectories.points[slot].resize(0);
		m_trajectories.puffs[slot].resize(0);
	}

	lang::printDebug("Loading level from file...\n");
	// The lock is held through the run and the clearLevel call.
	audio::ScopedLock lock(m_load->mutex);
	try
	{
		lua::LuaTable level(getState());
		io::ByteArrayInputStream& text = m_load->levelData;
		const int size = text.available();
		// KEPT_TEXT runs directly in the main state. Outside text is run again in the sandbox. A
		// kept run is copied. A refused level throws and is only reported.
		switch (m_load->kept)
		{
		case LevelLoadState::KEPT_TEXT:
			getState()->compileAndRun(text.getData(), size, "level", &level);
			break;
		case LevelLoadState::KEPT_OUTSIDE_TEXT:
			runSandboxedLevel(text.getData(), size, "level", sandboxLimits())->copyData(getState(), &level);
			break;
		case LevelLoadState::KEPT_RUN:
			m_load->levelRun->copyData(getState(), &level);
			break;
		case LevelLoadState::KEPT_REFUSED:
			lang::throwError(lang::Exception(lang::Format("The kept level was refused")));
		}
		// "loadedObjects" is set only when the level ran, so a failed load leaves the previous
		// value.
		setTable("loadedObjects", level);
	}
	catch (...)
	{
		lang::printDebug("Unable to load level.\n");
	}
	// Runs on success and failure alike, so a kept level is used by one loadLevel at most.
	m_load->clearLevel();
}

void GameLua::loadGameLogic(const lang::String& path)
{
	// Only lang::Exception is caught. m_gameLogicLoaded becomes true only after UPDATE_VALUES has
	// returned.
	try
	{
		const lang::Array<char> text = readPackagedFile(m_contentKey, path, path);
		getState()->compileAndRun(text.m_a, text.size(), lang::String("@") + path, this);
		callMethod(scriptfunction::UPDATE_VALUES);
		m_gameLogicLoaded = true;
	}
	catch (const lang::Exception& e)
	{
		e.print();
		logAnalyticsEvent("Loading gamelogic failed", "Reason", e.getMessage().format());
	}
}

void GameLua::notifyActivation(bool active)
{
	// Before the game logic has loaded, activation changes call nothing.
	if (m_gameLogicLoaded)
		callMethod(active ? scriptfunction::GAME_RESUMED : scriptfunction::GAME_PAUSED);
}
