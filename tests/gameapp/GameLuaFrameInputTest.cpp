// The frame's input for the scripts: the touches down, published by the host's frame in a game application.
#include "GameAppTestSupport.h"

#include "audio/AudioOutput.h"
#include "game/LuaResources.h"
#include "game/Resources.h"

#include <cstdlib>

namespace
{

using namespace apptest;

// Adds nothing to GameAppFixture. Each test calls start() before it touches app, then drives
// frames with app->update and reads the scripts' globals back.
class GameLuaFrameInputTest : public GameAppFixture
{
};

TEST_F(GameLuaFrameInputTest, TouchesArePublishedByIdentityEveryFrame)
{
	start();
	// The identities 7 and -3 become the string keys '7' and '-3' of the scripts' touches table,
	// so a negative identity works as a key too. Two touches down give touchcount "2".
	app->touchBegan({7, 10, 20});
	app->touchBegan({-3, 30, 40});
	// Touches given to the app reach the scripts only through a frame, so each check follows an
	// update.
	app->update(0.01f, &context);
	EXPECT_EQ("2", global("touchcount"));
	EXPECT_EQ("10 20 30 40", global("touches['7'].x .. ' ' .. touches['7'].y .. ' ' .. touches['-3'].x .. ' ' .. "
									"touches['-3'].y"));

	// Each frame has a table of its own: a lifted finger is gone from the next one.
	runScript("kept = touches");
	// The scripts' global kept still holds the previous frame's table. Its '7' entry still reads
	// 10 after this frame, so the frame builds a new table instead of emptying the old one.
	app->touchEnded({7, 10, 20});
	app->update(0.01f, &context);
	EXPECT_EQ("1", global("touchcount"));
	EXPECT_EQ("nil 30", global("_G.tostring(touches['7']) .. ' ' .. touches['-3'].x"));
	EXPECT_EQ("10", global("kept['7'].x"));
}

TEST_F(GameLuaFrameInputTest, AZoomChangeIsAddedEveryFrameUntilItIsSaved)
{
	start();
	// The saved scale is 1.0 and the current one is 1.2. After one frame zoomLevel reads 0.1 and
	// after a second frame 0.2, so the change is added again each frame.
	app->setSavedWorldScale(1.0f);
	app->setWorldScale(1.2f);
	app->update(0.01f, &context);
	ASSERT_FLOAT_EQ(1.2f, app->getWorldScale());
	EXPECT_FLOAT_EQ(0.1f, app->getHost()->getNumber("zoomLevel"));
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(0.2f, app->getHost()->getNumber("zoomLevel"));
	// Once the current scale is saved, the next frame adds nothing and zoomLevel stays 0.2.
	app->setSavedWorldScale(app->getWorldScale());
	app->update(0.01f, &context);
	EXPECT_FLOAT_EQ(0.2f, app->getHost()->getNumber("zoomLevel"));
}

TEST_F(GameLuaFrameInputTest, TheFrameRestartsAStoppedOutputOnlyWhenSoundIsOn)
{
	// Picks OpenAL Soft's null driver so an output can run without a sound device. The last
	// argument 0 keeps any value the environment already sets.
	setenv("ALSOFT_DRIVERS", "null", 0);
	start();
	game::Resources* resources = app->getLuaResources()->getResources();
	ASSERT_NE(nullptr, resources->getAudioOutput());
	// Activates audio before the loop, so that in each pass only settings.audioEnabled decides the
	// outcome.
	app->activateAudio(true);
	for (const bool enabled : {false, true})
	{
		SCOPED_TRACE(enabled);
		runScript(std::string("settings.audioEnabled = ") + (enabled ? "true" : "false"));
		// Stops the output just before the frame. Whether it runs afterwards then shows what the
		// frame did: false when sound is off, true when it is on.
		resources->stopAudioOutput();
		app->update(0.01f, &context);
		EXPECT_EQ(enabled, resources->getAudioOutput()->isRunning());
	}
	// Leaves the output stopped when the test ends.
	resources->stopAudioOutput();
}

} // namespace
