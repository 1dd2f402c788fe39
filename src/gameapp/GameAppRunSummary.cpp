// The game's account of a run for the shell's summary: what the scripts counted in their table "demoStats".
#include "gameapp/GameApp.h"
#include "gameapp/GameLua.h"
#include "game/ScriptNumber.h"

#include <cstdio>

lang::String GameApp::describeRun()
{
	// The scripts keep { level, score, blocksBroken, gliders } of the last level played, counted from its
	// start; other games keep none. The line names that level before its counts, so none reads as the run's.
	if (!m_host || !m_host->isTable("demoStats"))
		return lang::String();
	const lua::LuaTable stats = m_host->getTable("demoStats");
	const lang::String level = stats.isString("level") ? stats.getString("level") : lang::String();
	if (level.length() == 0)
		return "no level played";
	char counts[128];
	snprintf(counts, sizeof(counts), ": score %d, blocks broken %d, gliders %d",
		stats.isNumber("score") ? game::scriptInt(stats.getNumber("score")) : 0,
		stats.isNumber("blocksBroken") ? game::scriptInt(stats.getNumber("blocksBroken")) : 0,
		stats.isNumber("gliders") ? game::scriptInt(stats.getNumber("gliders")) : 0);
	return "last level played " + level + counts;
}
