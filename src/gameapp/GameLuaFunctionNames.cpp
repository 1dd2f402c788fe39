// The names of every Lua function the game host stores in its table.
#include "gameapp/GameLuaFunctionNames.h"

const char* const GAME_LUA_FUNCTION_NAMES[GAME_LUA_FUNCTION_COUNT] = {
	// game objects and bodies
	"createBox", "createCircle", "createPolygon", "removeObject", "applyImpulse", "applyForce", "setPosition",
	"setRotation", "setVelocity", "setAngularVelocity", "setSleeping", "setMaterial", "setSprite", "setTexture",
	"setObjectParameter", "getAngle", "getWorldPoint", "getLocalPoint",
	// physics step and flags
	"setWorldGravity", "setPhysicsSimulationScale", "setPhysicsEnabled", "isPhysicsEnabled", "setMaxTranslation",
	"setEditing",
	// joints
	"createJoint", "setJointParameters", "checkJointLimits", "destroyJoint",
	// themes and layers
	"setTheme", "createThemeSprite", "removeThemeSprite", "modifyThemeSprite", "updateThemeSprite", "drawLayer",
	"drawBackgroundNative", "drawForegroundNative",
	// drawing and camera
	"drawGameNative", "setTopLeft", "setLevelLimits", "setWorldScale", "setMaxWorldScale", "setBGColor", "drawRect",
	"drawRectLines", "drawLine2D", "drawTexturedRect", "setRenderState", "clipText",
	// trajectories and the vertex list
	"clearVertices", "addVertex", "startNewTrajectory", "addToTrajectory", "addPuffToTrajectory",
	// save files, levels and data files
	"saveLuaFile", "loadLevel", "loadLevelFile", "getLoadStatus", "saveLevel", "loadLevelEditor",
	"loadLuaFileToObject", "checkForLuaFile", "createDirectory", "checkDirectory", "checkLanternAvailability",
	// particles
	"drawParticlesNative", "clearParticlesNative",
	// start-up
	"initLocales",
	// game-service bridge
	"initGameCenter", "showAchievements", "showLeaderboards", "unlockAchievement", "postHighscore",
	"getLeaderboardScoresForRange", "getLeaderboardScoresForPlayers",
	// platform services bridge
	"requestExit", "print", "printGlobals", "captureMouse", "isMouseCaptured", "setFullScreenMode", "setResolution",
	"isInFullScreenMode", "setIsMultitouchMouseWheelSimulationEnabled", "doesMouseClickSetsTouchCount",
	"enableSmoothZooming", "setGameOn", "goToTaskSwitcherLua", "getDeviceID", "getHardwareModel", "getOSVersion",
	"addNotificationAfter", "removeNotification", "removeAllNotifications", "setNotificationCallback",
	"logFlurryEvent", "logFlurryEventWithParam", "logFlurryEventWithParams", "playVideo", "showAlertBox",
	// advertisement functions, which do nothing
	"showAdvertisement", "hideAdvertisement", "showVideoAdvertisement", "requestVideoAd", "requestAndShowVideo",
	"requestAd", "isBannerAdReady", "showBannerAd", "hideBannerAd", "isInterstitialAdReady", "showInterstitialAd",
	"isExpandableAdReady", "showExpandableAd", "enableiAds", "disableiAds", "requestInterstitial", "showInterstitial",
};
