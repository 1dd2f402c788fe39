// The one object of the game-service glue that lives between requests: sign-in changes, the views and error alerts.
#pragma once

#include "lang/Ptr.h"
#include "pf/GameService.h"

struct GameCenter;

/**
 * Exactly one exists while the game runs (gameCenterDelegate). It hears the
 * service's authentication changes, shows and closes the views with the frame
 * pump paused meanwhile, and applies the alert policy to errors.
 *
 * Every record it is given starts a new generation; results of requests made
 * under an older generation, or after the delegate is gone, are dropped
 * (isCurrent), so none reaches a freed record, host or view.
 */
class GameCenterSessionDelegate
{
public:
	GameCenterSessionDelegate();
	/** Stops listening; a view still shown is forgotten and its close is dropped. */
	~GameCenterSessionDelegate();

	GameCenterSessionDelegate(const GameCenterSessionDelegate&) = delete;
	GameCenterSessionDelegate& operator=(const GameCenterSessionDelegate&) = delete;

	void setGameCenter(GameCenter* gc);
	GameCenter* getGameCenter() const { return m_gc; }
	/** Nothing on this platform: the views follow the window. */
	void setOrientationType(int orientation);

	/** Shows the view; the frame pump has been paused by the caller and is resumed when the view closes. */
	void showAchievements();
	void showLeaderboard();

	void registerForAuthenticationNotification();
	void removeAuthenticationNotification();
	/** The player signed in or out: the host is enabled or disabled. */
	void authenticationChanged();

	/** Not supported: stops listening and tells the host; cancelled or in progress: nothing; else an alert if asked. */
	void showAlert(const pf::GameServiceError& error, bool alerts);

	/** The generation of the current record. */
	unsigned getGeneration() const { return m_generation; }

	/** True while a delegate serves the generation. */
	static bool isCurrent(unsigned generation);

	bool isShowingLeaderboard() const { return m_showingLeaderboard; }
	bool isShowingAchievements() const { return m_showingAchievements; }

private:
	GameCenter* m_gc = nullptr;
	bool m_showingLeaderboard = false;
	bool m_showingAchievements = false;
	/** The service listened to and the observer's handle there; -1 while not listening. */
	lang::Ptr<pf::GameService> m_observed;
	int m_observer = -1;
	unsigned m_generation = 0;

	void showView(pf::GameService::View view);
	/** The view closed: the pump runs again and the status bar follows the context. */
	void viewDidFinish(pf::GameService::View view);
};

/** The one delegate; null before gameCenterInit and after gameCenterRelease. */
extern GameCenterSessionDelegate* gameCenterDelegate;

/** Pauses or resumes the frame pump of the record's application. */
void gameCenterPauseUpdates(GameCenter* gc);
void gameCenterResumeUpdates(GameCenter* gc);
