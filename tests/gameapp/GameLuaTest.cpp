// The game host's core: what construction publishes, what destruction saves, trails and the vertex list.
#include "HostTestSupport.h"

#include "gameapp/GameLuaFunctionNames.h"
#include "pf/LocalNotifications.h"

#include "box2d/b2_world.h"

#include <set>

namespace
{

using namespace hosttest;

class GameLuaTest : public HostFixture
{
};

TEST_F(GameLuaTest, ConstructionPublishesTheGlobalsAndTheEmptyPlayerTables)
{
	context.width = 480;
	context.height = 320;
	// host() builds the host from context, so the screen size must be set before the first call.
	host();
	EXPECT_EQ(480.f, host()->getNumber("screenWidth"));
	EXPECT_EQ(320.f, host()->getNumber("screenHeight"));
	for (const char* name : {"keyPressed", "keyReleased", "keyHold", "cursor", "multitouchSweep", "multitouchZoom",
			 "clippedText", "objects", "highscores", "settings", "levelStarTable"})
	{
		SCOPED_TRACE(name);
		ASSERT_TRUE(host()->isTable(name));
		if (std::string(name) != "multitouchZoom")
			EXPECT_EQ(0, host()->getTable(name).size());
	}
	// multitouchZoom is the one table that starts with an entry: zoomCoolingTime is -1.
	EXPECT_EQ(-1.f, host()->getTable("multitouchZoom").getNumber("zoomCoolingTime"));
	EXPECT_GT(host()->getString("uniqueDeviceId").length(), 0);
	// The global this names the table that holds it, and _G._G is _G itself.
	run("_G.assert(this == _G.rawget(this, 'this') and _G._G == _G)");
	run("_G.assert(_G.type(_G.WebView) == 'table', 'WebView is published in the interpreter globals')");
	// Building the host records no events.
	EXPECT_TRUE(recorded.events().empty());

	const b2Vec2 gravity = host()->getWorld()->GetGravity();
	EXPECT_EQ(0.f, gravity.x);
	EXPECT_EQ(20.f, gravity.y);
}

TEST_F(GameLuaTest, ThePlayerFilesFillTheirGlobals)
{
	// The player files are written before the first host() call. levelStarLimits.lua fills the
	// levelStarTable global.
	writeSave("highscores.lua", "level1 = 100\n");
	writeSave("settings.lua", "audioEnabled = false\n");
	writeSave("levelStarLimits.lua", "level1 = {1, 2, 3}\n");
	EXPECT_EQ(100.f, host()->getTable("highscores").getNumber("level1"));
	EXPECT_TRUE(host()->getTable("settings").isBoolean("audioEnabled"));
	EXPECT_EQ(3.f, host()->getTable("levelStarTable").getTable("level1").getNumber(3));
}

TEST_F(GameLuaTest, DestructionSavesTheSettingsEvenWhenPlaytimeFails)
{
	const struct
	{
		const char* name;
		const char* script;
		const char* saved;
	} cases[] = {
		{"unchanged settings", "function calculatePlaytime() end", ""},
		{"playtime counted", "function calculatePlaytime() settings.playtime = 42 end", "playtime = 42\n"},
		{"no calculatePlaytime", "settings.sound = true", "sound = true\n"},
		{"calculatePlaytime fails", "settings.sound = true; function calculatePlaytime() error('x') end",
			"sound = true\n"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Removing settings.lua before each case ensures the file read below is the one this
		// case's destruction wrote.
		testsupport::removeTree(documents.file("settings.lua"));
		run(c.script);
		// Dropping game destroys the host, and that is when the settings are saved. The save still
		// happens when calculatePlaytime is missing or raises an error.
		game = nullptr;
		EXPECT_EQ(c.saved, savedPlain("settings.lua"));
	}
}

TEST_F(GameLuaTest, TheHostHearsNotificationsOnlyWhileItLives)
{
	run("function onNote(name) heard = name end");
	pf::LocalNotifications::dispatchNotification("reminder");
	EXPECT_FALSE(host()->isString("heard")) << "no callback is named yet";
	run("setNotificationCallback('onNote')");
	pf::LocalNotifications::dispatchNotification("reminder");
	EXPECT_EQ(std::string("reminder"), host()->getString("heard").c_str());
	// After destruction, dispatching must not reach the freed host.
	game = nullptr;
	// A host that stayed on the listener list would be called here after it was freed.
	pf::LocalNotifications::dispatchNotification("reminder");
}

TEST_F(GameLuaTest, TheFunctionNamesAreUniqueAndCoverWhatIsRegistered)
{
	std::set<std::string> names(GAME_LUA_FUNCTION_NAMES, GAME_LUA_FUNCTION_NAMES + GAME_LUA_FUNCTION_COUNT);
	// The set matches the count only if the name list has no duplicates.
	EXPECT_EQ(static_cast<size_t>(GAME_LUA_FUNCTION_COUNT), names.size());

	// Every function in the host's table after construction is one of the names.
	host();
	lua_State* state = lua->getLua();
	// The host's table is pushed from the registry. lua_next then leaves a key and value on the
	// stack; popping only the value keeps the key for the next lua_next call, and the final pop
	// removes the table.
	lua_rawgeti(state, LUA_REGISTRYINDEX, host()->getReference());
	lua_pushnil(state);
	int functions = 0;
	while (lua_next(state, -2) != 0)
	{
		if (lua_type(state, -1) == LUA_TFUNCTION)
		{
			++functions;
			EXPECT_EQ(1u, names.count(lua_tostring(state, -2))) << lua_tostring(state, -2);
		}
		lua_pop(state, 1);
	}
	lua_pop(state, 1);
	// This guards against the loop passing with nothing checked.
	EXPECT_GT(functions, 0);
}

TEST_F(GameLuaTest, TrailsTakeTurnsInTwoGroupsOfThree)
{
	const GameLua::Trajectories& t = host()->getTrajectories();
	// Before any group starts, members 1 to 3 are slots 0 to 2.
	run("addToTrajectory(2, 1, 1); addPuffToTrajectory(1, 5, 5)");
	EXPECT_EQ(1, t.points[1].size());
	EXPECT_EQ(1, t.puffs[0].size());
	EXPECT_EQ(0, t.points[0].size());

	// With groupStart 3, member 2 and member 2.9 (truncated to 2) both reach slot 4, and member
	// 1.7 reaches slot 3.
	run("startNewTrajectory(); addToTrajectory(2, 2, 2); addToTrajectory(2.9, 3, 3); addToTrajectory(1.7, 4, 4)");
	EXPECT_EQ(3, t.groupStart);
	EXPECT_EQ(2, t.points[4].size());
	EXPECT_EQ(1, t.points[3].size());
	EXPECT_EQ(4.f, t.points[3][0].x);
	EXPECT_EQ(1, t.points[1].size()) << "the other group keeps its points";

	// Each start switches to the other group and empties only that group's points and puffs; the
	// group just left keeps its points.
	run("startNewTrajectory()");
	EXPECT_EQ(0, t.groupStart);
	EXPECT_EQ(0, t.points[1].size());
	EXPECT_EQ(0, t.puffs[0].size());
	EXPECT_EQ(2, t.points[4].size());

	run("startNewTrajectory()");
	EXPECT_EQ(3, t.groupStart);
	EXPECT_EQ(0, t.points[4].size());
}

TEST_F(GameLuaTest, MembersOutsideTheSixSlotsAreIgnored)
{
	const GameLua::Trajectories& t = host()->getTrajectories();
	// Group start 0: member 4 reaches slot 3 of the other group; 0, 7, negative and huge members reach none.
	run("addToTrajectory(4, 1, 1); addToTrajectory(0, 1, 1); addToTrajectory(7, 1, 1);"
		" addToTrajectory(-1, 1, 1); addPuffToTrajectory(3e9, 1, 1); addPuffToTrajectory(0/0, 1, 1)");
	int points = 0;
	int puffs = 0;
	for (int slot = 0; slot < GameLua::Trajectories::SLOTS; ++slot)
	{
		points += t.points[slot].size();
		puffs += t.puffs[slot].size();
	}
	EXPECT_EQ(1, t.points[3].size());
	EXPECT_EQ(1, points);
	EXPECT_EQ(0, puffs);

	// With groupStart 3, member -1.5 truncates to -1, giving 3 - 1 - 1 = slot 1, and member -2.5
	// gives slot 0.
	run("startNewTrajectory(); addToTrajectory(-1.5, 2, 2); addToTrajectory(-2.5, 2, 2)");
	EXPECT_EQ(1, t.points[1].size()) << "member -1.5 counts as -1, slot 1";
	EXPECT_EQ(1, t.points[0].size()) << "member -2.5 counts as -2, slot 0";
}

TEST_F(GameLuaTest, TheVertexListKeepsItsPointsInCallOrder)
{
	// clearVertices drops the (9, 9) point, so only the three later points remain, in call order.
	run("addVertex(9, 9); clearVertices(); addVertex(1, 2); addVertex(3, 4); addVertex(5, 6)");
	const lang::Array<GameLua::Point>& v = host()->getVertices();
	ASSERT_EQ(3, v.size());
	EXPECT_EQ(1.f, v[0].x);
	EXPECT_EQ(4.f, v[1].y);
	EXPECT_EQ(5.f, v[2].x);
}

} // namespace
