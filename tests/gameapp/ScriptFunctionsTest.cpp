// The script functions the host calls by name: a game that lacks one is told which, and the README lists them all.
#include "LevelTestSupport.h"
#include "PhysicsHostFixture.h"

#include "gameapp/GameCenter.h"
#include "gameapp/ScriptFunctionNames.h"
#include "lua/LuaException.h"
#include "pf/AlertBoxImpl.h"

#include <functional>
#include <set>
#include <string>

namespace
{

using namespace physicstest;

/** The game's side beside the level's: every other function the host calls, and a game-service table. */
const char* const OTHER_FUNCTIONS = R"(
function updateValues() end
function createStartUpAssets() end
function gamePaused() end
function gameResumed() end
function enableGameCenter() end
function disableGameCenter() end
function hideLoadingInitGameCenter() end
function hideLoadingAchievements() end
function hideLoadingLeaderboards() end
function showAchievementPopUp() end
function setIndicatorPositions() end
function showSystemPopup(title, text) end
gameCenter = { achievements = {}, leaderboards = { total = {} }, safeToRefresh = true }
)";

/** Where the platform has no alert box. */
int noAlertBox(const char*, const char*, const char* const*, int)
{
	// Returning NO_BOX from every call sends showAlertBox down its path for a platform without a
	// box, which is how the SHOW_SYSTEM_POPUP case gets the host to call the script's
	// showSystemPopup.
	return pf::AlertBoxImpl::NO_BOX;
}

class ScriptFunctionsTest : public PhysicsHostFixture
{
protected:
	// Kept as a member because the ENABLE_GAME_CENTER case hands the game its address, so it must
	// outlive that call.
	GameCenter record{};

	void SetUp() override
	{
		PhysicsHostFixture::SetUp();
		REQUIRE_TOOL("7zz");
	}

	void TearDown() override
	{
		// The message box set by the SHOW_SYSTEM_POPUP case is cleared here, before the base
		// teardown, so later tests do not get noAlertBox.
		pf::AlertBoxImpl::setMessageBox(nullptr);
		PhysicsHostFixture::TearDown();
	}

	/** The host with the game logic loaded from the data set: every called function but missing. */
	GameLua* gameWithout(const std::string& missing)
	{
		// The `missing = nil` line comes last, so it removes the function whichever part defined
		// it; for "updateValues" the script ends "... function updateValues() end ... updateValues
		// = nil".
		const std::string logic = std::string(LEVEL_SCRIPT) + OTHER_FUNCTIONS + missing + " = nil\n";
		testsupport::writeFile(bundle.file(GAME_LOGIC_SCRIPT), leveltest::packagedLevel(logic));
		// A fresh game for each case; the loop in the test drops the previous one by setting game
		// to nullptr.
		game = new GameLua(nullptr, resources.ptr(), lua.get(), &context);
		game->loadGameLogic(bundle.file(GAME_LOGIC_SCRIPT).c_str());
		// No gravity and physics on, so the collision cases' boxes move only by the velocity they
		// are given.
		run("setWorldGravity(0, 0) setPhysicsEnabled(true)");
		return game.ptr();
	}

	/** What body printed on standard output and standard error. */
	static std::string printedBy(const std::function<void()>& body)
	{
		// Both streams are captured because the host's message may go to either; the result joins
		// standard output and then standard error.
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		body();
		const std::string out = testing::internal::GetCapturedStdout();
		return out + testing::internal::GetCapturedStderr();
	}
};

TEST_F(ScriptFunctionsTest, AMissingCalledFunctionIsNamedWithTheScript)
{
	// How the host comes to call each function: a call that fails throws; the two whose failure the
	// host reports and survives (loading the logic, ending) print the message instead.
	const struct
	{
		const char* name;
		// Gets the game built without the function; the printed cases do nothing here or drop the
		// game, because loading the logic or destroying the game is what calls their function.
		std::function<void(GameLua*)> call;
		// True: the message is searched for in what was printed. False: the thrown LuaException's
		// message must equal it exactly.
		bool printed;
	} cases[] = {
		{scriptfunction::UPDATE_VALUES, [](GameLua*) {}, true},
		{scriptfunction::CREATE_START_UP_ASSETS, [](GameLua* g) { g->createStartUpAssets(); },
			false},
		{scriptfunction::CALCULATE_PLAYTIME, [this](GameLua*) { game = nullptr; }, true},
		{scriptfunction::UPDATE, [](GameLua* g) { g->update(STEP / 2); }, false},
		{scriptfunction::REMOVE_BLOCKS, [](GameLua* g) { g->update(STEP); }, false},
		{scriptfunction::GLIDER_COLLISION,
			[this](GameLua* g) {
				// Two boxes 0.05 apart, g marked as a glider and moving at 10 toward k; the case
				// relies on one step of STEP bringing them into contact.
				run("createBox('g', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 1)"
					  "createBox('k', '', 1.05, 0, 1, 2, 1, 0.5, 0, true, false, 1)"
					  "objects.world.g.damageFactors = 'glider' setVelocity('g', 10, 0)");
				g->update(STEP);
			},
			false},
		{scriptfunction::BLOCK_COLLISION,
			[this](GameLua* g) {
				// Same layout as the glider case without the glider mark, so the collision goes to
				// the block collision function.
				run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"
					  "createBox('b', '', 1.05, 0, 1, 1, 1, 0.5, 0, true, false, 1) setVelocity('a', 10, 0)");
				g->update(STEP);
			},
			false},
		{scriptfunction::GAME_PAUSED, [](GameLua* g) { g->notifyActivation(false); }, false},
		{scriptfunction::GAME_RESUMED, [](GameLua* g) { g->notifyActivation(true); }, false},
		{scriptfunction::ENABLE_GAME_CENTER,
			[this](GameLua* g) { g->enableGameCenter(&record, "local:ann", "Ann"); }, false},
		{scriptfunction::DISABLE_GAME_CENTER, [](GameLua* g) { g->disableGameCenter(); },
			false},
		{scriptfunction::HIDE_LOADING_INIT_GAME_CENTER,
			[](GameLua* g) { g->hideLoadingInitGameCenter(); }, false},
		{scriptfunction::HIDE_LOADING_ACHIEVEMENTS,
			[](GameLua* g) { g->hideLoading("achievement"); }, false},
		{scriptfunction::HIDE_LOADING_LEADERBOARDS,
			[](GameLua* g) { g->hideLoading("leaderboard"); }, false},
		{scriptfunction::SHOW_ACHIEVEMENT_POP_UP,
			[](GameLua* g) { g->showAchievementPopUp("first_break"); }, false},
		{scriptfunction::SET_INDICATOR_POSITIONS,
			[](GameLua* g) { g->leaderboardScoresLoaded({}, "total", 0, 0, 0); }, false},
		{scriptfunction::SHOW_SYSTEM_POPUP,
			[this](GameLua*) {
				// Set for this case only; TearDown clears it.
				pf::AlertBoxImpl::setMessageBox(noAlertBox);
				run("showAlertBox('Title', 'Text')");
			},
			false},
	};
	// A set, so the last check only finds names of scriptfunction::ALL that have no case; a name
	// given two cases is not caught.
	std::set<std::string> covered;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		covered.insert(c.name);
		const std::string expected = std::string("gamelogic.lua defines no function ") + c.name;
		if (c.printed)
		{
			// gameWithout runs inside printedBy, so a message printed while the logic loads is
			// captured too.
			const std::string printed = printedBy([&] { c.call(gameWithout(c.name)); });
			EXPECT_NE(std::string::npos, printed.find(expected)) << printed;
		}
		else
		{
			GameLua* g = gameWithout(c.name);
			EXPECT_EQ(expected, testsupport::thrownMessage<lua::LuaException>([&] { c.call(g); }));
		}
		// Releases the game before the next case; the CALCULATE_PLAYTIME case has already done so.
		game = nullptr;
	}
	for (const char* name : scriptfunction::ALL)
		EXPECT_EQ(1u, covered.count(name)) << name << " has no case";
}

TEST(ScriptFunctionList, TheReadmeListsEveryFunctionTheHostCalls)
{
	const std::string readme = testsupport::readFile(ENGINE_README);
	const size_t start = readme.find("**Script functions the host calls.**");
	const size_t end = readme.find("The host publishes", start);
	// Checking end alone is enough: a missing heading makes start npos, and find from npos also
	// returns npos.
	ASSERT_NE(std::string::npos, end);
	const std::string list = readme.substr(start, end - start);
	for (const char* name : scriptfunction::ALL)
	{
		// A name counts when written in backticks, either alone (`name`) or followed by an opening
		// parenthesis (`name(`).
		const std::string quoted = std::string("`") + name;
		EXPECT_TRUE(list.find(quoted + "`") != std::string::npos || list.find(quoted + "(") != std::string::npos)
			<< name << " is not in the README's list";
	}
}

} // namespace
