// Launch hooks for the controller's tests: a context and an application that report into one shared log.
#pragma once

#include "ShellTestSupport.h"

#include "framework/AppController.h"
#include "framework/IphoneOSInterface.h"
#include "framework/ShellLoop.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shelltest
{

/** The order of launch and tear-down, as the fakes see it. */
extern std::string g_launchLog;

/** A context that keeps its clock and screen size and logs its destruction. */
class ClockContext : public testsupport::FakeContext
{
public:
	float time = 0.0f;
	int screenWidth = 0;
	int screenHeight = 0;

	~ClockContext() override { g_launchLog += "context deleted;"; }
	float getTime() override { return time; }
	void setTime(float seconds) override { time = seconds; }
	void setScreenSize(int w, int h) override
	{
		screenWidth = w;
		screenHeight = h;
	}
};

/** An application that logs into the launch log when it is deleted. */
class LaunchedApp : public LoggingApp
{
public:
	explicit LaunchedApp(framework::OSInterface* os) : LoggingApp(os) {}
	~LaunchedApp() override { g_launchLog += "app deleted;"; }
};

/** The context and application the hooks made last. */
extern ClockContext* g_context;
extern LaunchedApp* g_app;
/** The clock the controller reads, in microseconds. */
extern int64_t g_now;

/** Hooks that log each call and make the fakes above. */
AppController::Hooks fakeHooks();

/** Starts SDL's video once; a test that cannot have it fails with SDL's reason. */
::testing::AssertionResult videoStarted();

/**
 * The whole shell loop run headless and uncapped over a real GL context, with the fake launch hooks
 * and a platform record of its own; the tests set the application factory and the options.
 */
class HeadlessLoopFixture : public ::testing::Test
{
protected:
	std::unique_ptr<ScopedPlatform> platform;
	AppController::Hooks hooks;
	framework::ShellOptions options;

	void SetUp() override
	{
		ASSERT_TRUE(videoStarted());
		platform.reset(new ScopedPlatform());
		pf::PlatformInfo::get().setSetting("frame-rate", "0");
		hooks = fakeHooks();
		hooks.createContext = AppController::Hooks().createContext;
		options.headless = true;
	}

	void TearDown() override { platform.reset(); }
};

/** A controller launched with the fakes under a platform record of its own. */
class ShellFixture : public ::testing::Test
{
protected:
	std::unique_ptr<ScopedPlatform> platform;
	std::unique_ptr<AppController> controller;

	void launch(const char* osVersion = "4.1", int screenScale = 1)
	{
		ASSERT_TRUE(videoStarted());
		controller.reset();
		// The previous record goes back before the next one is made, or it would overwrite it.
		platform.reset();
		platform.reset(new ScopedPlatform(osVersion, screenScale));
		controller.reset(new AppController(fakeHooks()));
		controller->applicationDidFinishLaunching();
		g_app->log.clear();
	}

	void TearDown() override
	{
		controller.reset();
		platform.reset();
	}

	framework::IphoneOSInterface* os() { return controller->getOSInterface(); }

	/** Runs one frame as the loop does; true when the application's update ran. */
	bool frame()
	{
		const int before = g_app->frames;
		controller->requestFrame();
		controller->runFrameRequest();
		return g_app->frames != before;
	}
};

} // shelltest
