// Launch hooks for the controller's tests: a context and an application that report into one shared log.
#pragma once

#include "ShellTestSupport.h"

#include "framework/AppController.h"
#include "framework/ShellLoop.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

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

} // shelltest
