// The application controller: launch and tear-down order, the frame pump's pause and resume rules, the frame clock.
#include "LaunchFakes.h"

#include "framework/IphoneOSInterface.h"
#include "framework/MyEAGLView.h"
#include "lang/Exception.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "pf/LocalNotificationsImpl.h"
#include "pf/ShellHooks.h"

#include <SDL.h>

#include <gtest/gtest.h>


namespace
{

using namespace shelltest;

// Everything the tests use comes from ShellFixture: launch, frame, controller, platform and the
// fakes' globals g_app, g_context, g_launchLog and g_now.
class AppControllerTest : public ShellFixture
{
};

TEST_F(AppControllerTest, LaunchRunsItsStepsInOrderAndLeavesThePumpOff)
{
	launch();
	// The log gives the launch steps in the order they ran: configuration, then context, then
	// manager, then application.
	EXPECT_EQ("configure 320x480 o3;context 320x480 o3 view;manager;app;", g_launchLog);
	// Launch alone does not start frames; the pump waits for the application to become active.
	EXPECT_FALSE(controller->isPumpRunning());
	EXPECT_TRUE(controller->isActive());
	EXPECT_EQ(g_context, controller->getContext());
	EXPECT_EQ(os(), g_app->getOSInterface());
	EXPECT_STREQ(platform->scratch().path().c_str(), os()->getBundlePath().c_str());
	// The window shows the configured landscape orientation at the screen's size.
	int width, height;
	SDL_GetWindowSize(controller->getWindow(), &width, &height);
	EXPECT_EQ(480, width);
	EXPECT_EQ(320, height);
	// The window is landscape at 480x320, while the view's backing keeps the portrait size of
	// 320x480.
	EXPECT_EQ(320, controller->getView()->getBackingWidth());
	EXPECT_EQ(480, controller->getView()->getBackingHeight());
	// The application hears no events during launch.
	EXPECT_EQ("", g_app->log);
}

TEST_F(AppControllerTest, TearDownDeletesTheApplicationThenTheManagerThenTheContext)
{
	launch();
	g_launchLog.clear();
	// Becoming active first makes the tear-down run while the pump is on.
	controller->applicationDidBecomeActive();
	controller->applicationWillTerminate();
	EXPECT_EQ("app deleted;manager released;context deleted;", g_launchLog);
	EXPECT_FALSE(framework::App::hasInstance());
	EXPECT_EQ(nullptr, controller->getWindow());
	// Terminating resets the configuration: the width goes to 0 while bits reads 16.
	EXPECT_EQ(0, controller->getConfiguration().width);
	EXPECT_EQ(16, controller->getConfiguration().bits);
	// Terminating ran the tear-down; destroying the controller does not run it again.
	controller.reset();
	EXPECT_EQ("app deleted;manager released;context deleted;", g_launchLog);
}

TEST_F(AppControllerTest, ScreenSizeIsInPixelsFromVersion32)
{
	const struct
	{
		const char* version;
		int scale;
		int width;
		int height;
	} cases[] = {{"3.1", 2, 320, 480}, {"3.2", 2, 640, 960}, {"4.1", 1, 320, 480}, {"4.1", 2, 640, 960}};
	for (const auto& c : cases)
	{
		launch(c.version, c.scale);
		EXPECT_EQ(c.width, g_context->screenWidth) << c.version << " scale " << c.scale;
		EXPECT_EQ(c.height, g_context->screenHeight) << c.version << " scale " << c.scale;
		// Dropping the controller makes the next launch start from a new one.
		controller.reset();
	}
}

TEST_F(AppControllerTest, PumpFollowsActivityAndTheEnginesPause)
{
	// Each row: the events in order, then whether the pump runs and what the application heard.
	const struct
	{
		const char* events;
		bool pump;
		const char* log;
	} cases[] = {
		{"become", true, "activate;audio on;"},
		{"become resign", false, "activate;audio on;deactivate;audio off;"},
		{"become pause", false, "activate;audio on;deactivate;audio off;"},
		{"become pause resign become", false, "activate;audio on;deactivate;audio off;"},
		{"become pause resign become resume", true, "activate;audio on;deactivate;audio off;activate;audio on;"},
		{"become resign resume", false, "activate;audio on;deactivate;audio off;"},
		{"become resign resume become", true, "activate;audio on;deactivate;audio off;activate;audio on;"},
		{"become pause resume", true, "activate;audio on;deactivate;audio off;activate;audio on;"},
		{"start start", true, "activate;audio on;activate;audio on;"},
	};
	// From the rows: resigning or pausing stops the pump. After a pause, becoming active again
	// does not restart it until resume. After resigning, resume alone does not restart it until
	// the application becomes active. Each start call activates again.
	for (const auto& c : cases)
	{
		launch();
		std::string events = c.events;
		// Walks the space-separated events; stepping past the last word moves at beyond the end,
		// which ends the loop.
		for (size_t at = 0; at < events.size();)
		{
			size_t end = events.find(' ', at);
			if (end == std::string::npos)
				end = events.size();
			const std::string event = events.substr(at, end - at);
			if (event == "become")
				controller->applicationDidBecomeActive();
			else if (event == "resign")
				controller->applicationWillResignActive();
			else if (event == "pause")
				os()->pauseUpdates();
			else if (event == "resume")
				os()->resumeUpdates();
			else if (event == "start")
				controller->startUpdate();
			at = end + 1;
		}
		EXPECT_EQ(c.pump, controller->isPumpRunning()) << c.events;
		EXPECT_EQ(c.log, g_app->log) << c.events;
		// Per the rows, frame() runs a frame only while the pump is on.
		EXPECT_EQ(c.pump, frame()) << c.events;
		controller.reset();
	}
}

TEST_F(AppControllerTest, StoppingThePumpDropsThePendingFrame)
{
	launch();
	controller->applicationDidBecomeActive();
	controller->requestFrame();
	EXPECT_TRUE(controller->isFramePending());
	// Pausing drops the request that was pending, and resuming does not restore it, so the run
	// below draws nothing.
	os()->pauseUpdates();
	os()->resumeUpdates();
	controller->runFrameRequest();
	EXPECT_EQ(0, g_app->frames);
}

TEST_F(AppControllerTest, FrameTimeIsClampedAndAdvancesTheContextClock)
{
	launch();
	// The clock counts in microseconds: an advance of 20000 gives dt 0.02 s.
	g_now = 5000000;
	controller->applicationDidBecomeActive();
	const struct
	{
		int64_t advance;
		float dt;
	} cases[] = {{20000, 0.02f}, {100000, 0.1f}, {250000, 0.1f}, {-30000, 0.0f}, {0, 0.0f}, {99999, 0.099999f}};
	float clock = 0.0f;
	for (const auto& c : cases)
	{
		g_now += c.advance;
		ASSERT_TRUE(frame());
		EXPECT_NEAR(c.dt, g_app->lastDt, 1e-6f) << c.advance;
		clock += c.dt;
		// The context's clock adds the clamped dt values; the wider tolerance allows for float
		// error piling up over the sum.
		EXPECT_NEAR(clock, g_context->time, 1e-5f) << c.advance;
	}
}

TEST_F(AppControllerTest, FirstFrameAfterBecomingActiveMeasuresFromTheActivation)
{
	launch();
	g_now = 1000000;
	controller->applicationDidBecomeActive();
	g_now += 16000;
	ASSERT_TRUE(frame());
	controller->applicationWillResignActive();
	// The 7 seconds spent inactive must not reach the next frame.
	g_now += 7000000;
	controller->applicationDidBecomeActive();
	g_now += 30000;
	ASSERT_TRUE(frame());
	// The first frame after reactivation measures 30000 µs from the activation, giving 0.03 s.
	EXPECT_NEAR(0.03f, g_app->lastDt, 1e-6f);
}

class ThrowingApp : public LaunchedApp
{
public:
	using LaunchedApp::LaunchedApp;
	void update(float dt, gr::Context* context) override
	{
		// The base update runs first so the frame is counted before the throw.
		LaunchedApp::update(dt, context);
		throw lang::Exception(lang::Format("broken frame"));
	}
};

framework::App* createThrowing(framework::OSInterface* os, gr::Context*)
{
	// Setting g_app lets the test read the frame count of the throwing application.
	g_app = new ThrowingApp(os);
	return g_app;
}

TEST_F(AppControllerTest, AnExceptionFromAFrameLeavesAndNoFrameRunsAfterIt)
{
	ASSERT_TRUE(videoStarted());
	platform.reset(new ScopedPlatform());
	AppController::Hooks hooks = fakeHooks();
	hooks.createApp = createThrowing;
	// The controller is built here, not by launch(), so the application factory can be swapped for
	// one that throws.
	controller.reset(new AppController(hooks));
	controller->applicationDidFinishLaunching();
	controller->applicationDidBecomeActive();
	controller->requestFrame();
	// The exception from the frame leaves runFrameRequest uncaught.
	EXPECT_THROW(controller->runFrameRequest(), lang::Exception);
	controller->requestFrame();
	controller->runFrameRequest();
	controller->update();
	// The later request, run and update calls run no frame, so the count stays at the single
	// thrown one.
	EXPECT_EQ(1, g_app->frames);
}

TEST_F(AppControllerTest, OrientationTurnsTheWindowTheContextAndTellsTheApplication)
{
	launch();
	os()->setOrientation(3);
	// Setting orientation 3 tells the application nothing; setting 0 turns the context, the view
	// and the window.
	EXPECT_EQ("", g_app->log);
	os()->setOrientation(0);
	EXPECT_EQ("orientation;", g_app->log);
	EXPECT_EQ(0, g_context->getOrientation());
	EXPECT_EQ(0, controller->getView()->getDisplayOrientation());
	int width, height;
	SDL_GetWindowSize(controller->getWindow(), &width, &height);
	EXPECT_EQ(320, width);
	EXPECT_EQ(480, height);
	// The smallest size a window manager may give it turns with it: half the screen each way.
	SDL_GetWindowMinimumSize(controller->getWindow(), &width, &height);
	// 160x240 is half of 320x480, turned along with the window.
	EXPECT_EQ(160, width);
	EXPECT_EQ(240, height);
}

TEST_F(AppControllerTest, PlatformServicesReachThePumpAndTheWindowThroughTheirHooks)
{
	launch();
	controller->applicationDidBecomeActive();
	// The platform pause follows the same rule as the pause above: becoming active again does not
	// restart the pump, but resuming does.
	pf::ShellHooks::pause();
	EXPECT_FALSE(controller->isPumpRunning());
	EXPECT_TRUE(os()->areUpdatesStopped());
	controller->applicationWillResignActive();
	controller->applicationDidBecomeActive();
	EXPECT_FALSE(controller->isPumpRunning());
	pf::ShellHooks::resume();
	EXPECT_TRUE(controller->isPumpRunning());

	// The orientation hook reports the context's value, and the status-bar hook turns the view.
	g_context->orientation = 1;
	EXPECT_EQ(1, pf::ShellHooks::orientation());
	pf::ShellHooks::setStatusBar(pf::ShellHooks::statusBarFor(0));
	EXPECT_EQ(0, controller->getView()->getDisplayOrientation());

	controller.reset();
	// Destroying the controller takes its hooks away; the pause hook is empty again, and the
	// orientation hook then reports 3.
	EXPECT_EQ(nullptr, pf::ShellHooks::get().pauseUpdates);
	EXPECT_EQ(3, pf::ShellHooks::orientation());
}

TEST_F(AppControllerTest, LaunchTakesOneOffAPositiveBadge)
{
	// A badge of 3 launches as 2; a badge of 0 stays 0 and does not go negative.
	for (int badge : {3, 0})
	{
		// The badge is kept in the documents folder that the next launch uses.
		ASSERT_TRUE(videoStarted());
		controller.reset();
		// The old platform is destroyed before the new one is made, so the two never exist at
		// once.
		platform.reset();
		platform.reset(new ScopedPlatform());
		ASSERT_TRUE(pf::PlatformInfo::get().ensureDocumentsFolder());
		io::AppDataInputStream::setAppDataPath(pf::PlatformInfo::get().documentsPath);
		io::AppDataOutputStream::setAppDataPath(pf::PlatformInfo::get().documentsPath);
		pf::LocalNotificationsImpl::forget();
		pf::LocalNotificationsImpl::setBadgeNumber(badge);
		// Forgetting after setting leaves only the stored badge for the launch to find.
		pf::LocalNotificationsImpl::forget();
		controller.reset(new AppController(fakeHooks()));
		controller->applicationDidFinishLaunching();
		EXPECT_EQ(badge > 0 ? badge - 1 : 0, pf::LocalNotificationsImpl::badgeNumber()) << badge;
		controller.reset();
		pf::LocalNotificationsImpl::forget();
	}
}

TEST_F(AppControllerTest, TheIdleTimerRunsUntilTheGameHoldsItOff)
{
	launch();
	// The screen saver is on after launch; enableIdleTimer(false) turns it off and true turns it
	// back on.
	EXPECT_TRUE(SDL_IsScreenSaverEnabled());
	os()->enableIdleTimer(false);
	EXPECT_FALSE(SDL_IsScreenSaverEnabled());
	os()->enableIdleTimer(true);
	EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(AppControllerTest, ResolutionRebuildsTheFramebufferAtTheNewScale)
{
	const struct
	{
		const char* version;
		int backingWidth;
		int backingHeight;
	} cases[] = {{"4.0", 640, 960}, {"3.2", 320, 480}};
	for (const auto& c : cases)
	{
		launch(c.version, 2);
		os()->setResolution(640, 960);
		// At 4.0 the backing follows the new 640x960; at 3.2 it stays 320x480, while the context
		// takes 640x960 in both.
		EXPECT_EQ(c.backingWidth, controller->getView()->getBackingWidth()) << c.version;
		EXPECT_EQ(c.backingHeight, controller->getView()->getBackingHeight()) << c.version;
		EXPECT_EQ(640, g_context->width);
		EXPECT_EQ(960, g_context->height);
		EXPECT_EQ("resolution;", g_app->log);
		controller.reset();
	}
}

} // namespace

namespace
{

using namespace shelltest;

class AppControllerFloatingPointTest : public ShellFixture
{
};

TEST_F(AppControllerFloatingPointTest, TheApplicationRunsWithDenormalsFlushedToZero)
{
	// volatile keeps the product from being worked out at compile time; 1e-30 times 1e-10 is
	// 1e-40, below the smallest normal float.
	volatile float tiny = 1e-30f;
	launch();
	EXPECT_EQ(0.0f, tiny * 1e-10f);
	controller.reset();
	// After the controller is gone the flush is undone, so the tiny product survives as a
	// denormal.
	EXPECT_NE(0.0f, tiny * 1e-10f);
}

} // namespace
