// The game's calls to the game service: sign-in, reports, loads and the two views; results go to the game host.
#include "gameapp/GameCenter.h"

#include "gameapp/GameCenterGameData.h"
#include "gameapp/GameCenterSessionDelegate.h"
#include "gameapp/GameLua.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Hashtable.h"
#include "pf/GameService.h"
#include "pf/PlatformInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

/** The service while the player is signed in and a delegate takes the results; else null and requests do nothing. */
pf::GameService* signedInService(GameCenter* gc)
{
	// Null also when gc, its host or the session delegate is missing, so each request below just
	// returns.
	if (!gc || !gc->lua || !gameCenterDelegate)
		return nullptr;
	pf::GameService* service = pf::GameService::get();
	return service && service->localPlayer().authenticated ? service : nullptr;
}

/** A completion that runs f only while the glue still serves the generation of the request. */
template <class... Args, class F>
std::function<void(Args...)> whileCurrent(F f)
{
	// The generation is taken when the completion is made, not when it runs; with no delegate it
	// is 0.
	const unsigned generation = gameCenterDelegate ? gameCenterDelegate->getGeneration() : 0;
	return [generation, f](Args... args) {
		if (GameCenterSessionDelegate::isCurrent(generation))
			f(args...);
	};
}

/** A report's completion: the debug line of its outcome, then succeeded when there was no error. */
pf::GameService::Completion reportCompletion(const char* request, const lang::String& identifier,
	std::function<void()> succeeded)
{
	return whileCurrent<const pf::GameServiceError*>([request, identifier, succeeded](const pf::GameServiceError* error) {
		// Prints, for example, "reportScoreWithCompletionHandler succeeded for <identifier>!"
		// before succeeded runs.
		lang::printDebug("%s %s for %s!\n", request, error ? "failed" : "succeeded", identifier.c_str());
		if (!error)
			succeeded();
	});
}

/** "4.0.2" against "4.1", part by part as numbers. */
int compareVersions(const char* a, const char* b)
{
	// Example: "4.0.2" against "4.1": 4 equals 4, then 0 is below 1, so -1. "4.1" against "4.1.0"
	// gives 0, since the absent part reads as 0.
	while (*a || *b)
	{
		char* endA = nullptr;
		char* endB = nullptr;
		const long partA = strtol(a, &endA, 10);
		const long partB = strtol(b, &endB, 10);
		if (partA != partB)
			return partA < partB ? -1 : 1;
		a = *endA == '.' ? endA + 1 : endA;
		b = *endB == '.' ? endB + 1 : endB;
		// Without this break two texts with no digits, such as "a" and "a", would loop for ever,
		// since strtol moves neither pointer.
		if (a == endA && b == endB)
			break;  // neither moved on: the rest is no number
	}
	return 0;
}

/** The low 32 bits of a 64-bit score, as the host's int takes them. */
int low32(int64_t value)
{
	return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

/** Results go to the delegate's record, not the caller's: the host asks before it holds one. */
void authenticate(bool alerts)
{
	// Unlike the requests, this needs no signed-in player or record.
	pf::GameService* service = pf::GameService::get();
	if (!service || !gameCenterDelegate)
		return;
	// Success only logs; a failure shows an alert, passing alerts through.
	service->authenticate(whileCurrent<const pf::GameServiceError*>([alerts](const pf::GameServiceError* error) {
		if (!error)
		{
			lang::printDebug("authenticateWithCompletionHandler succeeded!\n");
			return;
		}
		lang::printDebug("authenticateWithCompletionHandler failed!\n");
		gameCenterDelegate->showAlert(*error, alerts);
	}));
}

/** Opens a view once the service answers: the host hides its loading sign, then the pump pauses for the view. */
void requestView(GameCenter* gc, pf::GameService::View view)
{
	// With no signed-in service nothing happens, not even hiding the host's loading sign.
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	// The categories are loaded only as a first answer from the service; both lists are ignored.
	service->loadCategories(whileCurrent<const std::vector<lang::String>*, const std::vector<lang::String>*,
		const pf::GameServiceError*>([gc, view](const std::vector<lang::String>*, const std::vector<lang::String>*,
			const pf::GameServiceError* error) {
		// The loading sign is hidden on error too.
		gc->lua->hideLoading(view == pf::GameService::VIEW_LEADERBOARDS ? "leaderboard" : "achievement");
		if (error)
		{
			gameCenterDelegate->showAlert(*error, true);
			return;
		}
		// The pump is paused before the view is shown.
		gameCenterPauseUpdates(gc);
		if (view == pf::GameService::VIEW_LEADERBOARDS)
			gameCenterDelegate->showLeaderboard();
		else
			gameCenterDelegate->showAchievements();
	}));
}

} // namespace

void gameCenterInit(GameCenter* gc, GameApp* app, GameLua* lua, gr::Context* context)
{
	gc->app = app;
	gc->lua = lua;
	gc->context = context;
	// One delegate serves every record: it is made on the first init and reused by later ones
	// until gameCenterRelease deletes it.
	if (!gameCenterDelegate)
		gameCenterDelegate = new GameCenterSessionDelegate();
	// Without the service, or on an OS version below 4.1, no notification is registered and the
	// game is not described.
	if (gameCenterIsAvailable())
	{
		gameCenterDelegate->registerForAuthenticationNotification();
		gameCenterDescribeGame(lua, pf::GameService::get());
	}
	// The record is handed to the delegate last, after its fields are filled.
	gameCenterDelegate->setGameCenter(gc);
}

bool gameCenterIsAvailable()
{
	// Example: "4.0.2" gives false; "4.1" and "5.0" give true.
	return pf::GameService::get() && compareVersions(pf::PlatformInfo::get().osVersion.c_str(), "4.1") >= 0;
}

void gameCenterAuthenticate(GameCenter*)
{
	authenticate(true);
}

void gameCenterAuthenticateQuietly(GameCenter*)
{
	authenticate(false);
}

void gameCenterRelease(GameCenter*)
{
	// The record is ignored: the one shared delegate is deleted, and with it null, signedInService
	// and authenticate return early until a new init.
	delete gameCenterDelegate;
	gameCenterDelegate = nullptr;
}

void gameCenterSetOrientation(GameCenter*, int orientation)
{
	// Before init or after release the orientation is dropped.
	if (gameCenterDelegate)
		gameCenterDelegate->setOrientationType(orientation);
}

void gameCenterShowAchievements(GameCenter* gc)
{
	requestView(gc, pf::GameService::VIEW_ACHIEVEMENTS);
}

void gameCenterShowLeaderboards(GameCenter* gc)
{
	requestView(gc, pf::GameService::VIEW_LEADERBOARDS);
}

void gameCenterLoadCategories(GameCenter* gc)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	// The same load as requestView, but here the two lists are paired into a table for the host.
	service->loadCategories(whileCurrent<const std::vector<lang::String>*, const std::vector<lang::String>*,
		const pf::GameServiceError*>([gc](const std::vector<lang::String>* categories,
			const std::vector<lang::String>* titles, const pf::GameServiceError* error) {
		if (error)
		{
			lang::printDebug("Error in loading leaderboardCategories.\n");
			return;
		}
		lang::Hashtable<lang::String, lang::String> table;
		// The two lists should be as long as each other; the shorter (an absent one is empty) ends the pairs.
		const size_t pairs = categories && titles ? std::min(categories->size(), titles->size()) : 0;
		// Example: three categories and two titles make two pairs.
		for (size_t i = 0; i < pairs; ++i)
			table.put((*categories)[i], (*titles)[i]);
		gc->lua->leaderboardCategoriesLoaded(table);
	}));
}

void gameCenterLoadAchievementDescriptions(GameCenter* gc)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	service->loadAchievementDescriptions(
		whileCurrent<const std::vector<pf::GameServiceAchievementDescription>*, const pf::GameServiceError*>(
			[gc](const std::vector<pf::GameServiceAchievementDescription>* descriptions, const pf::GameServiceError*) {
				// Absent descriptions tell the host nothing; the error argument is not used.
				if (!descriptions)
					return;
				lang::Array<GameCenterAchievement> list;
				for (const pf::GameServiceAchievementDescription& d : *descriptions)
				{
					GameCenterAchievement a;
					a.id = d.identifier;
					a.title = d.title;
					a.achievedText = d.achievedDescription;
					list.add(a);
				}
				gc->lua->achievementDescriptionsLoaded(list);
			}));
}

void gameCenterLoadAchievements(GameCenter* gc)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	service->loadAchievements(whileCurrent<const std::vector<pf::GameServiceAchievement>*, const pf::GameServiceError*>(
		[gc](const std::vector<pf::GameServiceAchievement>* achievements, const pf::GameServiceError* error) {
			if (!achievements)
			{
				// Absent achievements with no error mean a failed load for the host; with an error
				// the host hears nothing.
				if (!error)
					gc->lua->achievementsLoadFailed();
				return;
			}
			lang::Array<GameCenterAchievement> list;
			for (const pf::GameServiceAchievement& progress : *achievements)
			{
				GameCenterAchievement a;
				a.id = progress.identifier;
				a.completed = progress.completed;
				// The percentage is narrowed from double to float.
				a.percentComplete = static_cast<float>(progress.percentComplete);
				a.hidden = progress.hidden;
				list.add(a);
			}
			gc->lua->achievementsLoaded(list);
		}));
}

void gameCenterUnlockAchievement(GameCenter* gc, const lang::String& identifier, float percent)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	lang::printDebug("unlockAchievement: %s\n", identifier.c_str());
	// The host's popup comes only after the report succeeds and while the request's generation is
	// current.
	service->reportAchievement(identifier, percent, reportCompletion("reportAchievementWithCompletionHandler",
		identifier, [gc, identifier] { gc->lua->showAchievementPopUp(identifier); }));
}

void gameCenterPostHighscore(GameCenter* gc, const lang::String& category, double value)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	lang::printDebug("GameCenter : postHighscore: %s, value: %f\n", category.c_str(), value);
	// -2^63 and 2^63 are exact doubles; truncation of anything at or beyond them, or of NaN, is undefined.
	const double limit = 9223372036854775808.0;
	const double truncated = std::trunc(value);
	// Written as a negation so that NaN, which fails every comparison, is refused too. Example:
	// 123.9 gives 123 and is reported; 1e19 is above 2^63 and is not.
	if (!(truncated >= -limit && truncated < limit))
	{
		lang::printDebug("GameCenter : postHighscore: %f is no 64-bit score; not reported\n", value);
		return;
	}
	// The cast is exact here because the truncated value lies in the 64-bit range checked above.
	service->reportScore(category, static_cast<int64_t>(truncated), reportCompletion(
		"reportScoreWithCompletionHandler", category, [gc, category] { gc->lua->highscorePosted(category); }));
}

void gameCenterLoadScores(GameCenter* gc, const lang::String& category, int first, int count)
{
	pf::GameService* service = signedInService(gc);
	if (!service)
		return;
	pf::GameServiceScoreQuery query;
	query.category = category;
	query.first = first;
	query.count = count;
	service->loadScores(query, whileCurrent<const pf::GameServiceScores*, const pf::GameServiceError*>(
		[gc, category](const pf::GameServiceScores* scores, const pf::GameServiceError* error) {
			// An error, no result or an empty list tells the host nothing.
			if (error || !scores || scores->scores.empty())
				return;
			lang::Array<GameCenterScore> list;
			for (const pf::GameServiceScore& s : scores->scores)
			{
				GameCenterScore score;
				score.playerID = s.playerID;
				// Each score is cut to its low 32 bits for the host's int.
				score.score = low32(s.value);
				score.rank = s.rank;
				list.add(score);
			}
			// Without a local player's score both rank and score are passed as 0.
			const int localRank = scores->hasLocalPlayerScore ? scores->localPlayerScore.rank : 0;
			const int localScore = scores->hasLocalPlayerScore ? low32(scores->localPlayerScore.value) : 0;
			gc->lua->leaderboardScoresLoaded(list, category, scores->maxRange, localRank, localScore);
		}));
}
