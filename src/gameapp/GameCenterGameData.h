// The game's own leaderboards and achievements as the scripts' data tables hold them, read for the game service.
#pragma once

#include "lang/String.h"

#include "lua.h"

class GameLua;

namespace pf
{
class GameService;
}

/**
 * Calls visit(lua) for each entry of the table on top of the stack, the key at
 * -2 and the value at -1, until visit returns true. visit must leave the stack
 * as it found it and must not turn a key into a string in place. The table
 * stays on the stack.
 */
template <class Visit>
void gameCenterWalkTable(lua_State* lua, Visit visit)
{
	lua_pushnil(lua);
	while (lua_next(lua, -2) != 0)
	{
		const bool stop = visit(lua);
		lua_pop(lua, 1);
		if (stop)
		{
			lua_pop(lua, 1);
			return;
		}
	}
}

/** The text of a string value at index (a string, never a number); the empty string otherwise. */
lang::String gameCenterStringAt(lua_State* lua, int index);

/**
 * Hands the service the game's leaderboards and achievements from the host's
 * globals: every string value of "leaderboards" is a category, titled by the
 * entry of that category in "leaderboards.titles" (else by itself); every
 * table of "achievements" with a string "id" is an achievement, with its
 * "title" (else the id) and "achievedText". Both lists go sorted by identifier.
 */
void gameCenterDescribeGame(GameLua* host, pf::GameService* service);
