// The names of every Lua function the game host stores in its table, so a check can find any that is missing.
#pragma once

/** Number of Lua functions of the game host. */
static const int GAME_LUA_FUNCTION_COUNT = 116;

/** The names, grouped by the file that registers them. */
extern const char* const GAME_LUA_FUNCTION_NAMES[GAME_LUA_FUNCTION_COUNT];
