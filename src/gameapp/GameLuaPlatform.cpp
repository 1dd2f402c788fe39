// The host's bridge to the platform services: notifications, movies, alert boxes, analytics, device, platform object.
#include "gameapp/GameLua.h"

#include "framework/OSInterface.h"
#include "gameapp/GameApp.h"
#include "game/ScriptNumber.h"
#include "gameapp/ScriptFunctionNames.h"
#include "lang/Debug.h"
#include "lang/Hashtable.h"
#include "lua/LuaTableVisitor.h"
#include "pf/AlertBox.h"
#include "pf/Analytics.h"
#include "pf/DeviceID.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"

// Binds each script-visible name to the GameLua method of the same name. The advertisement names
// are bound to empty stubs, so scripts that call them still find a function and get no effect, or
// false from the readiness checks.
void GameLua::registerPlatformFunctions()
{
	registerMethod("initLocales", this, &GameLua::initLocales);
	registerMethod("requestExit", this, &GameLua::requestExit);
	registerMethod("print", this, &GameLua::print);
	registerMethod("printGlobals", this, &GameLua::printGlobals);
	registerMethod("captureMouse", this, &GameLua::captureMouse);
	registerMethod("isMouseCaptured", this, &GameLua::isMouseCaptured);
	registerMethod("setFullScreenMode", this, &GameLua::setFullScreenMode);
	registerMethod("setResolution", this, &GameLua::setResolution);
	registerMethod("isInFullScreenMode", this, &GameLua::isInFullScreenMode);
	// The one registration split over two lines; its script name matches the method name like the
	// rest.
	registerMethod("setIsMultitouchMouseWheelSimulationEnabled", this,
		&GameLua::setIsMultitouchMouseWheelSimulationEnabled);
	registerMethod("doesMouseClickSetsTouchCount", this, &GameLua::doesMouseClickSetsTouchCount);
	registerMethod("enableSmoothZooming", this, &GameLua::enableSmoothZooming);
	registerMethod("setGameOn", this, &GameLua::setGameOn);
	registerMethod("goToTaskSwitcherLua", this, &GameLua::goToTaskSwitcherLua);
	registerMethod("getDeviceID", this, &GameLua::getDeviceID);
	registerMethod("getHardwareModel", this, &GameLua::getHardwareModel);
	registerMethod("getOSVersion", this, &GameLua::getOSVersion);
	registerMethod("addNotificationAfter", this, &GameLua::addNotificationAfter);
	registerMethod("removeNotification", this, &GameLua::removeNotification);
	registerMethod("removeAllNotifications", this, &GameLua::removeAllNotifications);
	registerMethod("setNotificationCallback", this, &GameLua::setNotificationCallback);
	registerMethod("logFlurryEvent", this, &GameLua::logFlurryEvent);
	registerMethod("logFlurryEventWithParam", this, &GameLua::logFlurryEventWithParam);
	registerMethod("logFlurryEventWithParams", this, &GameLua::logFlurryEventWithParams);
	registerMethod("playVideo", this, &GameLua::playVideo);
	registerMethod("showAlertBox", this, &GameLua::showAlertBox);
	registerMethod("showAdvertisement", this, &GameLua::showAdvertisement);
	registerMethod("hideAdvertisement", this, &GameLua::hideAdvertisement);
	registerMethod("showVideoAdvertisement", this, &GameLua::showVideoAdvertisement);
	registerMethod("requestVideoAd", this, &GameLua::requestVideoAd);
	registerMethod("requestAndShowVideo", this, &GameLua::requestAndShowVideo);
	registerMethod("requestAd", this, &GameLua::requestAd);
	registerMethod("isBannerAdReady", this, &GameLua::isBannerAdReady);
	registerMethod("showBannerAd", this, &GameLua::showBannerAd);
	registerMethod("hideBannerAd", this, &GameLua::hideBannerAd);
	registerMethod("isInterstitialAdReady", this, &GameLua::isInterstitialAdReady);
	registerMethod("showInterstitialAd", this, &GameLua::showInterstitialAd);
	registerMethod("isExpandableAdReady", this, &GameLua::isExpandableAdReady);
	registerMethod("showExpandableAd", this, &GameLua::showExpandableAd);
	registerMethod("enableiAds", this, &GameLua::enableiAds);
	registerMethod("disableiAds", this, &GameLua::disableiAds);
	registerMethod("requestInterstitial", this, &GameLua::requestInterstitial);
	registerMethod("showInterstitial", this, &GameLua::showInterstitial);
}

namespace
{
/**
 * Reports the entries of the walked table itself: a nested table counts as one entry, and its own
 * entries are passed over.
 */
class TopLevelVisitor : public lua::LuaTableVisitor
{
public:
	/** One entry of the table itself: name for a string key, else index; stringValue when the value is a string. */
	virtual void entry(const char* name, int index, const char* stringValue) = 0;

	// Keyed entries report index 0. Only string values pass their text on; numbers and booleans
	// both report a null stringValue, so an entry callback cannot tell those two apart.
	void visitString(const char* key, const char* value) override { report(key, 0, value); }
	void visitNumber(const char* key, double) override { report(key, 0, nullptr); }
	void visitBoolean(const char* key, bool) override { report(key, 0, nullptr); }
	// Nil values are never reported, under a string key or an index.
	void visitNil(const char*) override {}
	void visitString(int index, const char* value) override { report(nullptr, index, value); }
	void visitNumber(int index, double) override { report(nullptr, index, nullptr); }
	void visitBoolean(int index, bool) override { report(nullptr, index, nullptr); }
	void visitNil(int) override {}
	// A nested table is reported once, as a name with no value, and only while the walk stands in
	// the top table. Raising the depth then makes report skip everything inside it until the
	// matching endTable.
	void beginTable(const char* key) override
	{
		if (m_depth == 0)
			entry(key, 0, nullptr);
		++m_depth;
	}
	// Must pair with beginTable. Otherwise the depth stays above zero and every later top-level
	// entry is silently dropped.
	void endTable() override { --m_depth; }
	// The start and end of the walk need no work; the depth already starts at zero.
	void begin() override {}
	void end() override {}

private:
	// How many nested tables the walk is inside; 0 means the entries belong to the walked table
	// itself.
	int m_depth = 0;

	// The one filter for all scalar visits. Entries reach the subclass's entry only at depth zero.
	void report(const char* name, int index, const char* value)
	{
		if (m_depth == 0)
			entry(name, index, value);
	}
};
} // namespace

// Start-up ----------------------------------------------------------------------------------------

void GameLua::initLocales()
{
	// Like most methods below, this uses m_app without a null check, so it needs a host running
	// inside an application.
	m_app->initLocales();
}

// The application and its platform object ----------------------------------------------------------

void GameLua::requestExit()
{
	// Exit code 0 is always requested, whatever the script wanted.
	m_app->requestExit(0);
}

void GameLua::print(const lang::String& text)
{
	// The text goes in as an argument to "%s", so percent signs in script output print as they are
	// and are not read as format codes.
	lang::printDebug("%s", text.c_str());
}

void GameLua::printGlobals()
{
	// Only the debug print sees the walk; it names every global that is not a function.
	struct Printer : TopLevelVisitor
	{
		void entry(const char* name, int index, const char*) override
		{
			// String keys print as names. Index keys print through %f, so index 3 shows as
			// "Number: 3.000000".
			if (name)
				lang::printDebug("Name: %s\n", name);
			else
				lang::printDebug("Number: %f\n", static_cast<double>(index));
		}
	} printer;
	// Walks the host's own table, the script globals, top level only.
	visit(&printer);
}

void GameLua::captureMouse(bool capture)
{
	m_app->getOSInterface()->captureMouse(capture);
}

bool GameLua::isMouseCaptured()
{
	return m_app->getOSInterface()->isMouseCaptured();
}

void GameLua::setFullScreenMode(bool fullScreen)
{
	m_app->getOSInterface()->setFullScreenMode(fullScreen);
}

void GameLua::setResolution(float width, float height)
{
	// The script passes numbers; game::scriptInt turns each into the integer the OS interface
	// takes.
	m_app->getOSInterface()->setResolution(game::scriptInt(width), game::scriptInt(height));
}

bool GameLua::isInFullScreenMode()
{
	return m_app->getOSInterface()->isInFullScreenMode();
}

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool enabled)
{
	m_app->setWheelSimulation(enabled);
}

bool GameLua::doesMouseClickSetsTouchCount()
{
	// Always false: a mouse click never sets the touch count, whatever the platform.
	return false;
}

void GameLua::enableSmoothZooming(bool enabled)
{
	m_app->setSmoothZooming(enabled);
}

void GameLua::setGameOn(bool on)
{
	// While the game is on the machine neither dims nor sleeps.
	m_app->getOSInterface()->enableIdleTimer(!on);
}

// Does nothing; registered only so scripts that call it find a function.
void GameLua::goToTaskSwitcherLua() {}

// Device -------------------------------------------------------------------------------------------

lang::String GameLua::getDeviceID()
{
	// A new DeviceID object is made for each call, held by lang::Ptr, and asked for the unique ID
	// string.
	lang::Ptr<pf::DeviceID> id = new pf::DeviceID();
	return id->getUniqueID();
}

lang::String GameLua::getHardwareModel()
{
	return pf::getHardwareModel();
}

lang::String GameLua::getOSVersion()
{
	return pf::getOSVersion();
}

// Notifications ------------------------------------------------------------------------------------

bool GameLua::addNotificationAfter(const lang::String& eventName, float seconds, const lang::String& text)
{
	// Returns the notification service's own answer unchanged; eventName is the key later used to
	// remove the notification.
	return m_notifications->addNotificationAfter(eventName, seconds, text);
}

bool GameLua::removeNotification(const lang::String& eventName)
{
	return m_notifications->removeNotification(eventName);
}

void GameLua::removeAllNotifications()
{
	m_notifications->removeAllNotifications();
}

void GameLua::setNotificationCallback(const lang::String& functionName)
{
	// Only the function's name is stored, replacing any earlier one; nothing is called or checked
	// here.
	m_notificationCallback = functionName;
}

// Analytics ----------------------------------------------------------------------------------------

void GameLua::logFlurryEvent(const lang::String& eventName)
{
	// Each analytics call also echoes the event to the debug print before passing it on.
	lang::printDebug("%s\n", eventName.c_str());
	logAnalyticsEvent(eventName);
}

void GameLua::logFlurryEventWithParam(const lang::String& eventName, const lang::String& name,
	const lang::String& value)
{
	lang::printDebug("%s %s %s\n", eventName.c_str(), name.c_str(), value.c_str());
	logAnalyticsEvent(eventName, name, value);
}

void GameLua::logFlurryEventWithParams(const lang::String& eventName, const lang::String& tableName)
{
	// tableName names a table in the host's own table, not a path.
	const lua::LuaTable table = getTable(tableName);
	// Only entries whose key and value are both strings become parameters.
	struct Collector : TopLevelVisitor
	{
		lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String>> parameters;
		void entry(const char* name, int, const char* value) override
		{
			// Example: {level = "3", score = 5, [1] = "x", sub = {}} yields only level = "3".
			// Numbers, index-keyed entries and nested tables (name without value) are all dropped.
			if (name && value)
				parameters.put(name, value);
		}
	} collector;
	table.visit(&collector);
	const auto& parameters = collector.parameters;
	lang::printDebug("%s\n", eventName.c_str());
	logAnalyticsEvent(eventName, parameters);
}

// Movies and alert boxes ---------------------------------------------------------------------------

void GameLua::playVideo(const lang::String& path)
{
	// The resource path comes from the application, and this host is the listener whose playEnded
	// closes the movie. Updates and audio stop only when play reports the movie started, so a
	// failed start leaves the game running.
	if (m_videoPlayer->play(m_app->getResourcePath(path), this))
	{
		// No frame runs while the movie covers the game; the end of the movie resumes them.
		m_app->getOSInterface()->pauseUpdates();
		m_app->activateAudio(false);
	}
}

void GameLua::playEnded()
{
	// Undoes both steps of playVideo: frames run again and audio is switched back on.
	m_app->getOSInterface()->resumeUpdates();
	m_app->activateAudio(true);
}

void GameLua::showAlertBox(const lang::String& title, const lang::String& text)
{
	// Answer -1 from show is taken as no platform alert box; any other answer means the box was
	// shown and the scripts are not called.
	lang::Ptr<pf::AlertBox> box = new pf::AlertBox();
	// Where the platform has no alert box the scripts show their own popup.
	if (box->show(title, text, 0, nullptr) == -1)
		callMethod(scriptfunction::SHOW_SYSTEM_POPUP, title, text);
}

// Advertisement functions: there is no advertising service; each does nothing or answers false ------

void GameLua::showAdvertisement() {}
// Like showAdvertisement, every advertisement entry point below is an empty body or a constant
// false.
void GameLua::hideAdvertisement() {}
void GameLua::showVideoAdvertisement() {}
void GameLua::requestVideoAd(const lang::String&) {}
void GameLua::requestAndShowVideo(const lang::String&) {}
void GameLua::requestAd(const lang::String&) {}
// Never ready: scripts that check readiness first never try to show a banner.
bool GameLua::isBannerAdReady() { return false; }
void GameLua::showBannerAd() {}
void GameLua::hideBannerAd() {}
// Always false, so interstitial ads are never reported ready.
bool GameLua::isInterstitialAdReady() { return false; }
void GameLua::showInterstitialAd() {}
// Always false, so expandable ads are never reported ready.
bool GameLua::isExpandableAdReady() { return false; }
void GameLua::showExpandableAd() {}
void GameLua::enableiAds() {}
void GameLua::disableiAds() {}
void GameLua::requestInterstitial() {}
void GameLua::showInterstitial() {}
