// Opens the engine's loadable modules (shared libraries of ours) the first time something asks for them.
#pragma once

#include "lang/String.h"

#include <string>

namespace pf
{

/**
 * Services of the engine that pull in large libraries (the web view's toolkit,
 * the movie decoder) are modules of their own, so a game that never shows a
 * page or a movie never loads those libraries. A module runs with the game's
 * rights, so it is read only from a folder that is the game's choice: the
 * absolute folder of the setting "modules" (environment ENGINE_MODULES),
 * else the game executable's own folder; never one relative to wherever the
 * game was started. An opened module stays open for the process: the objects
 * it made may live until the end.
 *
 * A module may call the engine only through what the game executable exports
 * for it (pf/ModuleHost.list). Main thread only.
 */
class LoadableModule
{
public:
	/**
	 * The address of the module's entry point, opening the module file (a
	 * name in the modules folder) on first use; null, with a message in error,
	 * when the module, a library it needs or the entry point is missing (the
	 * message names the module's path and what the system loader said), the
	 * setting names a relative folder, or the executable's folder is unknown.
	 */
	static void* entry(const char* file, const char* entryName, lang::String* error);

	/**
	 * The folder modules, and the game's other programs, are read from; false,
	 * with the reason in error, when there is none to trust.
	 */
	static bool folder(std::string* folder, std::string* error);
};

} // pf
