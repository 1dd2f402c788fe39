// The game application: start-up order and globals, the frame's zoom, pinch, keys, volume, turning and resolution.
#include "GameAppTestSupport.h"

#include "game/LuaResources.h"
#include "io/FileBundle.h"
#include "pf/Accelerometer.h"
#include "pf/Orientation.h"

namespace
{

using GameAppTest = apptest::GameAppFixture;

TEST_F(GameAppTest, StartUpPublishesFoldersFlagsKeyNamesAndRunsTheGameLogic)
{
	// start() configures the app and builds a fresh GameApp on the fixture's 480 by 320 context,
	// which runs the packaged game logic.
	start();
	EXPECT_EQ("images", global("imagePath"));
	EXPECT_EQ("scripts", global("scriptPath"));
	EXPECT_EQ("iphone", global("deviceModel"));
	for (const char* flag : {"isLiteVersion", "isBetaVersion", "isHDVersion", "showCursor"})
		EXPECT_EQ("false", global(flag)) << flag;
	EXPECT_EQ("false", global("keyHold.LBUTTON"));
	EXPECT_EQ("false", global("keyPressed.A"));
	EXPECT_EQ("false", global("keyReleased.DASH"));
	// The logic's calls table shows the host called updateValues before createStartUpAssets.
	EXPECT_EQ("updateValues createStartUpAssets", global("table.concat(calls, ' ')"));
	EXPECT_EQ("table", global("type(assets)"));
}

TEST_F(GameAppTest, RetinaScreenIsTheSecondModel)
{
	// A 640 by 960 screen is what makes the model iphone4 instead of iphone.
	context.width = 640;
	context.height = 960;
	start();
	EXPECT_EQ("iphone4", global("deviceModel"));
}

TEST_F(GameAppTest, StartsWithAndWithoutBundleIndex)
{
	// Without an index the data files are read straight from the folders.
	start();
	EXPECT_EQ("updateValues createStartUpAssets", global("table.concat(calls, ' ')"));
	// The first app is destroyed before the second start, so only one app is alive at a time.
	app.reset();

	// With one, the packed file is found through it even when the plain file is gone.
	const std::string packed = testsupport::readFile(bundle.file("data_iphone/scripts/gamelogic.lua"));
	// Two filler bytes sit before the script, so the index entry (pack, path, offset 2, length)
	// must point past them.
	testsupport::writeFile(bundle.file("data_iphone/pack.dat"), "xx" + packed);
	testsupport::writeFile(bundle.file("data_iphone/bundleIndex.idx"),
		"pack.dat,scripts/gamelogic.lua,2," + std::to_string(packed.size()) + "\n");
	// With the plain script deleted, the run below can only succeed by reading the pack through
	// the index.
	unlink(bundle.file("data_iphone/scripts/gamelogic.lua").c_str());
	start();
	EXPECT_EQ("updateValues createStartUpAssets", global("table.concat(calls, ' ')"));
}

TEST_F(GameAppTest, AFailedStartLeavesNoBundleBehind)
{
	writePackaged("data_iphone/scripts/gamelogic.lua",
		std::string(apptest::GAME_LOGIC) + "function createStartUpAssets() error('no assets') end");
	// The index names an unrelated empty entry, so startup reaches the script's
	// createStartUpAssets, which raises the error.
	testsupport::writeFile(bundle.file("data_iphone/bundleIndex.idx"), "pack.dat,scripts/none.lua,0,0\n");
	testsupport::writeFile(bundle.file("data_iphone/pack.dat"), "");
	EXPECT_THROW(start(), lang::Exception);
	// After the throw, the global default bundle must be cleared again.
	EXPECT_EQ(nullptr, io::defaultFileBundle);
}

TEST_F(GameAppTest, MasterVolumeComesFromTheSettings)
{
	writeSave("settings.lua", "volume = 0.3");
	start();
	EXPECT_FLOAT_EQ(0.3f, app->getLuaResources()->getMasterVolume());
	app.reset();
	// A volume that is not a number falls back to the full volume of 1.
	writeSave("settings.lua", "volume = 'loud'");
	start();
	EXPECT_FLOAT_EQ(1.f, app->getLuaResources()->getMasterVolume());
}

TEST_F(GameAppTest, EasedZoomFollowsTheCubicAndEndsOnTheTarget)
{
	start();
	// The zoom goes from scale 1 to 2 over 0.5 s; after 0.25 s, t is 0.5, the cubic gives
	// 1-(1-0.5)^3 = 0.875 of the way, and the scale is 1.875.
	app->startZoom(2.f, 0.5f);
	app->update(0.25f, &context);
	EXPECT_FLOAT_EQ(1.875f, app->getWorldScale());
	// A total of 0.55 s passes the 0.5 s duration, so the scale lands exactly on 2 and the zoom
	// time becomes -1.
	app->update(0.3f, &context);
	EXPECT_FLOAT_EQ(2.f, app->getWorldScale());
	EXPECT_FLOAT_EQ(-1.f, app->getZoomTime());
}

TEST_F(GameAppTest, PinchScalesByTheFingersDistance)
{
	start();
	// The fingers start 100 apart and end 150 apart, so the scale is 150/100 = 1.5.
	app->touchBegan({1, 100, 100});
	app->touchBegan({2, 200, 100});
	app->update(0.01f, &context);
	app->touchMoved({2, 250, 100});
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(1.5f, app->getWorldScale());
	// One finger up ends the pinch; the next one starts from the scale reached.
	app->touchEnded({2, 250, 100});
	app->update(0.01f, &context);
	// The new pair is finger 1 at x 100 and finger 3 at x 300, which are 200 apart.
	app->touchBegan({3, 300, 100});
	app->update(0.01f, &context);
	app->touchMoved({3, 400, 100});
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(2.25f, app->getWorldScale()); // 300 / 200 of the 1.5 reached
}

TEST_F(GameAppTest, KeysArePublishedOncePerFrame)
{
	start();
	// Down, hold and up all happen within one frame, yet all three flags show true on the next
	// update.
	app->keyDown(framework::App::KEY_LBUTTON);
	app->setKeyState(framework::App::KEY_LBUTTON, true);
	app->keyUp(framework::App::KEY_LBUTTON);
	app->update(0.01f, &context);
	EXPECT_EQ("true true true", global("tostring(keyPressed.LBUTTON)..' '..tostring(keyReleased.LBUTTON)..' '.."
	                                   "tostring(keyHold.LBUTTON)"));
	// A frame with no key events clears the pressed flag.
	app->update(0.01f, &context);
	EXPECT_EQ("false", global("keyPressed.LBUTTON"));
}

TEST_F(GameAppTest, VolumeKeysStepAndClampTheMasterVolume)
{
	start();
	// One step up from 0.95 clamps at 1, and the clamped value is also written to settings.volume.
	app->getLuaResources()->setMasterVolume(0.95f);
	app->keyDown(framework::App::KEY_VOLUME_UP);
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(1.f, app->getLuaResources()->getMasterVolume());
	EXPECT_EQ("1", global("settings.volume"));
	// One step down from 0.05 clamps at 0.
	app->getLuaResources()->setMasterVolume(0.05f);
	app->keyDown(framework::App::KEY_VOLUME_DOWN);
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(0.f, app->getLuaResources()->getMasterVolume());
}

TEST_F(GameAppTest, DisplayTurnsOverPastThreeQuartersOfGravity)
{
	start();
	struct Case
	{
		int orientation;
		float y;
		int expected; // -1: unchanged
	};
	// From 3, y of -0.75 or below turns the display to 1, and from 1, y of 0.8 turns it to 3; a y
	// pointing toward the side already shown changes nothing.
	const Case cases[] = {{3, -0.8f, 1}, {1, 0.8f, 3}, {3, 0.75f, -1}, {1, -0.75f, -1}, {3, -0.75f, 1}};
	for (const Case& c : cases)
	{
		context.orientation = c.orientation;
		os.calls.clear();
		// One sample after a reset: the filter keeps a fifth of it, so five times y filters to y.
		pf::Accelerometer::resetSample();
		pf::Accelerometer::addSample(0.f, 5.f * c.y, 0.f, 0);
		app->update(0.01f, &context);
		// Only the first recorded call is checked, and it must begin with "orientation".
		const bool turned = !os.calls.empty() && os.calls[0].rfind("orientation", 0) == 0;
		if (c.expected < 0)
			EXPECT_FALSE(turned) << c.orientation << " " << c.y;
		else
		{
			ASSERT_TRUE(turned) << c.orientation << " " << c.y;
			EXPECT_EQ("orientation " + std::to_string(c.expected), os.calls[0]);
			EXPECT_EQ(c.expected, pf::currentOrientation);
		}
	}
}

TEST_F(GameAppTest, ResolutionSwitchOnlyOnTheRetinaModelAndOncePerRequest)
{
	context.width = 640;
	context.height = 960;
	start();
	struct Case
	{
		const char* wanted;
		const char* expected;
	};
	// Only the exact text 'FULL' asks for 640 by 960; other case, a trailing space or nil all give
	// 320 by 480.
	for (const Case& c : {Case{"'FULL'", "resolution 640 960"}, Case{"'full'", "resolution 320 480"},
	                      Case{"'FULL '", "resolution 320 480"}, Case{"nil", "resolution 320 480"}})
	{
		os.calls.clear();
		runScript(std::string("changeResolution = true; wantedResolution = ") + c.wanted);
		app->update(0.01f, &context);
		ASSERT_EQ(1u, os.calls.size()) << c.wanted;
		EXPECT_EQ(c.expected, os.calls[0]) << c.wanted;
		EXPECT_EQ("false", global("changeResolution"));
		// The request flag was cleared, so the second frame makes no further call.
		app->update(0.01f, &context);
		EXPECT_EQ(1u, os.calls.size());
	}
	// Once deviceModel is iphone, a resolution request makes no call at all.
	runScript("deviceModel = 'iphone'; changeResolution = true");
	os.calls.clear();
	app->update(0.01f, &context);
	EXPECT_TRUE(os.calls.empty());
}

TEST_F(GameAppTest, ActivationReachesTheScriptsAndCursorDeltasResetEachFrame)
{
	start();
	runScript("calls = {}");
	app->activate(false);
	app->activate(true);
	EXPECT_EQ("gamePaused gameResumed", global("table.concat(calls, ' ')"));
	app->mouseMove(10, 20);
	app->mouseMove(15, 22);
	// The deltas come from the two moves: 15-10 = 5 and 22-20 = 2.
	EXPECT_EQ("5 2", global("cursor.dx .. ' ' .. cursor.dy"));
	app->mouseWheel(1);
	EXPECT_EQ("true", global("cursor.wheelTriggered"));
	app->update(0.01f, &context);
	// The frame update zeroes the deltas and clears the wheel flag.
	EXPECT_EQ("0 0 false", global("cursor.dx .. ' ' .. cursor.dy .. ' ' .. tostring(cursor.wheelTriggered)"));
}

TEST_F(GameAppTest, AudioActivationFollowsTheSettings)
{
	start();
	runScript("settings.audioEnabled = false");
	// The call succeeds and audio reports as active even while the settings say audio is disabled.
	EXPECT_TRUE(app->activateAudio(true));
	EXPECT_TRUE(app->isAudioActive());
	EXPECT_TRUE(app->activateAudio(false));
	EXPECT_FALSE(app->isAudioActive());
}

TEST_F(GameAppTest, DeviceInfoAtEveryStartAndUniqueDeviceInfoOnce)
{
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("analytics.enabled", "1");
	pf::PlatformInfo::set(info);
	// Matching the quoted name keeps "Device Info" from also counting inside "Unique Device Info".
	auto count = [this](const std::string& event) {
		const std::string log = readDocument("analytics.jsonl");
		int n = 0;
		for (size_t at = log.find("\"" + event + "\""); at != std::string::npos; at = log.find("\"" + event + "\"", at + 1))
			++n;
		return n;
	};
	start();
	app.reset(); // saves the settings with the flag
	EXPECT_EQ(1, count("Device Info"));
	EXPECT_EQ(1, count("Unique Device Info"));
	// The second start logs Device Info again, but the saved flag stops a second Unique Device
	// Info.
	start();
	app.reset();
	EXPECT_EQ(2, count("Device Info"));
	EXPECT_EQ(1, count("Unique Device Info"));
	EXPECT_NE(std::string::npos, readDocument("analytics.jsonl").find("Hardware Model"));
}

} // namespace
