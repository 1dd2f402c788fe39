// The game's two hooks that the shell calls at launch: configure before the window, create after the context.
#pragma once

#include "framework/Configuration.h"

namespace framework
{
class App;
class OSInterface;
}
namespace gr
{
class Context;
}

/**
 * Called once at launch before the window and the graphics context exist; may
 * change the configuration (orientation, colour depth, data folder names).
 *
 * The game defines both hooks (src/gameapp). Until it does, the executable
 * links the shell's own small demo application's hooks instead; see
 * src/CMakeLists.txt and src/main.cpp.
 */
void configureApp(Configuration& configuration, framework::OSInterface* os);

/**
 * Called once at launch after the graphics context exists; returns the one
 * application object. An exception passes to the shell, which reports it and
 * exits with a failure status.
 */
framework::App* createApp(framework::OSInterface* os, gr::Context* context);
