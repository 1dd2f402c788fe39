// The game service: a signed-in player, leaderboards with 64-bit scores, achievements and their two views.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pf
{

/** Why a request failed: the service's error domain, a code (GameService::ErrorCode) and a text for the player. */
struct GameServiceError
{
	lang::String domain;
	int code = 0;
	lang::String description;
};

struct GameServicePlayer
{
	lang::String playerID;
	lang::String alias;
	bool authenticated = false;
};

/** One leaderboard of the game: its category identifier and its title. */
struct GameServiceLeaderboard
{
	lang::String category;
	lang::String title;
};

struct GameServiceAchievementDescription
{
	lang::String identifier;
	lang::String title;
	/** What the player reads once the achievement is earned. */
	lang::String achievedDescription;
};

/** The player's progress on one achievement. */
struct GameServiceAchievement
{
	lang::String identifier;
	double percentComplete = 0.0;
	bool completed = false;
	bool hidden = false;
};

struct GameServiceScore
{
	lang::String playerID;
	lang::String alias;
	lang::String category;
	int64_t value = 0;
	/** 1 for the best score. */
	int rank = 0;
};

/** A range of ranks of one leaderboard: all players, all time. */
struct GameServiceScoreQuery
{
	lang::String category;
	/** The first rank wanted, from 1. */
	int first = 1;
	int count = 1;
};

/** What a score load gives: the scores of the range, the leaderboard's size and the local player's own score. */
struct GameServiceScores
{
	std::vector<GameServiceScore> scores;
	/** How many scores the leaderboard holds. */
	int maxRange = 0;
	bool hasLocalPlayerScore = false;
	GameServiceScore localPlayerScore;
};

/**
 * The platform's game service. Every request returns at once; its completion
 * runs later on the main thread, between frames (pf::MainThreadQueue), never
 * inside the request. A completion gets either a result or an error; a result
 * that is a list may be absent (null), which is not the same as empty.
 *
 * GameService::get gives the backend in use: the local one unless the
 * setting "game.service" is "off" (then none), or one that tests install.
 */
class GameService : public lang::Object
{
public:
	/** The error domain of the service's own errors. */
	static const char* const ERROR_DOMAIN;

	enum ErrorCode
	{
		ERROR_UNKNOWN = 1,
		ERROR_CANCELLED = 2,
		ERROR_NOT_AUTHENTICATED = 6,
		ERROR_AUTHENTICATION_IN_PROGRESS = 7,
		ERROR_NOT_SUPPORTED = 16,
		ERROR_INVALID_PARAMETER = 17
	};

	enum View
	{
		VIEW_ACHIEVEMENTS,
		VIEW_LEADERBOARDS
	};

	typedef std::function<void(const GameServiceError* error)> Completion;
	typedef std::function<void(const std::vector<lang::String>* categories, const std::vector<lang::String>* titles,
		const GameServiceError* error)> CategoriesCompletion;
	typedef std::function<void(const std::vector<GameServiceAchievementDescription>* descriptions,
		const GameServiceError* error)> DescriptionsCompletion;
	typedef std::function<void(const std::vector<GameServiceAchievement>* achievements,
		const GameServiceError* error)> AchievementsCompletion;
	typedef std::function<void(const GameServiceScores* scores, const GameServiceError* error)> ScoresCompletion;

	/** The backend in use, made on first use; null when the setting turns the service off. */
	static GameService* get();

	/** Replaces the backend in use (tests); null makes the next get choose again from the setting. */
	static void install(GameService* service);

	/** The player on this device; authenticated only once signed in. */
	virtual GameServicePlayer localPlayer() = 0;

	/** Signs the player in. Success alone enables nothing: the authentication observers hear the change. */
	virtual void authenticate(Completion done) = 0;

	/** observer runs (on the main thread) after every change of the player's authentication; returns a handle. */
	virtual int addAuthenticationObserver(std::function<void()> observer) = 0;
	virtual void removeAuthenticationObserver(int handle) = 0;

	/** The game's own leaderboards and achievements; a backend whose server knows them may ignore this. */
	virtual void describeGame(const std::vector<GameServiceLeaderboard>& leaderboards,
		const std::vector<GameServiceAchievementDescription>& achievements) = 0;

	/** The leaderboard categories and their titles, two lists in the same order. */
	virtual void loadCategories(CategoriesCompletion done) = 0;
	virtual void loadAchievementDescriptions(DescriptionsCompletion done) = 0;
	/** The local player's progress. */
	virtual void loadAchievements(AchievementsCompletion done) = 0;
	virtual void reportAchievement(const lang::String& identifier, double percentComplete, Completion done) = 0;
	virtual void reportScore(const lang::String& category, int64_t value, Completion done) = 0;
	virtual void loadScores(const GameServiceScoreQuery& query, ScoresCompletion done) = 0;

	/**
	 * Shows a view over the game; closed runs once the player has closed it.
	 * False when the view cannot be made: then closed never runs.
	 */
	virtual bool showView(View view, std::function<void()> closed) = 0;

	/** An error of this service's domain. */
	static GameServiceError error(int code, const lang::String& description);
};

} // pf
