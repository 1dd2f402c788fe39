// The game-service bridge of the host: the scripts' requests, and the results written into the table "gameCenter".
#include "gameapp/GameLua.h"

#include "game/ScriptNumber.h"
#include "gameapp/GameCenter.h"
#include "gameapp/GameCenterGameData.h"
#include "gameapp/ScriptFunctionNames.h"
#include "lang/Debug.h"
#include "lua/LuaStackGuard.h"

#include <cstring>

namespace
{

/** True when the table holds a boolean under key and it is value. */
bool booleanIs(const lua::LuaTable& table, const char* key, bool value)
{
	return table.isBoolean(key) && table.getBoolean(key) == value;
}

/** Sets *list to gameCenter[kind] while the scripts have the service enabled and keep both tables. */
bool enabledList(const lua::LuaTable& host, const char* kind, lua::LuaTable* list)
{
	// Both the flag and the table are needed. enableGameCenter sets them together, while
	// disableGameCenter clears only the flag, so the lists stay in place but are no longer used by
	// the requests below.
	if (!booleanIs(host, "gameCenterEnabled", true) || !host.isTable("gameCenter"))
		return false;
	const lua::LuaTable gameCenter = host.getTable("gameCenter");
	if (!gameCenter.isTable(kind))
		return false;
	*list = gameCenter.getTable(kind);
	return true;
}

/** True when the value at index is a string, or a number, whose text is exactly text. */
bool textEquals(lua_State* lua, int index, const lang::String& text)
{
	const int type = lua_type(lua, index);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
		return false;
	// A copy, so that a number turned into text does not change the table's own value.
	lua::LuaStackGuard guard(lua);
	lua_pushvalue(lua, index);
	size_t length = 0;
	const char* s = lua_tolstring(lua, -1, &length);
	// The lengths are compared first, so memcmp never reads past the shorter text. The length
	// comes from Lua, not strlen, so embedded zero bytes count. A numeric id matches only if Lua's
	// own conversion of it gives the same characters.
	return static_cast<int>(length) == text.length() && memcmp(s, text.c_str(), length) == 0;
}

} // namespace

void GameLua::registerGameCenterFunctions()
{
	registerMethod("initGameCenter", this, &GameLua::initGameCenter);
	registerMethod("showAchievements", this, &GameLua::showAchievements);
	registerMethod("showLeaderboards", this, &GameLua::showLeaderboards);
	registerMethod("unlockAchievement", this, &GameLua::unlockAchievement);
	registerMethod("postHighscore", this, &GameLua::postHighscore);
	registerMethod("getLeaderboardScoresForRange", this, &GameLua::getLeaderboardScoresForRange);
	registerMethod("getLeaderboardScoresForPlayers", this, &GameLua::getLeaderboardScoresForPlayers);
}

// --- the scripts' requests: each but the sign-in needs the record that the sign-in brings -------------

void GameLua::initGameCenter()
{
	// Only this request does not test m_gameCenter: the other requests depend on the record that
	// the sign-in brings.
	gameCenterAuthenticate(m_gameCenter);
}

void GameLua::showAchievements()
{
	// Without a record from the sign-in, the request is dropped silently.
	if (!m_gameCenter)
		return;
	lang::printDebug("GameLua showAchievements \n");
	gameCenterShowAchievements(m_gameCenter);
}

void GameLua::showLeaderboards()
{
	if (!m_gameCenter)
		return;
	lang::printDebug("GameLua showLeaderboards \n");
	gameCenterShowLeaderboards(m_gameCenter);
}

void GameLua::unlockAchievement(const lang::String& identifier, const lang::String&)
{
	lua::LuaTable achievements;
	// The id must have an entry made by achievementDescriptionsLoaded whose completed is exactly
	// false. Entries already marked true by achievementsLoaded or showAchievementPopUp are not
	// reported again. A report always claims 100 percent.
	if (!m_gameCenter || !enabledList(*this, "achievements", &achievements))
		return;
	// Only described achievements that are not yet completed are reported.
	if (achievements.isTable(identifier) && booleanIs(achievements.getTable(identifier), "completed", false))
		gameCenterUnlockAchievement(m_gameCenter, identifier, 100.f);
}

void GameLua::postHighscore(const lang::String& category, float score, bool skip)
{
	lua::LuaTable leaderboards;
	// skip and a missing record end the call before any table is read. enabledList also requires
	// the scripts' gameCenterEnabled flag to be true.
	if (skip || !m_gameCenter || !enabledList(*this, "leaderboards", &leaderboards))
		return;
	// A category is reported once per sign-in, unless the scripts clear "posted" themselves.
	if (leaderboards.isTable(category) && booleanIs(leaderboards.getTable(category), "posted", false))
		gameCenterPostHighscore(m_gameCenter, category, score);
}

void GameLua::getLeaderboardScoresForRange(const lang::String& category, float first, float count)
{
	if (!m_gameCenter)
		return;
	// This request reads gameCenter.leaderboards without the enabled flag, but the category must
	// still have an entry from leaderboardCategoriesLoaded.
	const lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	if (!leaderboards.isTable(category))
		return;
	// leaderboardScoresLoaded clears this flag for the category. The float arguments go through
	// scriptInt; first 1 and count 1 ask only for the top score, as the callers below do.
	leaderboards.getTable(category).setBoolean("loading", true);
	gameCenterLoadScores(m_gameCenter, category, game::scriptInt(first), game::scriptInt(count));
}

void GameLua::getLeaderboardScoresForPlayers()
{
}

// --- the glue's results --------------------------------------------------------------------------------

void GameLua::enableGameCenter(GameCenter* gc, const lang::String& playerID, const lang::String& alias)
{
	// The order matters. m_gameCenter and the new gameCenter table must exist before the two
	// loads, which set loading flags in it and pass m_gameCenter on. Each sign-in replaces the
	// whole table, dropping earlier lists and posted flags.
	m_gameCenter = gc;
	setBoolean("gameCenterEnabled", true);
	lua::LuaTable gameCenter(getState());
	setTable("gameCenter", gameCenter);
	gameCenter.setTable("achievements", lua::LuaTable(getState()));
	gameCenter.setTable("leaderboards", lua::LuaTable(getState()));
	gameCenter.setString("localPlayerID", playerID);
	gameCenter.setString("localPlayerAlias", alias);
	loadLeaderboardCategories();
	loadAchievementDescriptions();
	// The scripts are told last, when both lists already exist and are marked loading.
	callMethod(scriptfunction::ENABLE_GAME_CENTER);
}

void GameLua::loadLeaderboardCategories()
{
	getTable("gameCenter").getTable("leaderboards").setBoolean("loading", true);
	gameCenterLoadCategories(m_gameCenter);
}

void GameLua::loadAchievementDescriptions()
{
	getTable("gameCenter").getTable("achievements").setBoolean("loading", true);
	gameCenterLoadAchievementDescriptions(m_gameCenter);
}

void GameLua::disableGameCenter()
{
	setBoolean("gameCenterEnabled", false);
	setNumber("localPlayerID", 0.f);
	callMethod(scriptfunction::DISABLE_GAME_CENTER);
}

void GameLua::gameCenterNotSupported()
{
	setBoolean("gameCenterEnabled", false);
	// Besides what disableGameCenter does, this records that the service is not supported.
	setBoolean("gameCenterSupported", false);
	setNumber("localPlayerID", 0.f);
	callMethod(scriptfunction::DISABLE_GAME_CENTER);
}

void GameLua::hideLoadingInitGameCenter()
{
	callMethod(scriptfunction::HIDE_LOADING_INIT_GAME_CENTER);
}

void GameLua::hideLoading(const lang::String& kind)
{
	// Any other kind is ignored.
	if (kind == "leaderboard")
		callMethod(scriptfunction::HIDE_LOADING_LEADERBOARDS);
	else if (kind == "achievement")
		callMethod(scriptfunction::HIDE_LOADING_ACHIEVEMENTS);
}

void GameLua::showAchievementPopUp(const lang::String& identifier)
{
	lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
	// The id is stored before the script runs, so the script can read which achievement to show.
	// Marking the entry completed keeps unlockAchievement from reporting it again.
	achievements.setString("showPopUpID", identifier);
	if (achievements.isTable(identifier))
		achievements.getTable(identifier).setBoolean("completed", true);
	callMethod(scriptfunction::SHOW_ACHIEVEMENT_POP_UP);
}

void GameLua::achievementDescriptionsLoaded(const lang::Array<GameCenterAchievement>& descriptions)
{
	// Each description replaces any earlier entry with completed false. Real progress comes from
	// achievementsLoaded, which is why gameCenterLoadAchievements is asked for only after the
	// loop.
	lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
	lua_State* lua = getState()->getLua();
	for (int i = 0; i < descriptions.size(); ++i)
	{
		const GameCenterAchievement& d = descriptions[i];
		lua::LuaTable entry(getState());
		entry.setString("title", d.title);
		entry.setString("achievedText", d.achievedText);
		entry.setBoolean("completed", false);
		achievements.setTable(d.id, entry);

		// The game's own list names the icon: the first entry with this id and an icon gives it.
		const lua::LuaTable gameList = getTable("achievements");
		lua::LuaStackGuard guard(lua);
		lua::pushTable(lua, &gameList);
		gameCenterWalkTable(lua, [&](lua_State* l) {
			// Items whose key is not a string or whose value is not a table are skipped, so
			// array-style items in the game's achievements list never give an icon.
			if (lua_type(l, -2) != LUA_TSTRING || lua_type(l, -1) != LUA_TTABLE)
				return false;
			lua::LuaStackGuard fields(l);
			const int item = lua_gettop(l);
			lua_pushstring(l, "id");
			// The raw gets bypass metatables and leave id at -2 and icon at -1. The inner guard
			// removes both before the next item.
			lua_rawget(l, item);
			lua_pushstring(l, "icon");
			lua_rawget(l, item);
			// For example, item win = {id = "win", icon = "win.png"} with d.id "win" sets
			// entry.icon to "win.png". A non-matching id, or an icon that is not a string, leaves
			// the entry without an icon.
			if (!textEquals(l, -2, d.id) || lua_type(l, -1) != LUA_TSTRING)
				return false;
			entry.setString("icon", gameCenterStringAt(l, -1));
			return true;
		});
	}
	gameCenterLoadAchievements(m_gameCenter);
}

void GameLua::achievementsLoaded(const lang::Array<GameCenterAchievement>& progress)
{
	lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
	for (int i = 0; i < progress.size(); ++i)
	{
		const GameCenterAchievement& p = progress[i];
		// Progress for an id that has no description entry is dropped.
		if (!achievements.isTable(p.id))
			continue;
		lua::LuaTable entry = achievements.getTable(p.id);
		entry.setBoolean("completed", p.completed);
		entry.setBoolean("hidden", p.hidden);
		entry.setNumber("percentComplete", p.percentComplete);
	}
	// Loading ends only after every row is written. achievementsLoadFailed clears the same flag,
	// so it ends in either case.
	achievements.setBoolean("loading", false);
}

void GameLua::achievementsLoadFailed()
{
	getTable("gameCenter").getTable("achievements").setBoolean("loading", false);
}

void GameLua::leaderboardCategoriesLoaded(const lang::Hashtable<lang::String, lang::String>& categories)
{
	lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	// Each category added below asks for its top score, which sets that category's own loading
	// flag.
	leaderboards.setBoolean("loading", false);
	for (lang::Hashtable<lang::String, lang::String>::ConstIterator it(categories); it.hasMore(); it.next())
	{
		lua::LuaTable entry(getState());
		entry.setString("title", it.value());
		entry.setBoolean("posted", false);
		leaderboards.setTable(it.key(), entry);
		// For example, categories {"best" = "Best Score"} give leaderboards.best = {title = "Best
		// Score", posted = false} and a request for rank 1.
		getLeaderboardScoresForRange(it.key(), 1.f, 1.f);
	}
}

void GameLua::highscorePosted(const lang::String& category)
{
	const lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	// Setting posted to true makes postHighscore skip this category until the scripts set it back
	// to false.
	if (leaderboards.isTable(category))
		leaderboards.getTable(category).setBoolean("posted", true);
	if (!isTable("leaderboards"))
		return;
	// Only the game's own categories get their top score refreshed.
	bool listed = false;
	const lua::LuaTable gameList = getTable("leaderboards");
	lua_State* lua = getState()->getLua();
	{
		lua::LuaStackGuard guard(lua);
		lua::pushTable(lua, &gameList);
		gameCenterWalkTable(lua, [&](lua_State* l) {
			// A match needs a string key and a string value equal to category. listed holds the
			// result of the last callback run.
			listed = lua_type(l, -2) == LUA_TSTRING && lua_type(l, -1) == LUA_TSTRING && textEquals(l, -1, category);
			return listed;
		});
	}
	if (listed)
		getLeaderboardScoresForRange(category, 1.f, 1.f);
}

void GameLua::leaderboardScoresLoaded(const lang::Array<GameCenterScore>& scores, const lang::String& category,
	int range, int localRank, int localScore)
{
	lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	// Scores for a category without an entry are dropped, and its loading flag is not touched.
	if (!leaderboards.isTable(category))
		return;
	lua::LuaTable entry = leaderboards.getTable(category);
	entry.setNumber("range", static_cast<float>(range));
	entry.setNumber("localRank", static_cast<float>(localRank));
	entry.setNumber("localScore", static_cast<float>(localScore));
	entry.setBoolean("loading", false);
	for (int i = 0; i < scores.size(); ++i)
	{
		const GameCenterScore& s = scores[i];
		lua::LuaTable row(getState());
		row.setString("playerID", s.playerID);
		row.setString("alias", s.alias);
		row.setNumber("rank", static_cast<float>(s.rank));
		row.setNumber("score", static_cast<float>(s.score));
		row.setString("formattedValue", s.formattedValue);
		row.setString("category", s.category);
		// Rows are keyed by rank, so rank 1 lands at entry[1]. A repeated rank overwrites the
		// earlier row.
		entry.setTable(s.rank, row);
	}
	leaderboards.setTable(category, entry);
	// The indicator script runs only when the scripts set gameCenter.safeToRefresh to exactly
	// true.
	if (booleanIs(getTable("gameCenter"), "safeToRefresh", true))
		callMethod(scriptfunction::SET_INDICATOR_POSITIONS);
}
