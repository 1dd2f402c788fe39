// The game host's core: construction with everything it creates and publishes, and destruction.
#include "gameapp/GameLua.h"

#include "gameapp/GameKeys.h"
#include "gameapp/MaskedImage.h"
#include "gameapp/Particles.h"
#include "gameapp/ScriptFunctionNames.h"
#include "gr/Context.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "pf/AppSettings.h"
#include "pf/DeviceID.h"
#include "pf/LocalNotifications.h"

#include "box2d/b2_body.h"
#include "box2d/b2_world.h"

#include <exception>

namespace
{

/** Gravity of the game world: y grows downwards, as on the screen. */
const float GRAVITY_Y = 20.f;

/** The player files loaded at construction and the script globals that receive them, in load order. */
const char* const PLAYER_FILES[][2] = {
	{"highscores.lua", "highscores"},
	{"settings.lua", "settings"},
	{"levelStarLimits.lua", "levelStarTable"},
};

/** Prints an exception that a destructor step cannot let pass. */
void printCaught(const char* step)
{
	try
	{
		throw;
	}
	catch (const lang::Throwable& t)
	{
		lang::printDebug("GameLua: %s failed\n", step);
		t.print();
	}
	catch (...)
	{
		lang::printDebug("GameLua: %s failed\n", step);
	}
}

} // namespace

GameLua::GameLua(GameApp* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context) :
	lua::LuaObject(lua),
	m_context(context),
	m_app(app),
	m_resources(resources),
	m_objectsTable(lua),
	m_keyPressed(lua),
	m_keyReleased(lua),
	m_keyHold(lua),
	m_cursor(lua),
	m_multitouchSweep(lua),
	m_multitouchZoom(lua),
	m_clippedText(lua),
	m_webView(lua)
{
	// The keys belong to the data set; a missing or malformed keys file stops the start.
	const GameKeys keys = GameKeys::load();
	m_contentKey = keys.content;
	m_saveKey = keys.save;
	m_analyticsKey = keys.analytics;
	m_maskedImage = new MaskedImage(context);
	setScriptName(GAME_LOGIC_SCRIPT);

	// The Lua functions, one registration per concern file.
	registerObjectFunctions();
	registerPhysicsFunctions();
	registerJointFunctions();
	registerTrajectoryFunctions();
	registerThemeFunctions();
	registerDrawingFunctions();
	registerParticleFunctions();
	registerSaveFunctions();
	registerGameCenterFunctions();
	registerLevelFunctions();
	registerPlatformFunctions();

	publishGlobals();

	m_world = new b2World(b2Vec2(0.f, GRAVITY_Y));
	try
	{
		m_world->SetAllowSleeping(true);
		// Forces stay until the physics step clears them itself.
		m_world->SetAutoClearForces(false);
		m_world->SetContactListener(this);
		m_world->SetContactFilter(this);

		loadPlayerFiles();

		m_particles = new Particles(lua, this, resources);

		m_videoPlayer = new pf::VideoPlayer();
		m_appSettings = new pf::AppSettings();
		m_notifications = new pf::LocalNotifications();
		m_notifications->addListener(this);
	}
	catch (...)
	{
		// No partial host remains: what this body made goes, in the destructor's order.
		delete m_world;
		m_world = nullptr;
		delete m_particles;
		m_particles = nullptr;
		throw;
	}
}

GameLua::~GameLua()
{
	// Notifications arriving from now on find no host.
	m_notifications->removeListener(this);
	// A download still running keeps its results to itself.
	m_load->close();

	// The scripts' playtime bookkeeping must not keep the settings from being saved.
	try
	{
		callMethod(scriptfunction::CALCULATE_PLAYTIME);
	}
	catch (...)
	{
		printCaught("calculatePlaytime");
	}
	try
	{
		saveLuaFile("settings.lua", "settings", true);
	}
	catch (...)
	{
		printCaught("saving settings.lua");
	}

	// The records go one by one; their bodies go with the world.
	for (decltype(m_objects)::Iterator it(m_objects); it.hasMore(); it.next())
		delete it.value();
	m_objects.clear();
	delete m_world;
	m_world = nullptr;
	delete m_particles;
	m_particles = nullptr;
}

void GameLua::publishGlobals()
{
	const lang::Ptr<pf::DeviceID> deviceID(new pf::DeviceID());
	setString("uniqueDeviceId", deviceID->getUniqueID());
	setNumber("screenWidth", static_cast<float>(m_context->getWidth()));
	setNumber("screenHeight", static_cast<float>(m_context->getHeight()));
	setTable("keyPressed", m_keyPressed);
	setTable("keyReleased", m_keyReleased);
	setTable("keyHold", m_keyHold);
	setTable("cursor", m_cursor);
	setTable("multitouchSweep", m_multitouchSweep);
	setTable("multitouchZoom", m_multitouchZoom);
	m_multitouchZoom.setNumber("zoomCoolingTime", -1.f);
	setTable("clippedText", m_clippedText);
	setTable("objects", m_objectsTable);
}

void GameLua::loadPlayerFiles()
{
	for (const auto& file : PLAYER_FILES)
		setTable(file[1], loadSavedLuaFile(file[0]));
}

void GameLua::notificationReceived(const lang::String& eventName)
{
	if (m_notificationCallback.length() == 0)
		return;
	// The delivery runs between frames for the platform: a failing script callback is reported here,
	// so it neither ends the game nor stops later notifications.
	const lang::String callback = m_notificationCallback;
	try
	{
		callMethod(callback.c_str(), eventName);
	}
	catch (const lang::Throwable& e)
	{
		e.print();
	}
}
