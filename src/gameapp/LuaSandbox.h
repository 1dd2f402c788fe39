// Runs Lua text that came back from the player's documents folder, with its reach and cost bounded.
#pragma once

#include "lang/String.h"

namespace lua
{
class LuaState;
class LuaTable;
}

/**
 * Files in the documents folder can be changed outside the game, so their
 * text runs as a sandbox: only source text (precompiled chunks are refused),
 * with env as its whole environment (the caller passes an empty table), at
 * most SANDBOX_INSTRUCTIONS instructions and SANDBOX_MEMORY bytes of new
 * memory. Going over a limit raises lua::LuaException, as a broken text does;
 * the interpreter keeps working afterwards.
 */
void runSandboxedText(lua::LuaState* state, const void* text, int size, const lang::String& chunkName,
	lua::LuaTable* env);

/** Instructions a sandboxed run may execute; a save file needs a few per entry. */
const long long SANDBOX_INSTRUCTIONS = 10000000;

/** Bytes a sandboxed run may hold beyond what the interpreter held before it. */
const long long SANDBOX_MEMORY = 16 * 1024 * 1024;
