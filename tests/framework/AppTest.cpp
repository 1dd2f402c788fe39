// The application base class: key names, touch bookkeeping, activation, exit request, resource paths.
#include "ShellTestSupport.h"

#include "io/AppDataInputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using framework::App;
using framework::TouchEvent;
using shelltest::FakeOS;
using shelltest::LoggingApp;

// Lists the touches in their stored order, each described as "id@x,y".
std::vector<std::string> touchList(const App& app)
{
	std::vector<std::string> out;
	for (int i = 0; i < app.getTouches().m_size; ++i)
		out.push_back(LoggingApp::describe(app.getTouches().m_a[i]));
	return out;
}

TEST(AppTest, KeyNamesFollowTheCodeTable)
{
	const struct
	{
		int code;
		const char* name;
	} cases[] = {{0, "NONE"}, {1, "A"}, {26, "Z"}, {27, "PAGEDOWN"}, {33, "RETURN"}, {40, "ESCAPE"}, {41, "F1"},
		{52, "F12"}, {53, "LEFT"}, {56, "DOWN"}, {57, "LBUTTON"}, {59, "RBUTTON"}, {60, "0"}, {69, "9"},
		{70, "MULTIPLY"}, {79, "CLEAR"}, {82, "VOLUME_UP"}, {83, "VOLUME_DOWN"}, {84, "KEY_GAMING_A"},
		{86, "KEY_BACK"}, {87, "KEY_MENU"}, {88, "KEY_ALT"}, {89, "DASH"}};
	for (const auto& c : cases)
		EXPECT_STREQ(c.name, App::getKeyName(c.code)) << "code " << c.code;
	// KEY_COUNT 90 covers codes 0 to 89, so DASH at 89 is the last name.
	EXPECT_EQ(90, App::KEY_COUNT);
	EXPECT_EQ(57, App::KEY_LBUTTON);
	EXPECT_EQ(82, App::KEY_VOLUME_UP);
}

TEST(AppTest, TouchesKeepTheOrderTheyBeganIn)
{
	FakeOS os;
	LoggingApp app(&os);
	app.touchBegan(TouchEvent(1, 10, 20));
	app.touchBegan(TouchEvent(2, 30, 40));
	app.touchMoved(TouchEvent(1, 11, 21));
	// A move changes the touch's position in place and leaves the order unchanged.
	EXPECT_EQ((std::vector<std::string>{"1@11,21", "2@30,40"}), touchList(app));

	// Identities never seen change nothing.
	app.touchMoved(TouchEvent(7, 0, 0));
	app.touchEnded(TouchEvent(7, 0, 0));
	EXPECT_EQ((std::vector<std::string>{"1@11,21", "2@30,40"}), touchList(app));

	app.touchBegan(TouchEvent(3, 50, 60));
	app.touchEnded(TouchEvent(1, 0, 0));
	// Ending touch 1 removes it; touch 2 keeps its place and touch 3 goes after it.
	EXPECT_EQ((std::vector<std::string>{"2@30,40", "3@50,60"}), touchList(app));
}

TEST(AppTest, ActivationEitherWayReleasesKeysAndForgetsTouches)
{
	for (bool active : {false, true})
	{
		FakeOS os;
		LoggingApp app(&os);
		app.setKeyState(App::KEY_LBUTTON, true);
		app.setKeyState(App::KEY_DASH, true);
		app.touchBegan(TouchEvent(1, 1, 1));
		// The qualified call runs App's own activate rather than LoggingApp's override.
		app.App::activate(active);
		for (int key = 0; key < App::KEY_COUNT; ++key)
			EXPECT_FALSE(app.isKeyDown(key)) << key;
		EXPECT_EQ(0, app.getTouches().m_size);
		// The base activateAudio returns true for both values.
		EXPECT_TRUE(app.App::activateAudio(active));
	}
}

TEST(AppTest, KeyStatesDoNotCallTheKeyHandlers)
{
	FakeOS os;
	LoggingApp app(&os);
	app.setKeyState(App::KEY_A, true);
	EXPECT_TRUE(app.isKeyDown(App::KEY_A));
	// An empty log shows setKeyState changed the state without calling any handler.
	EXPECT_EQ("", app.log);
}

TEST(AppTest, ExitRequestIsOnlyRecorded)
{
	FakeOS os;
	LoggingApp app(&os);
	EXPECT_FALSE(app.isExitRequested());
	app.requestExit(3);
	EXPECT_TRUE(app.isExitRequested());
	EXPECT_EQ(3, app.getExitCode());
	// The request is only recorded: the application still exists and is still the current one.
	EXPECT_EQ(&app, App::getInstance());
}

TEST(AppTest, ResourcePathJoinsBundleDataFolderAndName)
{
	const struct
	{
		const char* bundle;
		const char* folder;
		const char* name;
		const char* path;
	} cases[] = {
		{"/b", "data_iphone", "scripts/a.lua", "/b/data_iphone/scripts/a.lua"},
		{"/b/", "data_iphone", "/scripts/a.lua", "/b/data_iphone/scripts/a.lua"},
		{"/b", "data_iphone", "", "/b/data_iphone/"},
		{"/b", "", "scripts/a.lua", "/b/scripts/a.lua"},
		{"/b", "data_iphone", "./levels/../scripts/a.lua", "/b/data_iphone/scripts/a.lua"},
		{"/b", "data\\iphone", "x.png", "/b/data/iphone/x.png"},
	};
	// From the rows: exactly one slash joins each part whatever slashes the inputs have, an empty
	// name leaves a trailing slash, an empty folder drops out, "." and ".." are resolved, and
	// backslashes become slashes.
	for (const auto& c : cases)
	{
		FakeOS os;
		os.bundle = c.bundle;
		LoggingApp app(&os);
		app.setResourcePath(c.folder);
		EXPECT_STREQ(c.path, app.getResourcePath(c.name).c_str()) << c.bundle << " + " << c.folder << " + " << c.name;
	}
}

TEST(AppTest, ResourcePathTooLongFailsWithThePathError)
{
	FakeOS os;
	LoggingApp app(&os);
	app.setResourcePath("data");
	// A 300-character name makes the joined path too long, and it fails with an IOException.
	EXPECT_THROW(app.getResourcePath(std::string(300, 'x').c_str()), io::IOException);
}

TEST(AppTest, ShutdownDeletesTheApplicationAndClearsTheDataFolders)
{
	testsupport::ScratchDir scratch("app");
	const char* name = "shutdown-probe-5c1a.txt";
	testsupport::writeFile(scratch.file(name), std::string("x"));
	io::AppDataInputStream::setAppDataPath(scratch.path().c_str());
	// The file opens while the data folder points at the scratch folder.
	EXPECT_NO_THROW(io::AppDataInputStream in(name));
	FakeOS os;
	// Not deleted here: App::shutdown deletes the current application.
	new LoggingApp(&os);
	EXPECT_TRUE(App::hasInstance());
	EXPECT_EQ(&os, App::getInstance()->getOSInterface());
	App::shutdown();
	EXPECT_FALSE(App::hasInstance());
	EXPECT_EQ(nullptr, App::getInstance());
	// With the folder cleared, the name is looked for in the current directory, where it is not.
	EXPECT_THROW(io::AppDataInputStream in(name), io::IOException);
	// A second shutdown with no application leaves nothing to delete and changes nothing.
	App::shutdown();
	EXPECT_FALSE(App::hasInstance());
}

TEST(AppTest, DestroyingAnApplicationClearsTheCurrentOne)
{
	FakeOS os;
	{
		// The application's destructor clears the current one when it leaves this scope.
		LoggingApp app(&os);
		EXPECT_EQ(&app, App::getInstance());
	}
	EXPECT_FALSE(App::hasInstance());
}

} // namespace
