// The game's application object: the launch hooks, construction in its fixed order, and destruction.
#include "gameapp/GameApp.h"

#include "audio/AudioOutput.h"
#include "framework/AppHooks.h"
#include "framework/OSInterface.h"
#include "gameapp/DynamicHandler.h"
#include "gameapp/GameCenter.h"
#include "gameapp/GameLua.h"
#include "game/LuaResources.h"
#include "gameapp/ScriptFunctionNames.h"
#include "gr/Context.h"
#include "io/DataCorruptedException.h"
#include "lang/Debug.h"
#include "lua/LuaState.h"
#include "pf/Accelerometer.h"
#include "pf/Analytics.h"
#include "pf/DeviceID.h"
#include "pf/RatingPrompt.h"

// Every GameApp shares it, and buildGame resets it to empty names after its last read, so a
// further GameApp needs configureApp to fill it again first.
GameApp::DataFolders GameApp::folders;

namespace
{
/** The channel limits of the first five audio tracks: effects, music, rolling loops, two spare. */
const int TRACK_CHANNEL_LIMITS[] = {16, 4, 6, 3, 3};
/**
 * The analytics client wants a text of 20 upper-case letters and digits:
 * the first ten bytes of the data set's analytics key in hexadecimal.
 */
lang::String analyticsApplicationKey(const lang::Array<char>& key)
{
	static const char HEX[] = "0123456789ABCDEF";
	// Twenty hex digits and a terminating zero; the zero initializer leaves text[20] as that
	// terminator.
	char text[21] = {};
	// Reads key[0] to key[9], so key must hold at least ten bytes; any bytes after them are not
	// used.
	for (int i = 0; i < 10; ++i)
	{
		// Through unsigned char the shifts see 0 to 255: a byte 0xA5 gives 'A' from 10 and '5'
		// from 5.
		const unsigned char byte = static_cast<unsigned char>(key[i]);
		text[2 * i] = HEX[byte >> 4];
		text[2 * i + 1] = HEX[byte & 15];
	}
	return text;
}
} // namespace

void configureApp(Configuration& configuration, framework::OSInterface*)
{
	configuration.orientation = 3;
	configuration.fullscreen = true;
	GameApp::folders.data = "data_iphone";
	GameApp::folders.images = "images";
	GameApp::folders.fonts = "fonts";
	GameApp::folders.audio = "audio";
	GameApp::folders.localization = "localization";
	GameApp::folders.levels = "levels";
	GameApp::folders.scripts = "scripts";
	GameApp::folders.deviceModel = "iphone";
}

framework::App* createApp(framework::OSInterface* os, gr::Context* context)
{
	return new GameApp(context, os);
}

GameApp::GameApp(gr::Context* context, framework::OSInterface* os) : framework::App(os)
{
	for (int key = 0; key < KEY_COUNT; ++key)
		m_keyPressedFlags[key] = m_keyReleasedFlags[key] = false;

	m_luaState = new lua::LuaState();
	m_accelerometer = new pf::Accelerometer();
	m_luaResources = new game::LuaResources(m_luaState, context);

	// The shader path and the LuaResources path below are both derived from this data folder, so
	// it is set before them.
	setResourcePath(folders.data);
	context->setShaderPath(getResourcePath("shaders/"));
	m_luaResources->setPath(getResourcePath(""));

	// The bundle index is optional: without it every file is read straight from the data folder.
	try
	{
		// Loaded into a local first: m_bundle and io::defaultFileBundle are set only after load
		// returns, so a failed load leaves both untouched.
		lang::Ptr<io::FileBundle> bundle = new io::FileBundle();
		bundle->load(getResourcePath("bundleIndex.idx"), getResourcePath(""));
		m_bundle = bundle;
		io::defaultFileBundle = m_bundle;
	}
	catch (const io::DataCorruptedException& e)
	{
		// An index that is there but damaged: every packed file goes missing, so the index is named first.
		e.print();
	}
	catch (...)
	{
		lang::printDebug("Can't find bundle, using files directly...\n");
	}

	// A start that fails from here on leaves nothing engine-wide pointing into this object.
	try
	{
		buildGame(context, os);
	}
	catch (...)
	{
		releaseEngineWide();
		// A constructor that throws runs no destructor, so this is the only release of the game
		// service and the default bundle; throw passes the same exception on to createApp's
		// caller.
		throw;
	}
}

void GameApp::buildGame(gr::Context* context, framework::OSInterface* os)
{
	// Set before the host and publishFolders so the scripts see "iphone4"; switchResolution acts
	// only for that model.
	if (context->getScreenWidth() == 640 && context->getScreenHeight() == 960)
		folders.deviceModel = "iphone4";

	m_host = new GameLua(this, m_luaResources->getResources(), m_luaState, context);
	publishFolders();
	loadStartUpData();
	// Takes folders.images, so it must come before folders is emptied below.
	m_dynamicHandler = new DynamicHandler(*m_host, m_luaResources->getResources(), folders.images);
	m_host->loadGameLogic(getResourcePath(folders.scripts + "/" + GAME_LOGIC_SCRIPT));
	// The last read of folders is on the line above; from here every folder name is empty.
	folders = DataFolders();

	// Makes a false entry for every key in the three tables; each frame afterwards updates only
	// the keys in PUBLISHED_KEYS.
	publishKeyNames();

	m_gameCenter = new GameCenter();
	// The record and the session delegate are set up even when the service is unavailable; the
	// destructor releases them either way.
	gameCenterInit(m_gameCenter, this, m_host, context);
	if (gameCenterIsAvailable())
	{
		m_host->setBoolean("gameCenterSupported", true);
		// Quietly: a failed sign-in passes false to showAlert.
		gameCenterAuthenticateQuietly(m_gameCenter);
	}
	else
	{
		lang::printDebug("GameCenter support not available.");
		m_host->setBoolean("gameCenterSupported", false);
	}

	m_host->createStartUpAssets();
	setStartVolume();
	// activateAudio reads this false audioEnabled and then leaves the audio output stopped.
	if (os->isAudioDisabled() && m_host->isTable("settings"))
		m_host->getTable("settings").setBoolean("audioEnabled", false);
	m_accelerometer->enable();
	// After the host exists, since the analytics key is read from it.
	startAnalytics();
	// A time of -1 means no zoom is running; easeZoom acts only while m_zoomTime is above -1.
	m_zoomTime = -1.f;
	m_zoomDuration = -1.f;
	m_smoothZooming = true;
}

GameApp::~GameApp()
{
	endAnalyticsSession();
	releaseGameService();
	folders.data = "";
	// The members are set to null in this order, the interpreter state after the resources and
	// host that were built on it.
	m_luaResources = nullptr;
	m_accelerometer = nullptr;
	m_dynamicHandler = nullptr;
	m_host = nullptr; // saves "settings.lua"
	m_luaState = nullptr;
	// Its releaseGameService call does nothing here, because m_gameCenter is already null; it
	// still drops the default bundle if it is this one.
	releaseEngineWide();
}

void GameApp::releaseGameService()
{
	if (m_gameCenter)
	{
		gameCenterRelease(m_gameCenter);
		delete m_gameCenter;
		m_gameCenter = nullptr;
	}
}

void GameApp::releaseEngineWide()
{
	releaseGameService();
	// Only this application's bundle is cleared; a default bundle set elsewhere stays.
	if (io::defaultFileBundle == m_bundle)
		io::defaultFileBundle = nullptr;
}

void GameApp::publishFolders()
{
	m_host->setString("imagePath", folders.images);
	m_host->setString("fontPath", folders.fonts);
	m_host->setString("audioPath", folders.audio);
	m_host->setString("localizationPath", folders.localization);
	m_host->setString("levelPath", folders.levels);
	m_host->setString("scriptPath", folders.scripts);
	m_host->setString("deviceModel", folders.deviceModel);
	for (const char* flag : {"isLiteVersion", "isBetaVersion", "isHDVersion", "showCursor"})
		m_host->setBoolean(flag, false);
}

void GameApp::loadStartUpData()
{
	// Each row is a file path and the name passed with it; paths are appended to folders.scripts,
	// so "scripts" and "/starLimits.lua" give "scripts/starLimits.lua". Two rows pass an empty
	// name.
	static const char* const FILES[][2] = {
		{"/starLimits.lua", "starTable"},
		{"/particles.lua", "particleTable"},
		{"/iphone/leaderboards.lua", "leaderboards"},
		{"/iphone/achievements.lua", ""},
		{"/loadlist.lua", ""},
	};
	for (const auto& file : FILES)
		m_host->loadPackagedLuaFile(folders.scripts + file[0], file[1]);
}

void GameApp::publishKeyNames()
{
	for (int key = 0; key < KEY_COUNT; ++key)
	{
		const char* name = getKeyName(key);
		m_host->getKeyPressedTable().setBoolean(name, false);
		m_host->getKeyReleasedTable().setBoolean(name, false);
		m_host->getKeyHoldTable().setBoolean(name, false);
	}
}

void GameApp::setStartVolume()
{
	// 1 stays when there is no settings table or it has no numeric volume.
	float volume = 1.f;
	if (m_host->isTable("settings"))
	{
		const lua::LuaTable settings = m_host->getTable("settings");
		if (settings.isNumber("volume"))
			volume = settings.getNumber("volume");
	}
	m_luaResources->setMasterVolume(volume);
}

void GameApp::startAnalytics()
{
	ratingPromptAppLaunched();
	startAnalyticsSession(analyticsApplicationKey(m_host->getAnalyticsKey()).c_str());

	lang::Hashtable<lang::String, lang::String> device;
	device.put("Hardware Model", pf::getHardwareModel());
	device.put("OS Version", pf::getOSVersion());
	logAnalyticsEvent("Device Info", device);
	// Once per installation: the flag is saved with the player's settings.
	lua::LuaTable settings = m_host->getTable("settings");
	// Runs when the flag is absent, not a boolean, or false; it is set true before the event is
	// logged.
	if (!settings.isBoolean("uniqueDeviceInfoCollected") || !settings.getBoolean("uniqueDeviceInfoCollected"))
	{
		settings.setBoolean("uniqueDeviceInfoCollected", true);
		logAnalyticsEvent("Unique Device Info", device);
	}
}

void GameApp::initLocales()
{
	m_luaResources->getResources()->loadLocale("TEXTS_BASIC", "en_EN");
	m_luaResources->getResources()->useLocale("en_EN");
}

void GameLua::createStartUpAssets()
{
	callMethod(scriptfunction::CREATE_START_UP_ASSETS);
	audio::AudioOutput* output = m_resources->getAudioOutput();
	// Without an audio device the game runs silent: there are no tracks to limit.
	if (!output)
		return;
	// Five tracks, one for each entry of TRACK_CHANNEL_LIMITS.
	for (int track = 0; track < 5; ++track)
		output->setTrackChannelLimit(track, TRACK_CHANNEL_LIMITS[track]);
}
