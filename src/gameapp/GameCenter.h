// The game's calls to the game service: sign-in, reports, loads and the two views; results go to the game host.
#pragma once

#include "lang/String.h"

class GameApp;
class GameLua;

namespace gr
{
class Context;
}

/**
 * Ties the game-service glue to the game. Allocated and deleted by the game
 * application (after gameCenterRelease); filled by gameCenterInit. None of
 * the pointers is owned.
 */
struct GameCenter
{
	/** Its platform object pauses and resumes the frame pump around the views. */
	GameApp* app = nullptr;
	/** Receives every result. */
	GameLua* lua = nullptr;
	/** Its orientation turns the status bar after a view closes. */
	gr::Context* context = nullptr;
};

/**
 * One achievement handed to the host: a description fills id, title and
 * achievedText; a progress record fills id, completed, hidden and percentComplete.
 */
struct GameCenterAchievement
{
	lang::String id;
	lang::String title;
	lang::String achievedText;
	bool completed = false;
	bool hidden = false;
	float percentComplete = 0.f;
};

/** One loaded score: playerID, rank and score (the low 32 bits of the value); the other texts stay empty. */
struct GameCenterScore
{
	lang::String playerID;
	lang::String alias;
	int rank = 0;
	int score = 0;
	lang::String formattedValue;
	lang::String category;
};

// Each request starts one call to the service and returns at once; its result reaches the host later, on the
// main thread between frames. Except for the first six below, a request does nothing (and no result follows)
// while the player is not signed in or gc is null. A result that arrives after gameCenterRelease, or after
// gameCenterInit gave the glue another record, is dropped.

/** Fills the record, listens for sign-in changes when the service is available and hands the game's descriptions over. */
void gameCenterInit(GameCenter* gc, GameApp* app, GameLua* lua, gr::Context* context);
/** True when a game service is there (the setting "game.service" is not "off") and the OS version is at least 4.1. */
bool gameCenterIsAvailable();
/** Signs the player in; errors other than cancelled and in progress show an alert. */
void gameCenterAuthenticate(GameCenter* gc);
/** The same without alerts. */
void gameCenterAuthenticateQuietly(GameCenter* gc);
/** Stops listening and forgets the record; late results are dropped from now on. */
void gameCenterRelease(GameCenter* gc);
/** Nothing to do on this platform. */
void gameCenterSetOrientation(GameCenter* gc, int orientation);

void gameCenterShowAchievements(GameCenter* gc);
void gameCenterShowLeaderboards(GameCenter* gc);
void gameCenterLoadCategories(GameCenter* gc);
void gameCenterLoadAchievementDescriptions(GameCenter* gc);
void gameCenterLoadAchievements(GameCenter* gc);
void gameCenterUnlockAchievement(GameCenter* gc, const lang::String& identifier, float percent);
/** value is truncated toward zero to 64 bits; a value that is not a number or lies beyond that range is refused. */
void gameCenterPostHighscore(GameCenter* gc, const lang::String& category, double value);
void gameCenterLoadScores(GameCenter* gc, const lang::String& category, int first, int count);
