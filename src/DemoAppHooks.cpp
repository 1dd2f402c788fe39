// The launch hooks of the shell's demo application; weak, so the game host's own definitions replace them.
#include "framework/AppHooks.h"
#include "framework/DemoApp.h"

__attribute__((weak)) void configureApp(Configuration& configuration, framework::OSInterface*)
{
	configuration.name = "blockglider";
	configuration.orientation = 3;
	configuration.bits = 32;
}

__attribute__((weak)) framework::App* createApp(framework::OSInterface* os, gr::Context* context)
{
	return new framework::DemoApp(os, context);
}
