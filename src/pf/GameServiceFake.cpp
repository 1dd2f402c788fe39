// A game service whose answers a test scripts: errors, absent or empty lists, held-back completions.
#include "pf/GameServiceFake.h"

#include "pf/MainThreadQueue.h"

namespace pf
{

namespace
{
/** The answer of a list request: the error when one is scripted, else the list or its absence. */
template <class T>
std::function<void()> listAnswer(std::function<void(const T*, const GameServiceError*)> done,
	const std::optional<T>& result, const std::optional<GameServiceError>& error)
{
	// A scripted error wins over any scripted list; it is copied into the task, so the pointer the
	// completion gets stays valid whatever the test changes before it runs.
	if (error)
		return [done, e = *error] { done(nullptr, &e); };
	// The optional list is copied when the request is made; an unset one gives the completion
	// null, which is not the same as an empty list.
	return [done, result] { done(result ? &*result : nullptr, nullptr); };
}

std::function<void()> plainAnswer(GameService::Completion done, const std::optional<GameServiceError>& error)
{
	return [done, error] { done(error ? &*error : nullptr); };
}
} // namespace

// With holdCompletions set, each answer waits in m_held, in request order, until releaseHeld;
// otherwise it goes to the main-thread queue, so no completion ever runs inside its request.
void GameServiceFake::answer(std::function<void()> task)
{
	if (holdCompletions)
		m_held.push_back(std::move(task));
	else
		MainThreadQueue::post(std::move(task));
}

int GameServiceFake::releaseHeld()
{
	std::vector<std::function<void()>> held;
	// Swapping empties m_held before posting, so three held answers give 3 and a second call gives
	// 0.
	held.swap(m_held);
	for (auto& task : held)
		MainThreadQueue::post(std::move(task));
	return static_cast<int>(held.size());
}

void GameServiceFake::setSignedIn(bool signedIn)
{
	player.authenticated = signedIn;
	m_observers.notifyLater(this);
}

void GameServiceFake::signIn()
{
	setSignedIn(true);
}

void GameServiceFake::signOut()
{
	setSignedIn(false);
}

bool GameServiceFake::closeView()
{
	// False when no view is open or it was already closed; the closed callback goes through
	// answer, so holdCompletions holds it too.
	if (!m_viewClosed)
		return false;
	answer(std::move(m_viewClosed));
	// A moved-from function is not surely empty, so it is cleared here, and a second closeView
	// returns false.
	m_viewClosed = nullptr;
	return true;
}

void GameServiceFake::authenticate(Completion done)
{
	++authenticateCalls;
	// The player is signed in only when no error is scripted and not yet signed in; the completion
	// gets the scripted error either way.
	if (!authenticateError && !player.authenticated)
		setSignedIn(true);
	answer(plainAnswer(done, authenticateError));
}

int GameServiceFake::addAuthenticationObserver(std::function<void()> observer)
{
	return m_observers.add(std::move(observer));
}

void GameServiceFake::removeAuthenticationObserver(int handle)
{
	m_observers.remove(handle);
}

void GameServiceFake::describeGame(const std::vector<GameServiceLeaderboard>& leaderboards,
	const std::vector<GameServiceAchievementDescription>& achievements)
{
	describedLeaderboards = leaderboards;
	describedAchievements = achievements;
}

void GameServiceFake::loadCategories(CategoriesCompletion done)
{
	++categoryLoads;
	if (categoriesError)
	{
		answer([done, e = *categoriesError] { done(nullptr, nullptr, &e); });
		return;
	}
	// Categories and titles are scripted apart, so either may be absent while the other is
	// present.
	answer([done, c = categories, t = titles] { done(c ? &*c : nullptr, t ? &*t : nullptr, nullptr); });
}

void GameServiceFake::loadAchievementDescriptions(DescriptionsCompletion done)
{
	++descriptionLoads;
	answer(listAnswer(done, descriptions, descriptionsError));
}

void GameServiceFake::loadAchievements(AchievementsCompletion done)
{
	++achievementLoads;
	answer(listAnswer(done, achievements, achievementsError));
}

void GameServiceFake::reportAchievement(const lang::String& identifier, double percentComplete, Completion done)
{
	reportedAchievements.push_back(std::make_pair(identifier, percentComplete));
	answer(plainAnswer(done, reportError));
}

void GameServiceFake::reportScore(const lang::String& category, int64_t value, Completion done)
{
	reportedScores.push_back(std::make_pair(category, value));
	answer(plainAnswer(done, reportError));
}

void GameServiceFake::loadScores(const GameServiceScoreQuery& query, ScoresCompletion done)
{
	scoreQueries.push_back(query);
	answer(listAnswer(done, scores, scoresError));
}

bool GameServiceFake::showView(View view, std::function<void()> closed)
{
	// Here the view is not recorded and closed is dropped; a second shown view replaces the first
	// one's closed callback.
	if (!viewsCanBeMade)
		return false;
	viewsShown.push_back(view);
	m_viewClosed = std::move(closed);
	return true;
}

} // pf
