// The game host: owns the physics world and the game objects, and is the Lua table the game scripts run in.
#pragma once

#include "gameapp/LevelDownload.h"
#include "gameapp/MotionKeys.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Mutex.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaTable.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"

#include "box2d/b2_world_callbacks.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class b2Body;
class b2Joint;
class b2Shape;
class b2World;

namespace game
{
class Resources;
class Sprite;
}

namespace gr
{
class Context;
class Image;
}

namespace lua
{
class LuaState;
}

namespace pf
{
class AppSettings;
class LocalNotifications;
class VideoPlayer;
}

class GameApp;
class MaskedImage;
class Particles;
struct GameCenter;
struct GameCenterAchievement;
struct GameCenterScore;

/**
 * One host per game application. Its Lua table holds the interpreter's
 * globals under "_G", itself under "this", the host's functions and the
 * script globals; the game-logic script runs with it as its environment, so
 * the scripts' own global functions land here and the host calls them by name.
 *
 * The class is large; each concern lives in a file of its own:
 *   GameLua.cpp              construction, destruction, the script globals
 *   GameLuaObjects.cpp       game objects and bodies
 *   GameLuaPhysics.cpp       the physics step and publication to the scripts
 *   GameLuaContacts.cpp      contact filter, block damage and scoring
 *   GameLuaJoints.cpp        joints
 *   GameLuaThemes.cpp        themes and parallax layers
 *   GameLuaDrawing.cpp       scene drawing, camera, 2D primitives, script particles
 *   GameLuaTrajectories.cpp  flight trails and the vertex list
 *   GameLuaPackagedFiles.cpp encrypted, packed Lua files of the data set
 *   GameLuaSaves.cpp         the player's save files
 *   GameLuaLevels.cpp        level loading and download, the game logic
 *   GameLuaEditor.cpp        level saving and editing, packaged files into objects, the feature switch
 *   GameLuaGameCenter.cpp    the game-service bridge
 *   GameLuaPlatform.cpp      start-up helpers and the platform services bridge
 * Each file registers its own Lua functions in its registerXxxFunctions().
 */
class GameLua :
	public lua::LuaObject,
	public b2ContactListener,
	public b2ContactFilter,
	public pf::LocalNotificationsListener,
	public pf::VideoPlayerObserver
{
public:
	/** One game object: a named body, mirrored into the scripts as objects.world[name]. */
	struct RenderObjectData
	{
		/** A physics state: position and angle. */
		struct State
		{
			float x = 0.f;
			float y = 0.f;
			float angle = 0.f;
		};

		State m_state[2];
		int32_t m_material = 0;
		lua::LuaTable m_table;
		float m_pendingVelocityX = 0.f;
		float m_pendingVelocityY = 0.f;
		lang::String m_name;
		lang::String m_spriteName;
		b2Body* m_body = nullptr;
		game::Sprite* m_sprite = nullptr;
		gr::Image* m_image = nullptr;
		float m_radius = -1.f;
		float m_drawX = 0.f;
		float m_drawY = 0.f;
		bool m_scaled = false;
		float m_scaleX = 1.f;
		float m_scaleY = 1.f;
		float m_drawAngle = 0.f;
		float m_zOrder = 0.f;
		bool m_velocityPending = false;
		bool m_collides = false;
		bool m_glider = false;
		bool m_circle = false;
		bool m_drawWithGliders = false;
		bool m_front = false;
		bool m_timerRunning = false;
		float m_destroyTimer = 0.f;
		/** A newer object took the name: the record stays with its body, which still collides, but no frame follows it. */
		bool m_replaced = false;
	};

	/** One joint, or one destroy link (no Box2D joint). */
	struct JointData
	{
		lang::String m_name;
		lang::String m_end1;
		lang::String m_end2;
		b2Joint* m_joint = nullptr;
		int m_coordType = 0;
	};

	/** One decoration sprite of a theme layer. */
	struct ThemeSprite
	{
		game::Sprite* m_sprite = nullptr;
		float m_x = 0.f;
		float m_y = 0.f;
		float m_scaleX = 1.f;
		float m_scaleY = 1.f;
		float m_angle = 0.f;
		float m_speed = 0.f;
		lang::String m_name;
	};

	/** One parallax layer of the theme. */
	struct ThemeLayer
	{
		lang::String m_name;
		lang::String m_spriteName;
		float m_height = 0.f;
		float m_width = 0.f;
		float m_pivotX = 0.f;
		float m_pivotY = 0.f;
		float m_parallax = 1.f;
		float m_speed = 0.f;
		float m_scale = 1.f;
		float m_offset = 0.f;
		bool m_tiled = true;
		float m_x = 4.f;
		lang::Array<ThemeSprite> m_sprites;
	};

	/** A 2D point of the vertex list and of the trails. */
	struct Point
	{
		float x = 0.f;
		float y = 0.f;
	};

	/** The six flight trails: two groups of three slots that take turns. */
	struct Trajectories
	{
		static const int SLOTS = 6;
		lang::Array<Point> points[SLOTS];
		lang::Array<Point> puffs[SLOTS];
		int groupStart = 0;
	};

	/** Builds the host; the pointers are not owned. */
	GameLua(GameApp* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context);

	/** Calls "calculatePlaytime", saves "settings" and frees every object, the world and the services. */
	~GameLua() override;

	GameLua(const GameLua&) = delete;
	GameLua& operator=(const GameLua&) = delete;

	/** Calls the script function that "setNotificationCallback" named, if any, with the event name. */
	void notificationReceived(const lang::String& eventName) override;

	// --- game objects and bodies (GameLuaObjects.cpp) -------------------------------------------
	void createBox(const lang::String& name, const lang::String& sprite, float x, float y, float width, float height,
		float density, float friction, float restitution, bool collides, bool glider, float zOrder);
	void createPolygon(const lang::String& name, const lang::String& sprite, float x, float y, float width,
		float height, float density, float friction, float restitution, bool collides, bool glider, float zOrder);
	void createCircle(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
		float density, float friction, float restitution, bool glider, float zOrder);
	void removeObject(const lang::String& name);
	void applyImpulse(const lang::String& name, float ix, float iy, float px, float py);
	void applyForce(const lang::String& name, float fx, float fy, float px, float py);
	void setPosition(const lang::String& name, float x, float y);
	void setRotation(const lang::String& name, float angle);
	void setVelocity(const lang::String& name, float vx, float vy);
	void setAngularVelocity(const lang::String& name, float w);
	void setSleeping(const lang::String& name, bool sleeping);
	void setMaterial(const lang::String& name, const lang::String& material);
	void setSprite(const lang::String& name, const lang::String& sprite);
	void setTexture(const lang::String& name, const lang::String& sheet);
	void setObjectParameter(const lang::String& name, float id, float value);
	float getAngle(const lang::String& name);
	int getWorldPoint(lua::LuaState* lua);
	int getLocalPoint(lua::LuaState* lua);

	/** The object's body, or null when no object has that name. */
	b2Body* getBody(const lang::String& name);

	/** Destroys every body and joint and frees every object and joint record, for a new level. */
	void destroyLevelObjects();

	// --- physics step and flags (GameLuaPhysics.cpp) ---------------------------------------------
	/** The frame's host work: input globals, fixed physics steps, publication, rolling sounds, "update". */
	void update(float dt);
	void setWorldGravity(float x, float y);
	void setPhysicsSimulationScale(float scale);
	void setPhysicsEnabled(bool enabled);
	bool isPhysicsEnabled();
	void setMaxTranslation(float d);
	void setEditing(bool editing);

	// --- contact filter, block damage and scoring (GameLuaContacts.cpp) --------------------------
	void BeginContact(b2Contact* contact) override;
	bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

	// --- joints (GameLuaJoints.cpp) ---------------------------------------------------------------
	int createJoint(lua::LuaState* lua);
	int setJointParameters(lua::LuaState* lua);
	void checkJointLimits(const lang::String& name);
	void destroyJoint(const lang::String& name);

	// --- themes and parallax layers (GameLuaThemes.cpp) ----------------------------------------
	void setTheme(const lang::String& name);
	void createThemeSprite(const lang::String& name, const lang::String& sprite, float x, float y, float scaleX,
		float scaleY, float angle, float speed, float layer);
	void removeThemeSprite(const lang::String& name, float layer);
	void modifyThemeSprite(const lang::String& name, float x, float y, float scaleX, float scaleY, float angle,
		float layer);
	void updateThemeSprite(float dt);
	void drawLayer(float layer);
	void drawBackgroundNative();
	void drawForegroundNative();

	// --- scene drawing, camera and 2D primitives (GameLuaDrawing.cpp) ---------------------------
	void drawGameNative();
	void setTopLeft(float x, float y);
	void setLevelLimits(float x1, float y1, float x2, float y2);
	void setWorldScale(float scale);
	void setMaxWorldScale(float scale);
	void setBGColor(float r, float g, float b);
	void drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepState);
	void drawRectLines(float x1, float y1, float x2, float y2, float ignored, float r, float g, float b, float a);
	void drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a);
	void drawTexturedRect(const lang::String& sprite, float x1, float y1, float x2, float y2, bool ignored);
	int setRenderState(lua::LuaState* lua);
	void clipText(const lang::String& set, const lang::String& id, float width);

	/** The packed background colour for the screen clear. */
	uint32_t getBGColor() const { return m_bgColor; }
	float getCameraX() const { return m_cameraX; }
	float getCameraY() const { return m_cameraY; }
	float getWorldScale() const { return m_worldScale; }
	MaskedImage* getMaskedImage() const { return m_maskedImage.ptr(); }
	Particles* getParticles() const { return m_particles; }
	const lang::Array<ThemeLayer>& getBackgroundLayers() const { return m_bgLayers; }
	const lang::Array<ThemeLayer>& getForegroundLayers() const { return m_fgLayers; }
	const int* getLevelLimits() const { return m_levelLimits; }
	float getMinWorldScale() const { return m_minWorldScale; }

	// --- script particles (GameLuaDrawing.cpp) --------------------------------------------------
	void drawParticlesNative();
	void clearParticlesNative();

	// --- trajectories and the vertex list (GameLuaTrajectories.cpp) -----------------------------
	void clearVertices();
	void addVertex(float x, float y);
	void startNewTrajectory();
	void addToTrajectory(float member, float x, float y);
	void addPuffToTrajectory(float member, float x, float y);

	// --- packaged Lua files of the data set (GameLuaPackagedFiles.cpp) --------------------------
	/**
	 * Runs the packaged file at path (below the data folder) into a new table
	 * stored as the script global tableName, or into the host's table when
	 * tableName is empty. Failures are reported and swallowed.
	 */
	void loadPackagedLuaFile(const lang::String& path, const lang::String& tableName);

	/** The full path of a file below the data folder. */
	lang::String resourcePath(const lang::String& name) const;

	// --- player save files (GameLuaSaves.cpp) ---------------------------------------------------
	/**
	 * The highest number of a kept copy of a save that did not load: the
	 * first is NAME.corrupted, those after it NAME.corrupted.1 and so on.
	 */
	static const int MAX_KEPT_COPY_NUMBER = 99;
	void saveLuaFile(const lang::String& fileName, const lang::String& tableName, bool encrypted);
	/**
	 * A new table filled from the save file, or an empty one when there is
	 * no such file. A save that cannot be decrypted, is too large or whose
	 * text fails is reported as "Load failed", told on stderr and renamed to
	 * the first free name of its name + ".corrupted", ".corrupted.1" and so
	 * on (no byte copied, no kept copy replaced); when that rename fails,
	 * the file is not replaced by a save until it is renamed. A save that
	 * cannot be opened or read for any reason but its absence, or whose run
	 * passes the deadline, is reported the same way, stays where it is and
	 * is not replaced by a save in this run.
	 */
	lua::LuaTable loadSavedLuaFile(const lang::String& fileName);

	// --- levels: loading, download (GameLuaLevels.cpp), saving and editing (GameLuaEditor.cpp) ---
	void loadLevel();
	void loadLevelFile(const lang::String& name, const lang::String& key);
	int getLoadStatus(lua::LuaState* lua);
	void saveLevel(const lang::String& name);
	void loadLevelEditor(const lang::String& name);
	int loadLuaFileToObject(lua::LuaState* lua);
	bool checkForLuaFile(const lang::String& name);
	void createDirectory(const lang::String& name);
	bool checkDirectory(const lang::String& name);
	bool checkLanternAvailability();
	/** Runs the packaged game logic at path (a full path) in the host's table and calls its "updateValues". */
	void loadGameLogic(const lang::String& path);
	/** Tells the scripts "gameResumed" or "gamePaused", once the game logic has loaded. */
	void notifyActivation(bool active);
	/** The load state, for the tests. */
	LevelLoadState* getLoadState() const { return m_load.ptr(); }

	// --- game-service bridge (GameLuaGameCenter.cpp) -------------------------------------------
	void initGameCenter();
	void showAchievements();
	void showLeaderboards();
	void unlockAchievement(const lang::String& identifier, const lang::String& ignored);
	void postHighscore(const lang::String& category, float score, bool skip);
	void getLeaderboardScoresForRange(const lang::String& category, float first, float count);
	void getLeaderboardScoresForPlayers();

	// --- game-service results, called by the glue on the main thread (GameLuaGameCenter.cpp) ----
	/** The player signed in: a fresh "gameCenter" table, then the categories and descriptions are asked for. */
	void enableGameCenter(GameCenter* gc, const lang::String& playerID, const lang::String& alias);
	void disableGameCenter();
	void gameCenterNotSupported();
	void hideLoadingInitGameCenter();
	/** "leaderboard" or "achievement". */
	void hideLoading(const lang::String& kind);
	void showAchievementPopUp(const lang::String& identifier);
	void achievementDescriptionsLoaded(const lang::Array<GameCenterAchievement>& descriptions);
	void achievementsLoaded(const lang::Array<GameCenterAchievement>& progress);
	void achievementsLoadFailed();
	void leaderboardCategoriesLoaded(const lang::Hashtable<lang::String, lang::String>& categories);
	void highscorePosted(const lang::String& category);
	void leaderboardScoresLoaded(const lang::Array<GameCenterScore>& scores, const lang::String& category, int range,
		int localRank, int localScore);
	void loadLeaderboardCategories();
	void loadAchievementDescriptions();

	// --- start-up helpers and the platform services bridge (GameLuaPlatform.cpp) ----------------
	/** Runs the scripts' "createStartUpAssets", then limits the channels of the first five audio tracks. */
	void createStartUpAssets();
	/** A movie ended: frames and audio resume. */
	void playEnded() override;
	void initLocales();
	void requestExit();
	void print(const lang::String& text);
	void printGlobals();
	void captureMouse(bool capture);
	bool isMouseCaptured();
	void setFullScreenMode(bool fullScreen);
	void setResolution(float width, float height);
	bool isInFullScreenMode();
	void setIsMultitouchMouseWheelSimulationEnabled(bool enabled);
	bool doesMouseClickSetsTouchCount();
	void enableSmoothZooming(bool enabled);
	void setGameOn(bool on);
	void goToTaskSwitcherLua();
	lang::String getDeviceID();
	lang::String getHardwareModel();
	lang::String getOSVersion();
	bool addNotificationAfter(const lang::String& eventName, float seconds, const lang::String& text);
	bool removeNotification(const lang::String& eventName);
	void removeAllNotifications();
	void setNotificationCallback(const lang::String& functionName);
	void logFlurryEvent(const lang::String& eventName);
	void logFlurryEventWithParam(const lang::String& eventName, const lang::String& name, const lang::String& value);
	void logFlurryEventWithParams(const lang::String& eventName, const lang::String& tableName);
	void playVideo(const lang::String& path);
	void showAlertBox(const lang::String& title, const lang::String& text);
	void showAdvertisement();
	void hideAdvertisement();
	void showVideoAdvertisement();
	void requestVideoAd(const lang::String& ignored);
	void requestAndShowVideo(const lang::String& ignored);
	void requestAd(const lang::String& ignored);
	bool isBannerAdReady();
	void showBannerAd();
	void hideBannerAd();
	bool isInterstitialAdReady();
	void showInterstitialAd();
	bool isExpandableAdReady();
	void showExpandableAd();
	void enableiAds();
	void disableiAds();
	void requestInterstitial();
	void showInterstitial();

	/** Slots of the rolling loops' channels: rock, wood, light and snowball objects. */
	enum RollingSlot { ROLLING_ROCK, ROLLING_WOOD, ROLLING_LIGHT, ROLLING_SNOWBALL, ROLLING_SLOTS };

	// --- read access for the application and the tests -----------------------------------------
	b2World* getWorld() const { return m_world; }
	const lang::Array<Point>& getVertices() const { return m_vertices; }
	const Trajectories& getTrajectories() const { return m_trajectories; }
	/** The input tables the application fills every frame, held here so no frame looks them up by name. */
	lua::LuaTable& getKeyPressedTable() { return m_keyPressed; }
	lua::LuaTable& getKeyReleasedTable() { return m_keyReleased; }
	lua::LuaTable& getKeyHoldTable() { return m_keyHold; }
	lua::LuaTable& getCursorTable() { return m_cursor; }
	/** The data set's analytics key, read with the other keys. */
	const lang::Array<char>& getAnalyticsKey() const { return m_analyticsKey; }

private:
	gr::Context* m_context;
	GameApp* m_app;
	game::Resources* m_resources;
	b2World* m_world = nullptr;
	lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String>> m_objects;
	lang::Array<JointData> m_joints;
	lang::Array<JointData> m_timedJoints;
	lua::LuaTable m_objectsTable;
	int m_stateIndex = 0;
	float m_stepAccumulator = 0.f;
	bool m_physicsEnabled = false;
	bool m_ignoreContacts = false;
	bool m_editing = false;
	float m_simulationScale = 1.f;
	/** Channels of the rolling loops of rock, wood, light and snowball objects; -1 while none plays. */
	int m_rollingChannels[ROLLING_SLOTS] = {-1, -1, -1, -1};
	lua::LuaTable m_keyPressed;
	lua::LuaTable m_keyReleased;
	lua::LuaTable m_keyHold;
	lua::LuaTable m_cursor;
	lua::LuaTable m_multitouchSweep;
	lua::LuaTable m_multitouchZoom;
	lua::LuaTable m_clippedText;
	uint32_t m_bgColor = 0xFFFFFFFFu;
	float m_cameraX = 0.f;
	float m_cameraY = 0.f;
	float m_worldScale = 1.f;
	float m_minWorldScale = 0.f;
	int m_levelLimits[2] = {0, 0};
	/** Created on m_context. */
	lang::Ptr<MaskedImage> m_maskedImage;
	float m_themeColor[3] = {0.f, 0.f, 0.f};
	float m_groundColor[3] = {0.f, 0.f, 0.f};
	lang::Array<ThemeLayer> m_bgLayers;
	lang::Array<ThemeLayer> m_fgLayers;
	lang::Array<Point> m_vertices;
	Trajectories m_trajectories;
	/** The load status and kept level text, shared with any running download worker. */
	lang::Ptr<LevelLoadState> m_load{new LevelLoadState()};
	lang::Array<char> m_contentKey;
	lang::Array<char> m_saveKey;
	lang::Array<char> m_analyticsKey;
	bool m_gameLogicLoaded = false;
	/** A damaged save file that could not be kept aside yet: the only copy of what it holds. */
	struct UnkeptSave
	{
		lang::String fileName;
		/** Its full path, as it was read. */
		lang::String path;
	};
	std::vector<UnkeptSave> m_unkeptDamagedSaves;
	/**
	 * A save that could not be read for a reason that passes (a failed open
	 * or read, a run cut off by its deadline): the file may hold all of the
	 * player's progress, so no save replaces it while the game runs.
	 */
	struct UnreadSave
	{
		lang::String fileName;
		lang::String reason;
	};
	std::vector<UnreadSave> m_unreadSaves;
	/** Owned. */
	Particles* m_particles = nullptr;
	/** Publishes "WebView" and the scripts' web view class. */
	lua::WebViewLuaInterface m_webView;
	/** Holds one reference. */
	lang::Ptr<pf::VideoPlayer> m_videoPlayer;
	lang::Ptr<pf::LocalNotifications> m_notifications;
	lang::String m_notificationCallback;
	lang::Ptr<pf::AppSettings> m_appSettings;
	/** Not owned; set when the player signs in to the game service. */
	GameCenter* m_gameCenter = nullptr;

	// --- objects, physics step, contacts and joints: private parts --------------------------------
	struct NewObject;
	/** Records of objects whose name a newer object took; their bodies stay in the world until the level goes. */
	std::vector<std::unique_ptr<RenderObjectData>> m_orphanObjects;
	/** The first error of a contact callback during a step; raised when the step is over. */
	std::exception_ptr m_contactError;
	/** A contact of the current step left a pending velocity on some object. */
	bool m_anyVelocityPending = false;
	/** The objects awake at the last publication, so that one falling asleep is published once more. */
	std::vector<RenderObjectData*> m_awakeObjects;
	/** The next publication's m_awakeObjects, kept to reuse its storage. */
	std::vector<RenderObjectData*> m_nextAwakeObjects;
	/** The objects whose destroy timer runs, in the order the timers started. */
	std::vector<RenderObjectData*> m_timedObjects;
	/** The keys of the published motion, made once. */
	gameapp::MotionKeys m_motionKeys;

	RenderObjectData* findObject(const lang::String& name) const;
	/** Takes a record that leaves the object table out of the frame's lists. */
	void forgetObject(RenderObjectData* object);
	void addObject(const NewObject& wanted, const b2Shape& shape);
	/** Throws when the world steps: Box2D can create and destroy nothing then. */
	void requireUnlockedWorld(const char* function) const;
	/**
	 * Steps 1/30 s at a time, calling "removeBlocks" and applying pending velocities. True when the last
	 * step's state is still to be recorded, which the pass over the awake objects does.
	 */
	bool stepWorld(float dt);
	void applyPendingVelocities();
	/** Records the awake objects' states in the other slot of m_state. */
	void recordStates();
	void runDestroyTimers(float dt);
	/**
	 * The one pass over the awake objects after the steps: records the owed state, interpolates the drawn
	 * pose and, given rollingVolumes, publishes motion, the flags and the joints and fills the volumes.
	 */
	void moveAwakeObjects(bool stateOwed, float rollingVolumes[4]);
	/** Writes the ends of the joints into objects.joints. */
	void publishJoints(gameapp::MotionKeys::Writer& writer);
	void playRollingSounds(const float rollingVolumes[4]);
	void handleContact(b2Contact* contact, RenderObjectData* a, RenderObjectData* b);
	/** Rethrows and forgets the kept contact error, if any. */
	void raiseContactError();

	// One registration per concern file, called by the constructor.
	void registerObjectFunctions();
	void registerPhysicsFunctions();
	void registerJointFunctions();
	void registerThemeFunctions();
	void registerDrawingFunctions();
	void registerParticleFunctions();
	void registerTrajectoryFunctions();
	void registerSaveFunctions();
	void registerLevelFunctions();
	void registerGameCenterFunctions();
	void registerPlatformFunctions();

	/** Sets the script globals of construction: device id, screen size, input tables, "objects". */
	void publishGlobals();
	/** Loads the three player files into "highscores", "settings" and "levelStarTable". */
	void loadPlayerFiles();

	// Save files (GameLuaSaves.cpp).
	/**
	 * Reports the save at path as "Load failed" with reason and renames it
	 * aside; remembers it when the rename fails.
	 */
	void keepDamagedSave(const lang::String& fileName, const lang::String& path, const lang::String& reason);
	/** Reports a save that could not be read, leaves it in place and remembers it, so that no save replaces it. */
	void keepUnreadSave(const lang::String& fileName, const lang::String& reason);
	/**
	 * Before a save replaces fileName: refuses one that was not read at
	 * start, and renames aside a damaged one that could not be kept at load.
	 * Throws io::IOException when the save must not go ahead.
	 */
	void prepareToReplaceSave(const lang::String& fileName);

	// Levels (GameLuaLevels.cpp).
	/**
	 * Keeps a level for "loadLevel" and, when it ran, sets the load status. Data-set text is kept
	 * and test-run into a dropped table; outside text runs once, sandboxed (its messages naming
	 * fileName), and that run is kept, or the level kept as refused when the run fails.
	 */
	void keepLevelText(const lang::Array<char>& text, const lang::String& fileName, bool fromOutside, int status);

	// Theme layers (GameLuaThemes.cpp).
	ThemeLayer readThemeLayer(const lua::LuaTable& entry, bool foreground);
	/** Index into the background layers, then the foreground layers; -1 when out of range. */
	int themeLayerIndex(float index) const;
	ThemeLayer* themeLayerAt(float index);
	/** Draws the layer's sprite repeated across the screen, shifted by shift and the camera times parallax. */
	void tileLayer(const ThemeLayer& layer, float shift, float parallax, bool fractionalShift);
	float layerShift(const ThemeLayer& layer);
	void drawThemeSprites(const ThemeLayer& layer, float parallax);
	void drawGround();

	// Scene drawing (GameLuaDrawing.cpp).
	/** Turns the draw state by angle about the sprite's pivot. */
	void rotateAboutPivot(const game::Sprite* sprite, float angle);
	void drawObject(const RenderObjectData& object);
	void drawTrails();
};
