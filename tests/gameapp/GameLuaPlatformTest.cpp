// The scripts' platform functions: each called from Lua, reaching the platform object and the services.
#include "GameAppTestSupport.h"

#include "pf/AlertBoxImpl.h"
#include "pf/DeviceID.h"
#include "pf/LocalNotifications.h"
#include "pf/MainThreadQueue.h"

namespace
{

using GameLuaPlatformTest = apptest::GameAppFixture;

/** The message box the alert box shows through: answers with a fixed button or "no box". */
int g_boxAnswer = 0;
// Each recordingBox call appends "title|message" here, so a test can count how many boxes were
// shown and what they said.
std::vector<std::string> g_boxes;
// The button labels and their count are ignored; the answer is whatever g_boxAnswer holds, 0 for a
// pressed button or NO_BOX to make the alert fall back to the scripts.
int recordingBox(const char* title, const char* message, const char* const*, int)
{
	g_boxes.push_back(std::string(title) + "|" + message);
	return g_boxAnswer;
}

// Each script call leaves exactly one record on the platform object. The expected records show how
// numbers convert: 1023.9 gives 1023 and 767.5 gives 767, NaN gives 0 and 1e30 is clamped to
// 2147483647, and setGameOn(true) records idle 0.
TEST_F(GameLuaPlatformTest, PlatformObjectCallsCarryTheirArguments)
{
	start();
	struct Case
	{
		const char* script;
		const char* expected; // the platform object's record of the call
	};
	const Case cases[] = {
		{"setResolution(1023.9, 767.5)", "resolution 1023 767"},
		{"setResolution(0/0, 1e30)", "resolution 0 2147483647"},
		{"setGameOn(true)", "idle 0"},
		{"setGameOn(false)", "idle 1"},
		{"captureMouse(true)", "capture 1"},
		{"setFullScreenMode(false)", "fullscreen 0"},
	};
	for (const Case& c : cases)
	{
		// Clearing first makes calls[0] this script's record; the size check fails the case if a
		// call records nothing or more than one thing.
		os.calls.clear();
		runScript(c.script);
		ASSERT_EQ(1u, os.calls.size()) << c.script;
		EXPECT_EQ(c.expected, os.calls[0]) << c.script;
	}
	// The queries do not echo the calls just made: full screen still reads true after
	// setFullScreenMode(false), and capture reads false after captureMouse(true).
	EXPECT_EQ("true false false", global("tostring(isInFullScreenMode())..' '..tostring(isMouseCaptured())..' '.."
	                                     "tostring(doesMouseClickSetsTouchCount())"));
	runScript("requestExit()");
	EXPECT_TRUE(app->isExitRequested());
	EXPECT_EQ(0, app->getExitCode());
}

TEST_F(GameLuaPlatformTest, AdvertisementAndTaskSwitcherFunctionsDoNothingAndAnswerFalse)
{
	start();
	// None of these calls may reach the platform object or raise an error; the readiness queries
	// all answer false.
	runScript("goToTaskSwitcherLua() showAdvertisement() hideAdvertisement() showVideoAdvertisement() "
	          "showBannerAd() hideBannerAd() showInterstitialAd() showExpandableAd() enableiAds() disableiAds() "
	          "requestInterstitial() showInterstitial() requestAd('x') requestVideoAd('x') requestAndShowVideo('x')");
	EXPECT_EQ("false false false", global("tostring(isBannerAdReady())..' '..tostring(isInterstitialAdReady())"
	                                      "..' '..tostring(isExpandableAdReady())"));
	EXPECT_TRUE(os.calls.empty());
	// The ignored argument is still required, and "print" takes a string only.
	EXPECT_THROW(runScript("requestAd()"), lang::Exception);
	EXPECT_THROW(runScript("print(5)"), lang::Exception);
	// Extra arguments after print's string are accepted, and printGlobals runs without error.
	runScript("print('shown nowhere', 'ignored') printGlobals()");
}

TEST_F(GameLuaPlatformTest, DeviceQueriesAnswerFromThePlatform)
{
	start();
	EXPECT_EQ(pf::PlatformInfo::get().hardwareModel.c_str(), global("getHardwareModel()"));
	EXPECT_EQ(pf::PlatformInfo::get().osVersion.c_str(), global("getOSVersion()"));
	// The device ID is non-empty, is the same on a second call, and matches the uniqueDeviceId
	// global published at start.
	const std::string id = global("getDeviceID()");
	EXPECT_FALSE(id.empty());
	EXPECT_EQ(id, global("getDeviceID()"));
	EXPECT_EQ(id, global("uniqueDeviceId"));
}

TEST_F(GameLuaPlatformTest, NotificationsReachTheNamedScriptFunctionOnly)
{
	start();
	runScript("received = {} function onNote(name) received[#received + 1] = name end "
	          "setNotificationCallback('onNote')");
	// The named function receives the notification; once the name is set to '', a notification is
	// dropped rather than delivered.
	app->getHost()->notificationReceived("first");
	runScript("setNotificationCallback('')");
	app->getHost()->notificationReceived("dropped");
	EXPECT_EQ("first", global("table.concat(received, ' ')"));

	// A callback that fails is reported and the next notification still arrives.
	runScript("function failing(name) received[#received + 1] = name error('callback failed') end "
	          "setNotificationCallback('failing')");
	// The failing callback appends its name before raising, so both names are recorded, and its
	// error never escapes dispatchNotification.
	EXPECT_NO_THROW(pf::LocalNotifications::dispatchNotification("second"));
	EXPECT_NO_THROW(pf::LocalNotifications::dispatchNotification("third"));
	EXPECT_EQ("first second third", global("table.concat(received, ' ')"));

	// Scheduling answers true only where local notifications are supported. A scheduled reminder
	// can be removed once, and the second removal answers false; where scheduling failed, both
	// removals answer false.
	const bool scheduled = global("addNotificationAfter('reminder', 60, 'Come back')") == "true";
	EXPECT_EQ(scheduled, pf::LocalNotifications::isSupported());
	EXPECT_EQ(scheduled ? "true" : "false", global("removeNotification('reminder')"));
	EXPECT_EQ("false", global("removeNotification('reminder')"));
	runScript("removeAllNotifications()");
}

TEST_F(GameLuaPlatformTest, AnalyticsParametersAreTheTablesTextEntries)
{
	// The analytics setting is switched on before start().
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("analytics.enabled", "1");
	pf::PlatformInfo::set(info);
	start();
	runScript("params = { level = '3', stars = 2, nested = { a = 'b' } } "
	          "logFlurryEventWithParams('Level done', 'params') logFlurryEvent('Plain') "
	          "logFlurryEventWithParam('One', 'name', 'value')");
	// Events are logged to analytics.jsonl. The "Level done" line carries the string entry level
	// but not stars, whose value is a number.
	const std::string log = readDocument("analytics.jsonl");
	const std::string levelDone = log.substr(log.find("Level done"));
	EXPECT_NE(std::string::npos, levelDone.find("\"level\""));
	EXPECT_EQ(std::string::npos, levelDone.substr(0, levelDone.find('\n')).find("stars"));
	EXPECT_NE(std::string::npos, log.find("Plain"));
	EXPECT_NE(std::string::npos, log.find("\"name\""));
	// Naming a global that is not a table is an error.
	EXPECT_THROW(runScript("logFlurryEventWithParams('x', 'noSuchTable')"), lang::Exception);
}

TEST_F(GameLuaPlatformTest, AlertBoxFallsBackToTheScriptsPopupWithoutASystemBox)
{
	start();
	// The recording box is installed after start() and removed at the end of the test, so no later
	// test shows boxes through it.
	pf::AlertBoxImpl::setMessageBox(recordingBox);
	runScript("popups = {} function showSystemPopup(t, x) popups[#popups + 1] = t .. '|' .. x end");
	g_boxes.clear();
	g_boxAnswer = 0;
	// When the system box answers with a button, it is shown once and the script popup is not
	// called. When it answers NO_BOX, showSystemPopup receives the title and text instead.
	runScript("showAlertBox('Title', 'Text')");
	EXPECT_EQ(1u, g_boxes.size());
	EXPECT_EQ("0", global("#popups"));
	g_boxAnswer = pf::AlertBoxImpl::NO_BOX;
	runScript("showAlertBox('Title', 'Text')");
	EXPECT_EQ("Title|Text", global("popups[1]"));
	pf::AlertBoxImpl::setMessageBox(nullptr);
}

TEST_F(GameLuaPlatformTest, MoviePausesFramesUntilItsEndArrivesBetweenFrames)
{
	start();
	os.calls.clear();
	// A file that is no movie ends at once, but its end still waits for the main-thread queue.
	runScript("playVideo('movies/missing.mp4')");
	ASSERT_EQ(1u, os.calls.size());
	EXPECT_EQ("pause", os.calls[0]);
	EXPECT_FALSE(app->isAudioActive());
	// The loop is capped at 100 passes so that a movie end which never arrives fails the assertion
	// below instead of hanging the test.
	for (int pass = 0; pass < 100 && os.calls.size() < 2; ++pass)
	{
		pf::MainThreadQueue::tick();
		pf::MainThreadQueue::runPending();
	}
	ASSERT_EQ(2u, os.calls.size());
	EXPECT_EQ("resume", os.calls[1]);
	EXPECT_TRUE(app->isAudioActive());
}

TEST_F(GameLuaPlatformTest, InputSwitchesReachTheApplication)
{
	start();
	runScript("enableSmoothZooming(false)");
	// With easing off, one wheel step multiplies the scale at once: 1.0 becomes 1.2. With easing
	// on, the next step leaves the scale at 1.2 and the zoom time at 0 until frames run.
	app->setWorldScale(1.f);
	app->mouseWheel(1); // without easing the wheel steps at once
	EXPECT_FLOAT_EQ(1.2f, app->getWorldScale());
	runScript("enableSmoothZooming(true) setIsMultitouchMouseWheelSimulationEnabled(true)");
	app->mouseWheel(1);
	EXPECT_FLOAT_EQ(1.2f, app->getWorldScale()); // eased: the scale moves over the next frames
	EXPECT_FLOAT_EQ(0.f, app->getZoomTime());
}

} // namespace
