// The one object of the game-service glue that lives between requests: sign-in changes, the views and error alerts.
#include "gameapp/GameCenterSessionDelegate.h"

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "gameapp/GameCenter.h"
#include "gameapp/GameLua.h"
#include "gr/Context.h"
#include "lang/Debug.h"
#include "pf/AlertBox.h"
#include "pf/AlertBoxImpl.h"
#include "pf/MainThreadQueue.h"
#include "pf/ShellHooks.h"

GameCenterSessionDelegate* gameCenterDelegate = nullptr;

namespace
{
/** Raised for every record given, so an old generation never comes back. */
unsigned s_lastGeneration = 0;

framework::OSInterface* pumpOf(GameCenter* gc)
{
	// The record's application is the process's one framework::App, current for as long as the record lives.
	framework::App* app = gc ? framework::App::getInstance() : nullptr;
	return app ? app->getOSInterface() : nullptr;
}
} // namespace

void gameCenterPauseUpdates(GameCenter* gc)
{
	if (framework::OSInterface* os = pumpOf(gc))
		os->pauseUpdates();
}

void gameCenterResumeUpdates(GameCenter* gc)
{
	if (framework::OSInterface* os = pumpOf(gc))
		os->resumeUpdates();
}

GameCenterSessionDelegate::GameCenterSessionDelegate()
{
}

GameCenterSessionDelegate::~GameCenterSessionDelegate()
{
	removeAuthenticationNotification();
}

bool GameCenterSessionDelegate::isCurrent(unsigned generation)
{
	return gameCenterDelegate && gameCenterDelegate->m_generation == generation;
}

void GameCenterSessionDelegate::setGameCenter(GameCenter* gc)
{
	// A view of the old record is forgotten, and its close dropped: the pump must not wait for it.
	if (m_showingLeaderboard || m_showingAchievements)
		gameCenterResumeUpdates(m_gc);
	m_gc = gc;
	m_generation = ++s_lastGeneration;
	m_showingLeaderboard = false;
	m_showingAchievements = false;
}

void GameCenterSessionDelegate::setOrientationType(int)
{
}

void GameCenterSessionDelegate::registerForAuthenticationNotification()
{
	pf::GameService* service = pf::GameService::get();
	if (!service || m_observer >= 0)
		return;
	m_observed = service;
	// The delegate removes the observer before it goes, so the observer never outlives it.
	m_observer = service->addAuthenticationObserver([this] { authenticationChanged(); });
}

void GameCenterSessionDelegate::removeAuthenticationNotification()
{
	if (m_observer >= 0 && m_observed)
		m_observed->removeAuthenticationObserver(m_observer);
	m_observer = -1;
	m_observed = nullptr;
}

void GameCenterSessionDelegate::authenticationChanged()
{
	if (!m_gc || !m_gc->lua || !m_observed)
		return;
	const pf::GameServicePlayer player = m_observed->localPlayer();
	if (player.authenticated)
	{
		lang::printDebug("authentication changed to enabled!\n");
		m_gc->lua->enableGameCenter(m_gc, player.playerID, player.alias);
	}
	else
	{
		lang::printDebug("authentication changed to disabled!\n");
		m_gc->lua->disableGameCenter();
	}
	m_gc->lua->hideLoadingInitGameCenter();
}

void GameCenterSessionDelegate::showAlert(const pf::GameServiceError& error, bool alerts)
{
	const bool ours = error.domain == pf::GameService::ERROR_DOMAIN;
	if (ours && error.code == pf::GameService::ERROR_NOT_SUPPORTED)
	{
		// For good: later sign-in changes are not heard any more.
		removeAuthenticationNotification();
		if (m_gc && m_gc->lua)
			m_gc->lua->gameCenterNotSupported();
		return;
	}
	if (ours && (error.code == pf::GameService::ERROR_CANCELLED
		|| error.code == pf::GameService::ERROR_AUTHENTICATION_IN_PROGRESS))
		return;
	if (!alerts)
		return;
	// The alert does not hold up the completion that raised it: it shows as a task of its own.
	const lang::String title = error.description;
	pf::MainThreadQueue::post([title] {
		lang::Ptr<pf::AlertBoxImpl> box = new pf::AlertBoxImpl();
		box->show(title, "", pf::AlertBox::TYPE_OK);
	});
}

void GameCenterSessionDelegate::showAchievements()
{
	showView(pf::GameService::VIEW_ACHIEVEMENTS);
}

void GameCenterSessionDelegate::showLeaderboard()
{
	showView(pf::GameService::VIEW_LEADERBOARDS);
}

void GameCenterSessionDelegate::showView(pf::GameService::View view)
{
	pf::GameService* service = pf::GameService::get();
	const unsigned generation = m_generation;
	const bool made = service && service->showView(view, [generation, view] {
		// A view closed after the record changed or the delegate went belongs to nobody.
		if (isCurrent(generation))
			gameCenterDelegate->viewDidFinish(view);
	});
	if (!made)
	{
		// The caller paused the pump for a view that never came: nothing would ever resume it.
		gameCenterResumeUpdates(m_gc);
		return;
	}
	if (view == pf::GameService::VIEW_LEADERBOARDS)
		m_showingLeaderboard = true;
	else
		m_showingAchievements = true;
}

void GameCenterSessionDelegate::viewDidFinish(pf::GameService::View view)
{
	gameCenterResumeUpdates(m_gc);
	const int orientation = m_gc && m_gc->context ? m_gc->context->getOrientation() : -1;
	if (orientation == 1)
		pf::ShellHooks::setStatusBar(3);
	else if (orientation == 3)
		pf::ShellHooks::setStatusBar(4);
	if (view == pf::GameService::VIEW_LEADERBOARDS)
		m_showingLeaderboard = false;
	else
		m_showingAchievements = false;
}
