// Opens the engine's loadable modules (shared libraries of ours) the first time something asks for them.
#pragma once

#include "lang/String.h"

namespace pf
{

/**
 * Services of the engine that pull in large libraries (the web view's toolkit,
 * the movie decoder) are modules of their own, so a game that never shows a
 * page or a movie never loads those libraries. A module is found in the
 * folder of the setting "modules" (environment ENGINE_MODULES), else in the
 * game executable's own folder. An opened module stays open for the process:
 * the objects it made may live until the end.
 *
 * A module may call the engine only through what the game executable exports
 * for it (pf/ModuleHost.list). Main thread only.
 */
class LoadableModule
{
public:
	/** The folder modules are read from. */
	static lang::String folder();

	/**
	 * The address of the module's entry point, opening the module file (a
	 * name in folder()) on first use; null when the module, a library it
	 * needs or the entry point is missing, with a message in error that
	 * names the module's path and what the system loader said.
	 */
	static void* entry(const char* file, const char* entryName, lang::String* error);
};

} // pf
