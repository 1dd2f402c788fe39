// The game's application object: builds the interpreter, resources, bundle and host, and runs each frame.
#pragma once

#include "framework/App.h"
#include "io/FileBundle.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game
{
class LuaResources;
}
namespace lua
{
class LuaState;
}
namespace pf
{
class Accelerometer;
}

class DynamicHandler;
class GameLua;
struct GameCenter;

/**
 * The one framework::App of the game. The constructor builds everything in
 * a fixed order (interpreter, accelerometer, "res", bundle, host, script
 * globals, start-up data, asset handler, game logic, key tables, game
 * service, start-up assets, volume, analytics); update runs one frame around
 * the host's step; the input operations feed the host's script tables.
 */
class GameApp : public framework::App
{
public:
	/** Names the data folders use; set by configureApp, read by the constructor, then emptied. */
	struct DataFolders
	{
		lang::String data, images, fonts, audio, localization, levels, scripts, deviceModel;
	};
	static DataFolders folders;

	GameApp(gr::Context* context, framework::OSInterface* os);
	~GameApp() override;

	void update(float dt, gr::Context* context) override;
	void keyDown(int key) override;
	void keyUp(int key) override;
	void resolutionChanged() override;
	void mouseMove(int x, int y) override;
	void mouseWheel(int delta) override;
	void activate(bool active) override;
	bool activateAudio(bool active) override;
	/** The last level played and its score, blocks broken and gliders, from the scripts' "demoStats". */
	lang::String describeRun() override;

	/** Loads the basic text group in English and makes it the locale (the scripts' "initLocales"). */
	void initLocales();

	GameLua* getHost() const { return m_host; }
	game::LuaResources* getLuaResources() const { return m_luaResources; }
	lua::LuaState* getLuaState() const { return m_luaState; }
	GameCenter* getGameCenter() const { return m_gameCenter; }
	bool isAudioActive() const { return m_audioActive; }

	float getWorldScale() const { return m_worldScale; }
	float getSavedWorldScale() const { return m_savedWorldScale; }
	void setWorldScale(float scale) { m_worldScale = scale; }
	void setSavedWorldScale(float scale) { m_savedWorldScale = scale; }
	void setMaxWorldScale(float scale) { m_maxWorldScale = scale; }
	void setSmoothZooming(bool enabled) { m_smoothZooming = enabled; }
	void setWheelSimulation(bool enabled) { m_wheelSimulation = enabled; }

	/** Starts an eased zoom from the current scale (tests and the wheel). */
	void startZoom(float to, float duration);
	float getZoomTime() const { return m_zoomTime; }

private:
	float m_worldScale = 1.f;
	float m_maxWorldScale = 100.f;
	bool m_smoothZooming = true;
	float m_savedWorldScale = 1.f;
	bool m_audioActive = false;
	bool m_wheelSimulation = false;
	float m_zoomFrom = 1.f;
	float m_zoomTo = 1.f;
	float m_zoomTime = -1.f;
	float m_zoomDuration = -1.f;
	lang::Ptr<io::FileBundle> m_bundle;
	lang::Ptr<lua::LuaState> m_luaState;
	lang::Ptr<GameLua> m_host;
	lang::Ptr<DynamicHandler> m_dynamicHandler;
	GameCenter* m_gameCenter = nullptr;
	lang::Ptr<pf::Accelerometer> m_accelerometer;
	lang::Ptr<game::LuaResources> m_luaResources;
	bool m_keyPressedFlags[KEY_COUNT];
	bool m_keyReleasedFlags[KEY_COUNT];

	/** The constructor's steps from the host on. */
	void buildGame(gr::Context* context, framework::OSInterface* os);
	void publishFolders();
	void loadStartUpData();
	void publishKeyNames();
	void setStartVolume();
	void startAnalytics();

	void easeZoom(float dt);
	void pinch();
	void publishKeys();
	void volumeKeys();
	void turnOver(gr::Context* context);
	void switchResolution(gr::Context* context);
	void stepVolume(float delta);

	/** Ends the game-service record, if any. */
	void releaseGameService();
	/** Leaves nothing of this application in engine-wide state: the service record and the file bundle. */
	void releaseEngineWide();
};
