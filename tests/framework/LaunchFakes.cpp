// Launch hooks for the controller's tests: a context and an application that report into one shared log.
#include "LaunchFakes.h"

#include "framework/AppController.h"

namespace shelltest
{

// Every hook appends to the same log, so its text records the order of launch and tear-down across
// hooks and fake destructors.
std::string g_launchLog;
ClockContext* g_context = nullptr;
LaunchedApp* g_app = nullptr;
int64_t g_now = 0;

namespace
{
void configure(Configuration& config, framework::OSInterface*)
{
	// " window" is logged only if the shared controller already has a window when configure runs,
	// so the log shows whether configuration comes before or after the window.
	const AppController* controller = AppController::getShared();
	g_launchLog += "configure " + std::to_string(config.width) + "x" + std::to_string(config.height) + " o" +
		std::to_string(config.orientation) + (controller && controller->getWindow() ? " window" : "") + ";";
}

gr::Context* createContext(int width, int height, int orientation, void (*)())
{
	const AppController* controller = AppController::getShared();
	// Likewise " view" records whether the view exists when the context is made.
	g_launchLog += "context " + std::to_string(width) + "x" + std::to_string(height) + " o" +
		std::to_string(orientation) + (controller && controller->getView() ? " view" : "") + ";";
	// The hooks below compare what they receive against this pointer and log a different entry
	// when it is not the context made here.
	g_context = new ClockContext();
	g_context->width = width;
	g_context->height = height;
	g_context->orientation = orientation;
	return g_context;
}

void installManager(gr::Context* context)
{
	g_launchLog += context == g_context ? "manager;" : "manager without the context;";
}

void releaseManager()
{
	g_launchLog += "manager released;";
}

framework::App* create(framework::OSInterface* os, gr::Context* context)
{
	g_launchLog += context == g_context ? "app;" : "app without the context;";
	g_app = new LaunchedApp(os);
	return g_app;
}

int64_t clock()
{
	// The controller's time is whatever a test last stored in g_now, in microseconds.
	return g_now;
}
} // namespace

AppController::Hooks fakeHooks()
{
	// Each call starts a fresh log and forgets the last fakes; g_now is left as it was.
	g_launchLog.clear();
	g_context = nullptr;
	g_app = nullptr;
	AppController::Hooks hooks;
	hooks.configureApp = configure;
	hooks.createApp = create;
	hooks.createContext = createContext;
	hooks.installResourceManager = installManager;
	hooks.releaseResourceManager = releaseManager;
	hooks.clock = clock;
	return hooks;
}

::testing::AssertionResult videoStarted()
{
	lang::String error;
	if (framework::startShellVideo(error))
		return ::testing::AssertionSuccess();
	// On failure startShellVideo fills error, and its text becomes the assertion's message.
	return ::testing::AssertionFailure() << error.c_str();
}

} // shelltest
