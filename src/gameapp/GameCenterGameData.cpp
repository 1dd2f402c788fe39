// The game's own leaderboards and achievements as the scripts' data tables hold them, read for the game service.
#include "gameapp/GameCenterGameData.h"

#include "gameapp/GameLua.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "pf/GameService.h"

#include <algorithm>
#include <vector>

namespace
{

/** Appends item unless the list holds one with the same identifier already: the first one counts. */
template <class T, class Id>
void addOnce(std::vector<T>& list, const T& item, Id id)
{
	// Each insertion scans the whole list, so n items cost about n²/2 identifier comparisons.
	if (std::none_of(list.begin(), list.end(), [&](const T& other) { return id(other) == id(item); }))
		list.push_back(item);
}

// std::sort is not stable, but addOnce leaves each identifier only once, so the resulting order is
// fully determined.
template <class T, class Id>
void sortById(std::vector<T>& list, Id id)
{
	std::sort(list.begin(), list.end(), [&](const T& a, const T& b) { return id(a) < id(b); });
}

lang::String categoryOf(const pf::GameServiceLeaderboard& board)
{
	return board.category;
}

lang::String identifierOf(const pf::GameServiceAchievementDescription& description)
{
	return description.identifier;
}

/** The string field name of the table at index, or def. */
lang::String stringField(lua_State* lua, int index, const char* name, const lang::String& def)
{
	// index must be absolute: pushing the name shifts every negative index by one. The raw get
	// skips the table's metamethods.
	lua_pushstring(lua, name);
	lua_rawget(lua, index);
	// A number value counts as missing and yields def.
	const lang::String value = lua_type(lua, -1) == LUA_TSTRING ? gameCenterStringAt(lua, -1) : def;
	lua_pop(lua, 1);
	return value;
}

std::vector<pf::GameServiceLeaderboard> readLeaderboards(GameLua* host, lua_State* lua)
{
	std::vector<pf::GameServiceLeaderboard> boards;
	lua::LuaStackGuard guard(lua);
	host->pushValue("leaderboards");
	if (lua_type(lua, -1) != LUA_TTABLE)
		return boards;
	// Absolute indices stay valid while later values are pushed above them.
	const int boardsIndex = lua_gettop(lua);
	lua_pushstring(lua, "titles");
	lua_rawget(lua, boardsIndex);
	const int titlesIndex = lua_gettop(lua);
	// The titles value is pushed even when absent (nil), so titlesIndex always names a stack slot.
	const bool titled = lua_type(lua, titlesIndex) == LUA_TTABLE;
	// The walk wants its table on top, so a copy of the leaderboards table goes above the titles.
	lua_pushvalue(lua, boardsIndex);
	gameCenterWalkTable(lua, [&](lua_State* l) {
		// Only entries with a string key and a string value count. With {top = "best", "x", titles
		// = {...}}, only "best" is read: "x" has an integer key and titles has a table value.
		if (lua_type(l, -2) != LUA_TSTRING || lua_type(l, -1) != LUA_TSTRING)
			return false;
		pf::GameServiceLeaderboard board;
		board.category = gameCenterStringAt(l, -1);
		// With titles = {best = "Best run"} the title is "Best run"; without that entry it is
		// "best".
		board.title = titled ? stringField(l, titlesIndex, board.category.c_str(), board.category) : board.category;
		addOnce(boards, board, categoryOf);
		return false;
	});
	sortById(boards, categoryOf);
	return boards;
}

std::vector<pf::GameServiceAchievementDescription> readAchievements(GameLua* host, lua_State* lua)
{
	std::vector<pf::GameServiceAchievementDescription> list;
	lua::LuaStackGuard guard(lua);
	host->pushValue("achievements");
	if (lua_type(lua, -1) != LUA_TTABLE)
		return list;
	gameCenterWalkTable(lua, [&](lua_State* l) {
		if (lua_type(l, -2) != LUA_TSTRING || lua_type(l, -1) != LUA_TTABLE)
			return false;
		// The absolute index of the entry's table, which stringField needs.
		const int entry = lua_gettop(l);
		pf::GameServiceAchievementDescription d;
		d.identifier = stringField(l, entry, "id", "");
		// An entry without a string "id", or with an empty one, is skipped.
		if (d.identifier.length() == 0)
			return false;
		d.title = stringField(l, entry, "title", d.identifier);
		d.achievedDescription = stringField(l, entry, "achievedText", "");
		addOnce(list, d, identifierOf);
		return false;
	});
	sortById(list, identifierOf);
	return list;
}

} // namespace

lang::String gameCenterStringAt(lua_State* lua, int index)
{
	// Checking the type first keeps lua_tolstring from turning a number into a string in place,
	// which would break a lua_next walk over keys.
	if (lua_type(lua, index) != LUA_TSTRING)
		return lang::String();
	size_t length = 0;
	const char* text = lua_tolstring(lua, index, &length);
	// The explicit length keeps embedded zero bytes.
	return lang::String(text, static_cast<int>(length));
}

void gameCenterDescribeGame(GameLua* host, pf::GameService* service)
{
	if (!host || !service)
		return;
	lua_State* lua = host->getState()->getLua();
	// Both lists are read in full before the service receives them.
	service->describeGame(readLeaderboards(host, lua), readAchievements(host, lua));
}
