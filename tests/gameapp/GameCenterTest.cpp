// The game-service glue and the host's bridge, through a scripted service and through Lua: what the scripts see.
#include "HostTestSupport.h"

#include "support/Messages.h"

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "gameapp/GameCenter.h"
#include "gameapp/GameCenterSessionDelegate.h"
#include "lua/LuaException.h"
#include "pf/AlertBoxImpl.h"
#include "pf/GameServiceFake.h"
#include "pf/GameServiceLocal.h"
#include "pf/MainThreadQueue.h"
#include "pf/ShellHooks.h"

namespace
{

using namespace hosttest;
using pf::GameService;

/** The frame pump's pause and resume, in order: "P" and "R". */
class PumpRecorder : public framework::OSInterface
{
public:
	// Each pauseUpdates appends "P" and each resumeUpdates appends "R", so the tests compare whole
	// strings: "PRPR" means two views each paused and then resumed, in that order.
	std::string log;

	lang::String getBundlePath() override { return ""; }
	void setResolution(int, int) override {}
	void setOrientation(int) override {}
	void enableIdleTimer(bool) override {}
	bool isAudioDisabled() override { return true; }
	void resumeUpdates() override { log += "R"; }
	void pauseUpdates() override { log += "P"; }
	void setFullScreenMode(bool) override {}
	bool isInFullScreenMode() override { return false; }
	bool captureMouse(bool) override { return false; }
	bool isMouseCaptured() override { return false; }
};

// An App whose OSInterface is the recorder, so the pump's pause and resume calls land in
// PumpRecorder's log; its update ignores the frame.
class PumpedApp : public framework::App
{
public:
	explicit PumpedApp(framework::OSInterface* os) : framework::App(os) {}
	void update(float, gr::Context*) override {}
};

// Each alert is stored as "title|message"; expected entries such as "The network is down.|" show
// the service's error text arriving as the title with an empty message.
std::vector<std::string> g_alerts;
// Orientations given to the status-bar hook, in call order; in the view test, context orientation
// 1 yields 3 when the view closes and orientation 3 yields 4.
std::vector<int> g_statusBars;

// Installed as the message box in SetUp; it ignores the buttons and always answers 0.
int recordAlert(const char* title, const char* message, const char* const*, int)
{
	g_alerts.push_back(std::string(title) + "|" + message);
	return 0;
}

void recordStatusBar(int orientation)
{
	g_statusBars.push_back(orientation);
}

// The domain defaults to the service's own; passing another domain lets a case check that codes
// only count within it, so code 16 of "OtherDomain" still alerts like any other error.
pf::GameServiceError serviceError(int code, const char* text, const char* domain = GameService::ERROR_DOMAIN)
{
	pf::GameServiceError e = GameService::error(code, text);
	e.domain = domain;
	return e;
}

pf::GameServiceScore scoreOf(const char* player, int rank, int64_t value)
{
	pf::GameServiceScore s;
	s.playerID = player;
	s.rank = rank;
	s.value = value;
	return s;
}

class GameCenterTest : public HostFixture
{
protected:
	// Replaced by each scriptAnswers call; the fixture holds a reference while the fake is
	// installed.
	lang::Ptr<pf::GameServiceFake> service;
	PumpRecorder pump;
	std::unique_ptr<PumpedApp> app;
	// The host-side record under test; every test passes its address to gameCenterInit, and
	// TearDown releases it.
	GameCenter record;

	// The queue is emptied before anything can post to it, and the status-bar hook and message box
	// are installed before the globals they fill are cleared, so each test sees only its own
	// calls.
	void SetUp() override
	{
		HostFixture::SetUp();
		pf::MainThreadQueue::clear();
		app.reset(new PumpedApp(&pump));
		pf::ShellHooks hooks;
		hooks.setStatusBarOrientation = &recordStatusBar;
		pf::ShellHooks::install(hooks);
		pf::AlertBoxImpl::setMessageBox(&recordAlert);
		g_alerts.clear();
		g_statusBars.clear();

		// Installs a fresh fake with the default answers; a test may change its fields before
		// startSignedIn.
		scriptAnswers();

		// The game's own lists and the script functions the host calls, each noting its name.
		run("leaderboards = {total = 'total', titles = {total = 'TOTAL SCORE'}}\n"
			"achievements = {firstBreak = {id = 'first_break', icon = 'trophy'}, other = {id = 'all_levels'}}\n"
			"calls = {}\n"
			"for _, name in _G.ipairs({'enableGameCenter', 'disableGameCenter', 'hideLoadingInitGameCenter',\n"
			"    'hideLoadingAchievements', 'hideLoadingLeaderboards', 'showAchievementPopUp',\n"
			"    'setIndicatorPositions'}) do\n"
			"  this[name] = function() calls[#calls + 1] = name end\n"
			"end\n");
	}

	/** A fresh service: the player G:1 "Ann", two categories, two descriptions, progress on one, one score. */
	void scriptAnswers()
	{
		// A new fake per call drops all earlier answers and recorded requests;
		// ProgressAnswersAndCategoryListsOfUnequalLength relies on this to start each case afresh.
		service = new pf::GameServiceFake();
		GameService::install(service.ptr());
		service->player.playerID = "G:1";
		service->player.alias = "Ann";
		service->categories = std::vector<lang::String>{"total", "level1"};
		service->titles = std::vector<lang::String>{"TOTAL SCORE", "FIRST TOWER"};
		service->descriptions = std::vector<pf::GameServiceAchievementDescription>{
			{"first_break", "FIRST BREAK", "YOU BROKE A BLOCK"}, {"all_levels", "TOPPLER", "ALL CLEAR"}};
		pf::GameServiceAchievement progress;
		progress.identifier = "first_break";
		progress.percentComplete = 50.0;
		progress.hidden = true;
		service->achievements = std::vector<pf::GameServiceAchievement>{progress};
		pf::GameServiceScores scores;
		// 2^32 + 7 shows that only the low 32 bits reach the scripts: the entry's score reads 7.
		scores.scores = {scoreOf("G:2", 1, (int64_t(1) << 32) + 7)};
		scores.maxRange = 3;
		scores.hasLocalPlayerScore = true;
		// Rank 2 and value 5 become the leaderboard's localRank and localScore, and maxRange 3
		// becomes its range.
		scores.localPlayerScore = scoreOf("G:1", 2, 5);
		service->scores = scores;

	}

	void TearDown() override
	{
		// The record is released while the service and hooks are still installed; the queue is
		// then cleared so nothing posted in this test runs in the next.
		gameCenterRelease(&record);
		pf::MainThreadQueue::clear();
		GameService::install(nullptr);
		pf::ShellHooks::install(pf::ShellHooks());
		pf::AlertBoxImpl::setMessageBox(nullptr);
		app.reset();
		HostFixture::TearDown();
	}

	/** Runs the queue until it is empty, as the shell does between frames. */
	void pumpQueue()
	{
		// One pass is not always enough, since a delivered answer can post more work, such as the
		// top-score requests after the categories load; the 20-pass bound ends the loop even if
		// the queue keeps refilling.
		for (int pass = 0; pass < 20 && pf::MainThreadQueue::pending() > 0; ++pass)
			pf::MainThreadQueue::runPending();
	}

	/** Start-up as the game application does it, and every answer delivered. */
	void startSignedIn()
	{
		// After a quiet sign-in and a full pump, every start-up answer has been delivered; the
		// script calls and score queries recorded so far are then discarded, so a test sees only
		// its own.
		gameCenterInit(&record, nullptr, host(), &context);
		ASSERT_TRUE(gameCenterIsAvailable());
		gameCenterAuthenticateQuietly(&record);
		pumpQueue();
		calls();
		service->scoreQueries.clear();
	}

	/** A Lua expression's value as tostring gives it. */
	std::string value(const std::string& expr)
	{
		// The value goes through a Lua global, so nil, booleans and numbers come back as text such
		// as "nil", "true" or "50".
		run("__value = _G.tostring(" + expr + ")");
		return host()->getString("__value").c_str();
	}

	/** The script functions the host called since the last look, joined by commas. */
	std::string calls()
	{
		// Reads and empties the list in one chunk, so a second read straight after the first gives
		// "".
		run("__calls = _G.table.concat(calls, ',') calls = {}");
		return host()->getString("__calls").c_str();
	}

	// Each recorded score query as "category:first+count", joined by spaces, e.g. "total:1+10" for
	// first 1 and count 10; the record is cleared after reading.
	std::string queries()
	{
		std::string text;
		for (const pf::GameServiceScoreQuery& q : service->scoreQueries)
			text += std::string(text.empty() ? "" : " ") + q.category.c_str() + ":" + std::to_string(q.first) + "+"
				+ std::to_string(q.count);
		service->scoreQueries.clear();
		return text;
	}
};

TEST_F(GameCenterTest, SignInGivesTheScriptsAFreshTableThatTheAnswersFill)
{
	gameCenterInit(&record, nullptr, host(), &context);
	// Before sign-in neither global exists.
	EXPECT_EQ("nil nil", value("gameCenterEnabled") + " " + value("gameCenter"));
	// The sign-in answer is posted to the main-thread queue, so no script function runs until the
	// queue is run.
	gameCenterAuthenticateQuietly(&record);
	EXPECT_EQ("", calls()) << "nothing inside the request";

	// One pass delivers the sign-in only: the player fields are set, but both loading flags stay
	// true until the later answers are pumped.
	pf::MainThreadQueue::runPending();
	EXPECT_EQ("enableGameCenter,hideLoadingInitGameCenter", calls());
	EXPECT_EQ("true G:1 Ann", value("gameCenterEnabled") + " " + value("gameCenter.localPlayerID") + " "
		+ value("gameCenter.localPlayerAlias"));
	EXPECT_EQ("true true", value("gameCenter.leaderboards.loading") + " " + value("gameCenter.achievements.loading"));

	pumpQueue();
	EXPECT_EQ("false false", value("gameCenter.leaderboards.loading") + " " + value("gameCenter.achievements.loading"));
	// One top-score request per category; the score's value arrives as its low 32 bits.
	EXPECT_EQ("TOTAL SCORE false false", value("gameCenter.leaderboards.total.title") + " "
		+ value("gameCenter.leaderboards.total.posted") + " " + value("gameCenter.leaderboards.total.loading"));
	// range is the answer's maxRange 3; localRank and localScore come from the local player's
	// score.
	EXPECT_EQ("3 2 5", value("gameCenter.leaderboards.total.range") + " "
		+ value("gameCenter.leaderboards.total.localRank") + " " + value("gameCenter.leaderboards.total.localScore"));
	// The alias is an empty string, not nil, hence the trailing space in the expected text.
	EXPECT_EQ("G:2 1 7 ", value("gameCenter.leaderboards.total[1].playerID") + " "
		+ value("gameCenter.leaderboards.total[1].rank") + " " + value("gameCenter.leaderboards.total[1].score") + " "
		+ value("gameCenter.leaderboards.total[1].alias"));
	EXPECT_EQ("FIRST TOWER", value("gameCenter.leaderboards.level1.title"));
	// Descriptions, the icon from the game's own list, then the progress.
	EXPECT_EQ("FIRST BREAK|YOU BROKE A BLOCK|trophy|false|true|50",
		value("gameCenter.achievements.first_break.title") + "|"
			+ value("gameCenter.achievements.first_break.achievedText") + "|"
			+ value("gameCenter.achievements.first_break.icon") + "|"
			+ value("gameCenter.achievements.first_break.completed") + "|"
			+ value("gameCenter.achievements.first_break.hidden") + "|"
			+ value("gameCenter.achievements.first_break.percentComplete"));
	// all_levels has no icon in the game's list and no progress from the service, so both fields
	// are nil.
	EXPECT_EQ("nil nil", value("gameCenter.achievements.all_levels.icon") + " "
		+ value("gameCenter.achievements.all_levels.percentComplete"));
	// The progress is asked for only once during start-up.
	EXPECT_EQ(1, service->achievementLoads);
	// The game's lists went to the service once, at start-up.
	ASSERT_EQ(1u, service->describedLeaderboards.size());
	EXPECT_EQ("TOTAL SCORE", std::string(service->describedLeaderboards[0].title.c_str()));
	EXPECT_EQ(2u, service->describedAchievements.size());
}

TEST_F(GameCenterTest, SigningOutKeepsTheTableAndSigningInAgainReplacesIt)
{
	startSignedIn();
	run("gameCenter.mine = 1");
	// A sign-out notification disables the scripts, sets the global localPlayerID to 0 and leaves
	// the gameCenter table as it was, including the field the script added.
	service->signOut();
	pumpQueue();
	EXPECT_EQ("disableGameCenter,hideLoadingInitGameCenter", calls());
	EXPECT_EQ("false 0 G:1 1", value("gameCenterEnabled") + " " + value("localPlayerID") + " "
		+ value("gameCenter.localPlayerID") + " " + value("gameCenter.mine"));

	// Signing in again builds a new table, so the script's own field is gone.
	service->signIn();
	pumpQueue();
	EXPECT_EQ("enableGameCenter,hideLoadingInitGameCenter", calls());
	EXPECT_EQ("true nil", value("gameCenterEnabled") + " " + value("gameCenter.mine"));

	// Signing in while signed in changes nothing: only the notification enables.
	gameCenterAuthenticate(&record);
	pumpQueue();
	EXPECT_EQ("", calls());
}

TEST_F(GameCenterTest, SignInErrorsFollowTheAlertPolicy)
{
	struct Case
	{
		const char* what;
		pf::GameServiceError error;
		bool alerts;
		const char* alert;
		const char* calls;
	};
	// Cancelled and in-progress never alert, even with alerts on; other errors alert only through
	// gameCenterAuthenticate, with the code matched within its domain; only not-supported calls
	// disableGameCenter; no case creates the gameCenter table.
	const Case cases[] = {
		{"cancelled", serviceError(GameService::ERROR_CANCELLED, "Cancelled."), true, "", ""},
		{"in progress", serviceError(GameService::ERROR_AUTHENTICATION_IN_PROGRESS, "Busy."), true, "", ""},
		{"other error with alerts", serviceError(3, "The network is down."), true, "The network is down.|", ""},
		{"other error, quiet", serviceError(3, "The network is down."), false, "", ""},
		{"code 16 of another domain", serviceError(16, "Elsewhere.", "OtherDomain"), true, "Elsewhere.|", ""},
		{"not supported, quiet", serviceError(GameService::ERROR_NOT_SUPPORTED, "No."), false, "", "disableGameCenter"},
	};
	for (const Case& c : cases)
	{
		// The same record is initialised again for each case; the last case, not supported, leaves
		// the state that the checks after the loop read.
		gameCenterInit(&record, nullptr, host(), &context);
		g_alerts.clear();
		service->authenticateError = c.error;
		if (c.alerts)
			gameCenterAuthenticate(&record);
		else
			gameCenterAuthenticateQuietly(&record);
		pumpQueue();
		EXPECT_EQ(c.alert, g_alerts.empty() ? std::string() : g_alerts[0]) << c.what;
		EXPECT_EQ(c.calls, calls()) << c.what;
		EXPECT_EQ("nil", value("gameCenter")) << c.what;
	}

	// Not supported is for good: the notification is no longer heard.
	EXPECT_EQ("false false 0", value("gameCenterSupported") + " " + value("gameCenterEnabled") + " "
		+ value("localPlayerID"));
	// After not-supported the host stops observing the service, so a later sign-in calls nothing.
	EXPECT_EQ(0, service->observerCount());
	service->signIn();
	pumpQueue();
	EXPECT_EQ("", calls());
}

TEST_F(GameCenterTest, AvailabilityNeedsTheServiceAndVersion41)
{
	// Versions compare by number in each component, not as text: "10.0" passes and "4.0.2" fails
	// against 4.1.
	const std::pair<const char*, bool> versions[] = {
		{"4.0.2", false}, {"4.1", true}, {"4.2", true}, {"10.0", true}, {"3.2", false}, {"4.1.1", true}};
	for (const auto& v : versions)
	{
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.osVersion = v.first;
		pf::PlatformInfo::set(info);
		EXPECT_EQ(v.second, gameCenterIsAvailable()) << v.first;
	}

	// Unavailable: no listening, so a sign-in enables nothing.
	pf::PlatformInfo info = pf::PlatformInfo::get();
	// Below 4.1 the host does not register as an observer, so the service's sign-in reaches no
	// script.
	info.osVersion = "4.0";
	pf::PlatformInfo::set(info);
	gameCenterInit(&record, nullptr, host(), &context);
	EXPECT_EQ(0, service->observerCount());
	service->signIn();
	pumpQueue();
	EXPECT_EQ("", calls());

	// With the game.service setting off and no service installed, availability is false even on
	// 4.1.
	info.osVersion = "4.1";
	info.setSetting("game.service", "off");
	pf::PlatformInfo::set(info);
	GameService::install(nullptr);
	EXPECT_FALSE(gameCenterIsAvailable());
}

TEST_F(GameCenterTest, PostHighscoreReportsOncePerSignInTruncatedToAWhole64BitScore)
{
	startSignedIn();
	// A true third argument skips the report altogether.
	run("postHighscore('total', 1234.9, true)");
	EXPECT_TRUE(service->reportedScores.empty()) << "skip";

	// 1234.9 is cut to 1234 before it is reported.
	run("postHighscore('total', 1234.9, false)");
	ASSERT_EQ(1u, service->reportedScores.size());
	EXPECT_EQ(1234, service->reportedScores[0].second);
	// posted only turns true when the answer arrives, so a second post made before that is still
	// reported.
	run("postHighscore('total', 99, false)");
	EXPECT_EQ(2u, service->reportedScores.size()) << "still in flight: posted is false";
	pumpQueue();
	// Posted, and the game's own category gets its top score again.
	EXPECT_EQ("true", value("gameCenter.leaderboards.total.posted"));
	// Each of the two answers asks again for the top score of total: first 1, count 1.
	EXPECT_EQ("total:1+1 total:1+1", queries());
	run("postHighscore('total', 5, false)");
	// Once posted is true, further posts for the category are not reported.
	EXPECT_EQ(2u, service->reportedScores.size()) << "posted once already";

	// level1 is a category of the service but not in the game's leaderboards list, so its answer
	// sets posted without asking for a refresh.
	run("postHighscore('level1', 5, false)");
	pumpQueue();
	EXPECT_EQ("true", value("gameCenter.leaderboards.level1.posted"));
	EXPECT_EQ("", queries()) << "not in the game's list: no refresh";

	// Numbers the scripts can make: only whole 64-bit values are reported.
	const std::pair<const char*, std::optional<int64_t>> scores[] = {
		{"-5.5", -5}, {"2^62", int64_t(1) << 62}, {"0/0", std::nullopt}, {"1/0", std::nullopt},
		{"-1/0", std::nullopt}, {"2^63", std::nullopt}, {"-2^63", INT64_MIN}};
	// Fractions are cut toward zero (-5.5 gives -5); NaN, both infinities and 2^63 lie outside
	// int64 and are not reported, while -2^63 is INT64_MIN and is.
	for (const auto& s : scores)
	{
		service->reportedScores.clear();
		// posted is reset in each case, so the once-per-sign-in rule does not block the report.
		run(std::string("gameCenter.leaderboards.total.posted = false postHighscore('total', ") + s.first + ", false)");
		if (s.second)
		{
			ASSERT_EQ(1u, service->reportedScores.size()) << s.first;
			EXPECT_EQ(*s.second, service->reportedScores[0].second) << s.first;
		}
		else
		{
			EXPECT_TRUE(service->reportedScores.empty()) << s.first;
		}
	}
}

TEST_F(GameCenterTest, AnUnlockedAchievementIsReportedOnceAndPopsUp)
{
	startSignedIn();
	// The second argument is required but takes no part in the report; an unlock always reports
	// 100 percent.
	run("unlockAchievement('first_break', 'ignored')");
	ASSERT_EQ(1u, service->reportedAchievements.size());
	EXPECT_EQ(100.0, service->reportedAchievements[0].second);
	pumpQueue();
	// The answer sets showPopUpID to the achievement, marks it completed and calls
	// showAchievementPopUp.
	EXPECT_EQ("showAchievementPopUp", calls());
	EXPECT_EQ("first_break true", value("gameCenter.achievements.showPopUpID") + " "
		+ value("gameCenter.achievements.first_break.completed"));

	// A completed achievement and one without a description are not reported, so the count stays
	// at one.
	run("unlockAchievement('first_break', '') unlockAchievement('undescribed', '')");
	EXPECT_EQ(1u, service->reportedAchievements.size()) << "completed or undescribed";
	EXPECT_THROW(run("unlockAchievement('all_levels')"), lua::LuaException) << "the second argument is required";

	// A failed report changes nothing.
	service->reportError = serviceError(3, "Down.");
	// With reportError set, the answer calls no pop-up and leaves completed false.
	run("unlockAchievement('all_levels', '')");
	pumpQueue();
	EXPECT_EQ("", calls());
	EXPECT_EQ("false", value("gameCenter.achievements.all_levels.completed"));
}

TEST_F(GameCenterTest, ProgressAnswersAndCategoryListsOfUnequalLength)
{
	struct Case
	{
		const char* what;
		std::function<void()> script;
		const char* loading;
		const char* titles;
	};
	// Missing progress without an error ends the loading; with an error, loading stays true;
	// progress for an id without a description creates no entry; titles pair with categories by
	// position, and each check reads nil when the entry or its title is missing.
	const Case cases[] = {
		{"no progress at all", [&] { service->achievements.reset(); }, "false", "TOTAL SCORE FIRST TOWER"},
		{"no progress, with an error",
			[&] {
				service->achievements.reset();
				service->achievementsError = serviceError(3, "Down.");
			},
			"true", "TOTAL SCORE FIRST TOWER"},
		{"progress for an undescribed achievement",
			[&] {
				pf::GameServiceAchievement p;
				p.identifier = "ghost";
				service->achievements = std::vector<pf::GameServiceAchievement>{p};
			},
			"false", "TOTAL SCORE FIRST TOWER"},
		{"fewer titles than categories", [&] { service->titles = std::vector<lang::String>{"ONLY"}; }, "false",
			"ONLY nil"},
		{"no titles", [&] { service->titles.reset(); }, "false", "nil nil"},
	};
	for (const Case& c : cases)
	{
		// A fresh fake per case, changed by the case's lambda before start-up.
		scriptAnswers();
		c.script();
		startSignedIn();
		EXPECT_EQ(c.loading, value("gameCenter.achievements.loading")) << c.what;
		EXPECT_EQ("nil", value("gameCenter.achievements.ghost")) << c.what;
		EXPECT_EQ(c.titles, value("gameCenter.leaderboards.total and gameCenter.leaderboards.total.title") + " "
			+ value("gameCenter.leaderboards.level1 and gameCenter.leaderboards.level1.title")) << c.what;
		// Released so that the next case's start-up begins on a fresh record.
		gameCenterRelease(&record);
	}
}

TEST_F(GameCenterTest, ScoreRangesTruncateAndRepeatedRanksKeepTheLast)
{
	startSignedIn();
	pf::GameServiceScores scores;
	scores.scores = {scoreOf("G:3", 4, 10), scoreOf("G:4", 4, 20)};
	scores.maxRange = 9;
	service->scores = scores;
	// The range 1.9 to 10.7 is cut to 1 and 10, giving first 1 and count 10 - 1 + 1 = 10, as the
	// query shows.
	run("gameCenter.safeToRefresh = true getLeaderboardScoresForRange('total', 1.9, 10.7)");
	EXPECT_EQ("true", value("gameCenter.leaderboards.total.loading"));
	EXPECT_EQ("total:1+10", queries());
	pumpQueue();
	// Both scores hold rank 4 and the later one, G:4 with 20, wins; this answer has no local
	// score, so localRank and localScore become 0, and range is maxRange 9.
	EXPECT_EQ("G:4 20 0 0 9", value("gameCenter.leaderboards.total[4].playerID") + " "
		+ value("gameCenter.leaderboards.total[4].score") + " " + value("gameCenter.leaderboards.total.localRank")
		+ " " + value("gameCenter.leaderboards.total.localScore") + " " + value("gameCenter.leaderboards.total.range"));
	EXPECT_EQ("G:2", value("gameCenter.leaderboards.total[1].playerID")) << "ranks outside the range stay";
	// A delivered range answer calls setIndicatorPositions.
	EXPECT_EQ("setIndicatorPositions", calls());

	// An empty answer and an unknown category change nothing; the entry keeps loading.
	service->scores->scores.clear();
	// The unknown category sends no query; the empty answer for total leaves loading true and
	// calls nothing.
	run("getLeaderboardScoresForRange('total', 1, 1) getLeaderboardScoresForRange('nope', 1, 1)");
	EXPECT_EQ("total:1+1", queries());
	pumpQueue();
	EXPECT_EQ("true", value("gameCenter.leaderboards.total.loading"));
	EXPECT_EQ("", calls());
}

TEST_F(GameCenterTest, ViewsPauseThePumpUntilTheyCloseAndTurnTheStatusBar)
{
	startSignedIn();
	// The status bar is set only when the view closes: orientation 1 gives 3 here and orientation
	// 3 gives 4 below.
	context.orientation = 1;
	run("showLeaderboards()");
	// Nothing pauses inside the script call; the pause comes with the queued answer.
	EXPECT_EQ("", pump.log);
	pumpQueue();
	EXPECT_EQ("hideLoadingLeaderboards", calls());
	EXPECT_EQ("P", pump.log);
	ASSERT_EQ(1u, service->viewsShown.size());
	EXPECT_TRUE(gameCenterDelegate->isShowingLeaderboard());
	// Closing the view resumes the pump and sets the status bar.
	ASSERT_TRUE(service->closeView());
	pumpQueue();
	EXPECT_EQ("PR", pump.log);
	EXPECT_FALSE(gameCenterDelegate->isShowingLeaderboard());
	EXPECT_EQ(std::vector<int>{3}, g_statusBars);

	context.orientation = 3;
	run("showAchievements()");
	pumpQueue();
	EXPECT_EQ("hideLoadingAchievements", calls());
	EXPECT_TRUE(gameCenterDelegate->isShowingAchievements());
	service->closeView();
	pumpQueue();
	EXPECT_EQ("PRPR", pump.log);
	EXPECT_EQ((std::vector<int>{3, 4}), g_statusBars);

	// A view that cannot be made leaves the pump running.
	service->viewsCanBeMade = false;
	// The loading sign is still hidden, but since no view is shown, the pump is not paused.
	run("showLeaderboards()");
	pumpQueue();
	EXPECT_EQ("hideLoadingLeaderboards", calls());
	EXPECT_EQ("PRPRPR", pump.log);
	EXPECT_FALSE(gameCenterDelegate->isShowingLeaderboard());

	// An error: the loading sign goes, the alert comes, the game never pauses.
	service->categoriesError = serviceError(3, "No connection.");
	// The failing category load shows its text as an alert and never pauses the pump.
	run("showAchievements()");
	pumpQueue();
	EXPECT_EQ("hideLoadingAchievements", calls());
	EXPECT_EQ(std::vector<std::string>{"No connection.|"}, g_alerts);
	EXPECT_EQ("PRPRPR", pump.log);
}

TEST_F(GameCenterTest, WithoutARecordTheScriptsCanOnlySignIn)
{
	service->player.authenticated = true;  // signed in, but the host never heard of it
	gameCenterInit(&record, nullptr, host(), &context);
	// Without a signed-in record, none of these entry points loads, reports, queries, pauses or
	// calls a script, even though the service itself reports the player as signed in.
	run("showLeaderboards() showAchievements() postHighscore('total', 1, false) unlockAchievement('first_break', '')"
		" getLeaderboardScoresForRange('total', 1, 1) getLeaderboardScoresForPlayers()");
	pumpQueue();
	EXPECT_EQ(0, service->categoryLoads);
	EXPECT_TRUE(service->reportedScores.empty());
	EXPECT_TRUE(service->reportedAchievements.empty());
	EXPECT_TRUE(service->scoreQueries.empty());
	EXPECT_EQ("", pump.log + calls());

	// initGameCenter still reaches the service's authentication.
	run("initGameCenter()");
	EXPECT_EQ(1, service->authenticateCalls);
}

TEST_F(GameCenterTest, AnswersArrivingAfterReleaseAreDropped)
{
	startSignedIn();
	// Held completions wait until releaseHeld, which returns how many it let go: here the post,
	// the unlock and the view.
	service->holdCompletions = true;
	run("postHighscore('total', 10, false) unlockAchievement('first_break', '') showLeaderboards()");
	gameCenterRelease(&record);
	// The released answers arrive after gameCenterRelease, so they set no flag, call no script and
	// pause nothing.
	EXPECT_EQ(3, service->releaseHeld());
	pumpQueue();
	EXPECT_EQ("", pump.log + calls());
	EXPECT_EQ("false false", value("gameCenter.leaderboards.total.posted") + " "
		+ value("gameCenter.achievements.first_break.completed"));

	// The same with the host gone as well: a delivered answer would touch a freed object.
	gameCenterInit(&record, nullptr, host(), &context);
	// The sign-in is delivered before holding again, so only the post's answer is held.
	service->signIn();
	service->holdCompletions = false;
	pumpQueue();
	service->holdCompletions = true;
	run("gameCenter.leaderboards.total.posted = false postHighscore('total', 10, false)");
	gameCenterRelease(&record);
	// The fixture's game is dropped before the held answer is released, and pumping must not reach
	// it.
	game = nullptr;
	EXPECT_EQ(1, service->releaseHeld());
	pumpQueue();
	EXPECT_EQ("", pump.log);
}

TEST_F(GameCenterTest, AnswersToTheRequestsOfAnEarlierRecordAreDropped)
{
	startSignedIn();
	service->holdCompletions = true;
	run("gameCenter.safeToRefresh = true postHighscore('total', 10, false) unlockAchievement('first_break', '')"
		" showLeaderboards() getLeaderboardScoresForRange('total', 1, 1)");
	// Initialising a second record makes the first record's four held answers stale; pumping them
	// changes no flag, calls nothing and leaves total loading.
	GameCenter second;
	gameCenterInit(&second, nullptr, host(), &context);
	EXPECT_EQ(4, service->releaseHeld());
	pumpQueue();
	EXPECT_EQ("", pump.log + calls());
	EXPECT_EQ("false false true", value("gameCenter.leaderboards.total.posted") + " "
		+ value("gameCenter.achievements.first_break.completed") + " " + value("gameCenter.leaderboards.total.loading"));
}

TEST_F(GameCenterTest, AViewOfAnOldRecordResumesThePumpOnceAndItsCloseIsDropped)
{
	startSignedIn();
	run("showLeaderboards()");
	pumpQueue();
	EXPECT_EQ("P", pump.log);
	GameCenter second;
	// The new record forgets the open view: the pump resumes at once, the later close neither
	// resumes again nor sets the status bar.
	gameCenterInit(&second, nullptr, host(), &context);
	EXPECT_FALSE(gameCenterDelegate->isShowingLeaderboard());
	EXPECT_EQ("PR", pump.log) << "the forgotten view holds the game no longer";
	service->closeView();
	pumpQueue();
	EXPECT_EQ("PR", pump.log);
	EXPECT_TRUE(g_statusBars.empty());
}

TEST_F(GameCenterTest, BrokenScriptTablesRaiseTheTableError)
{
	startSignedIn();
	run("gameCenter.leaderboards = 5");
	// The host's answer handlers are called directly to show that a wrong type in the scripts'
	// tables throws a LuaException naming the key and both types.
	lang::Hashtable<lang::String, lang::String> categories;
	EXPECT_EQ("Tried to get value leaderboards from table, but type was NUMBER instead of TABLE",
		testsupport::thrownMessage<lua::LuaException>([&] { host()->leaderboardCategoriesLoaded(categories); }));

	run("achievements = nil");
	lang::Array<GameCenterAchievement> descriptions;
	descriptions.add(GameCenterAchievement());
	EXPECT_EQ("Tried to get value achievements from table, but type was NIL instead of TABLE",
		testsupport::thrownMessage<lua::LuaException>([&] { host()->achievementDescriptionsLoaded(descriptions); }));
}

/** The demo game's own data files on the local service: a score reported, kept across a restart, and shown. */
class GameCenterLocalTest : public GameCenterTest
{
protected:
	lang::Ptr<pf::GameServiceLocal> local;

	// The base SetUp runs first, so the local service replaces the fake and the demo's data files
	// replace the leaderboards and achievements the base set up in Lua.
	void SetUp() override
	{
		GameCenterTest::SetUp();
		restartService();
		// The start-up loads the leaderboards into a table of their own and the achievements into the globals.
		lua::LuaTable leaderboards(lua.get());
		runDataFile("leaderboards.lua", &leaderboards);
		host()->setTable("leaderboards", leaderboards);
		runDataFile("achievements.lua", host());
	}

	// A restart is a new GameServiceLocal for the same player; the restart test expects the score
	// posted to the earlier instance to come back.
	void restartService()
	{
		local = new pf::GameServiceLocal("local:ann", "Ann");
		GameService::install(local.ptr());
	}

	void runDataFile(const std::string& name, lua::LuaTable* into)
	{
		// The source tree's data folder, found from this test folder's expected pictures.
		const std::string text = testsupport::readFile(std::string(ENGINE_GR_EXPECTED_DIR) + "/../../../data/scripts/iphone/"
			+ name);
		// readFile yields "<missing>" when the file cannot be read.
		ASSERT_NE("<missing>", text) << name;
		// The "=" prefix makes Lua use the file name as given in its error messages.
		lua->compileAndRun(text.data(), static_cast<int>(text.size()), ("=" + name).c_str(), into);
	}
};

TEST_F(GameCenterLocalTest, TheDemoGamesScoreIsKeptAcrossARestartAndShownOnTheLeaderboard)
{
	startSignedIn();
	EXPECT_EQ("TOTAL SCORE false", value("gameCenter.leaderboards.total.title") + " "
		+ value("gameCenter.leaderboards.total.posted"));
	run("postHighscore('total', 4321, false) unlockAchievement('first_break', '')");
	pumpQueue();
	EXPECT_EQ("4321 4321 true", value("gameCenter.leaderboards.total[1].score") + " "
		+ value("gameCenter.leaderboards.total.localScore") + " "
		+ value("gameCenter.achievements.first_break.completed"));

	gameCenterRelease(&record);
	restartService();
	startSignedIn();
	// After the restart the kept score is the only one: rank 1 in a range of 1.
	EXPECT_EQ("4321 1 1 true", value("gameCenter.leaderboards.total[1].score") + " "
		+ value("gameCenter.leaderboards.total.localRank") + " " + value("gameCenter.leaderboards.total.range") + " "
		+ value("gameCenter.achievements.first_break.completed"));
	// The achieved text now comes from the demo's achievements file, not from the fake's
	// descriptions.
	EXPECT_EQ("YOU BROKE YOUR FIRST BLOCK", value("gameCenter.achievements.first_break.achievedText"));

	// The local service shows its leaderboard as an alert box titled "Leaderboards" with lines of
	// rank, alias and score; the pump is paused and resumed around it.
	run("showLeaderboards()");
	pumpQueue();
	ASSERT_EQ(1u, g_alerts.size());
	EXPECT_EQ(0u, g_alerts[0].find("Leaderboards|"));
	EXPECT_NE(std::string::npos, g_alerts[0].find("TOTAL SCORE\n  1. Ann  4321\n")) << g_alerts[0];
	EXPECT_EQ("PR", pump.log) << "the box closed: the game runs again";
}

} // namespace
