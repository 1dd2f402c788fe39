// Runs Lua text from outside the data set (save files, saved and downloaded levels, editor files) bounded and apart.
#pragma once

#include "lang/String.h"
#include "lua/BareInterpreter.h"

#include <memory>

namespace lua
{
class LuaState;
class LuaTable;
}

/** Instructions a sandboxed run may execute; a save file needs a few per entry. */
const long long SANDBOX_INSTRUCTIONS = 10000000;

/** The setting that bounds a sandboxed run's wall-clock time, in seconds, and its default. */
const char* const SANDBOX_DEADLINE_SETTING = "sandbox.deadline";
const float DEFAULT_SANDBOX_DEADLINE_SECONDS = 2.f;

/**
 * The setting that bounds the objects of a level from outside, and its
 * default: the largest pile of cubes at one point whose worst second the
 * Release build still plays at 30 frames or more (350 play at about 33, 375
 * drop to about 28), some thirty times the demo's largest level.
 */
const char* const LEVEL_MAX_OBJECTS_SETTING = "level.max-objects";
const int DEFAULT_LEVEL_MAX_OBJECTS = 350;

/** What a sandboxed run may spend, and how many objects a level from outside may have. */
struct SandboxLimits
{
	lua::BareLimits run;
	int maxLevelObjects;
};

/** The limits from the settings; read them on the main thread and hand them to a worker. */
SandboxLimits sandboxLimits();

/**
 * Runs text in an interpreter of its own (lua::BareInterpreter): only
 * source text, no library, within the limits of the settings. Then copies
 * the data it left (numbers, strings, booleans, tables) into env, also the
 * keys assigned before a run-time error, within a deadline as long as the
 * run's. Any failure or limit raises lua::LuaException naming the file and
 * the limit, after that copy (lua::LuaDeadlineException for a deadline).
 */
void runSandboxedText(lua::LuaState* state, const void* text, int size, const lang::String& fileName,
	lua::LuaTable* env);

/**
 * Throws lua::LuaException "Level {0} has {1,d} objects, more than the {2,d}
 * of level.max-objects" when a level of fileName with that many objects
 * passes limits: the one rule for the levels that are loaded and saved.
 */
void checkLevelObjects(int objects, const lang::String& fileName, const SandboxLimits& limits);

/**
 * A level's text from outside, run the same way: a failure, data that
 * cannot be copied, or a "world" with more objects than limits allow raises
 * lua::LuaException. Returns the interpreter that holds the level's data,
 * for its copyData into the game's interpreter; any thread may make the
 * run and hand the result to another.
 */
std::unique_ptr<lua::BareInterpreter> runSandboxedLevel(const void* text, int size, const lang::String& fileName,
	const SandboxLimits& limits);
