// The game service of a desktop without an online one: the desktop user plays, the documents folder keeps the records.
#pragma once

#include "pf/GameService.h"
#include "pf/GameServiceObservers.h"

#include <string>
#include <utility>
#include <vector>

namespace pf
{

/**
 * The player is the desktop user, signed in by the first authentication (the
 * game's quiet sign-in at launch). Scores (the best per player and
 * leaderboard) and achievement progress live in FILE_NAME in the documents
 * folder, one record per line, fields separated by tabs:
 *
 *   score <category> <playerID> <alias> <value>
 *   achievement <playerID> <identifier> <percent complete>
 *
 * with texts escaped as pf::appendEscapedField does. Lines starting with '#'
 * are comments; lines this version does not know are written back unchanged.
 * The file is replaced atomically at every report. The leaderboards and
 * achievements are those the game describes (describeGame); the views are a
 * message box over the paused game, which closes at once where no box can be
 * shown.
 */
class GameServiceLocal : public GameService
{
public:
	static const char* const FILE_NAME;
	/** A larger file is not read, and then not replaced either. */
	static const int MAX_FILE_BYTES = 1 << 20;
	/** Scores per leaderboard in the leaderboard view. */
	static const int VIEW_SCORES = 10;

	GameServiceLocal(const lang::String& playerID, const lang::String& alias);

	/** The service for the user running the program. */
	static GameServiceLocal* forDesktopUser();

	GameServicePlayer localPlayer() override;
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

	/** The text of a view as the box shows it. */
	lang::String viewText(View view);

private:
	struct Store
	{
		std::vector<GameServiceScore> scores;
		std::vector<std::pair<lang::String, GameServiceAchievement>> progress; // player, progress
		std::vector<std::string> unknownLines;
		/** The file exists but could not be read: it must not be replaced. */
		bool unreadable = false;
	};

	GameServicePlayer m_player;
	bool m_loaded = false;
	Store m_store;
	std::vector<GameServiceLeaderboard> m_leaderboards;
	std::vector<GameServiceAchievementDescription> m_achievements;
	GameServiceObservers m_observers;

	void load();
	/** Writes the store; on failure fills *error and leaves the old file. */
	bool save(GameServiceError* error);
	/** Saves the changed store and answers done; on failure the store goes back to before. */
	void saveOrUndo(const Store& before, Completion done);
	/** True, with *error filled, when a report with this identifier must be refused. */
	bool refuse(const lang::String& identifier, bool known, GameServiceError* error) const;
	/** The category's scores, best first. */
	std::vector<GameServiceScore> ranked(const lang::String& category) const;
	GameServiceAchievement* progressOf(const lang::String& identifier);
};

} // pf
