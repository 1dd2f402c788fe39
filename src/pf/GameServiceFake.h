// A game service whose answers a test scripts: errors, absent or empty lists, held-back completions.
#pragma once

#include "pf/GameService.h"
#include "pf/GameServiceObservers.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pf
{

/**
 * Each request answers with what the fields hold when it is made, through
 * pf::MainThreadQueue like any backend; an error, when set, is answered
 * instead of the result. While holdCompletions is set the answers wait until
 * releaseHeld, so a test can deliver them after the requester is gone. The
 * requests are recorded for the test to read.
 */
class GameServiceFake : public GameService
{
public:
	// --- scripted answers ----------------------------------------------------------------------
	GameServicePlayer player;
	/** authenticate signs the player in (and tells the observers) unless it answers an error. */
	std::optional<GameServiceError> authenticateError;
	std::optional<std::vector<lang::String>> categories = std::vector<lang::String>();
	std::optional<std::vector<lang::String>> titles = std::vector<lang::String>();
	std::optional<GameServiceError> categoriesError;
	std::optional<std::vector<GameServiceAchievementDescription>> descriptions =
		std::vector<GameServiceAchievementDescription>();
	std::optional<GameServiceError> descriptionsError;
	std::optional<std::vector<GameServiceAchievement>> achievements = std::vector<GameServiceAchievement>();
	std::optional<GameServiceError> achievementsError;
	std::optional<GameServiceError> reportError;
	std::optional<GameServiceScores> scores = GameServiceScores();
	std::optional<GameServiceError> scoresError;
	bool viewsCanBeMade = true;
	bool holdCompletions = false;

	// --- what was asked ------------------------------------------------------------------------
	int authenticateCalls = 0;
	int categoryLoads = 0;
	int descriptionLoads = 0;
	int achievementLoads = 0;
	std::vector<std::pair<lang::String, double>> reportedAchievements;
	std::vector<std::pair<lang::String, int64_t>> reportedScores;
	std::vector<GameServiceScoreQuery> scoreQueries;
	std::vector<View> viewsShown;
	std::vector<GameServiceLeaderboard> describedLeaderboards;
	std::vector<GameServiceAchievementDescription> describedAchievements;

	// --- controls ------------------------------------------------------------------------------
	/** The player signs in or out elsewhere: the observers hear of it. */
	void signIn();
	void signOut();
	/** The player closes the view on screen; false when none is shown. */
	bool closeView();
	/** Sends the answers held back so far; returns how many. */
	int releaseHeld();
	int observerCount() const { return m_observers.count(); }

	GameServicePlayer localPlayer() override { return player; }
	void authenticate(Completion done) override;
	int addAuthenticationObserver(std::function<void()> observer) override;
	void removeAuthenticationObserver(int handle) override;
	void describeGame(const std::vector<GameServiceLeaderboard>& leaderboards,
		const std::vector<GameServiceAchievementDescription>& achievements) override;
	void loadCategories(CategoriesCompletion done) override;
	void loadAchievementDescriptions(DescriptionsCompletion done) override;
	void loadAchievements(AchievementsCompletion done) override;
	void reportAchievement(const lang::String& identifier, double percentComplete, Completion done) override;
	void reportScore(const lang::String& category, int64_t value, Completion done) override;
	void loadScores(const GameServiceScoreQuery& query, ScoresCompletion done) override;
	bool showView(View view, std::function<void()> closed) override;

private:
	GameServiceObservers m_observers;
	std::vector<std::function<void()>> m_held;
	std::function<void()> m_viewClosed;

	/** Posts the answer, or holds it back. */
	void answer(std::function<void()> task);
	void setSignedIn(bool signedIn);
};

} // pf
