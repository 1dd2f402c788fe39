// The game service of a desktop without an online one: the desktop user plays, the documents folder keeps the records.
#include "pf/GameServiceLocal.h"

#include "pf/AlertBox.h"
#include "pf/AlertBoxImpl.h"
#include "pf/AppDataText.h"
#include "pf/MainThreadQueue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pf
{

// Keeps a local player's scores and achievement progress in one text file and answers game service
// requests from that in-memory store. Signing in needs no question; the first sign-in loads the
// file once, and describeGame supplies the leaderboards and achievements that reports are checked
// against and views list. Every completion runs later as a task on MainThreadQueue, never inside
// the request. A report changes the store and then rewrites the whole file; if writing fails, the
// store goes back to a copy taken before the change. A file too large to read marks the store
// unreadable, so every report is refused and the file is never replaced.
const char* const GameServiceLocal::FILE_NAME = "gameservice.txt";

namespace
{

// Written first by save; it starts with '#', so load skips it as a comment.
const char* const FILE_HEADER = "# Scores and achievement progress of the local game service.\n";

// Accepts only text that is entirely a base-10 number within long long. Empty text, trailing
// characters ("12x" stops at 'x') or a value out of range (errno set) fail and leave *value
// untouched.
bool parseInt64(const std::string& text, int64_t* value)
{
	if (text.empty())
		return false;
	errno = 0;
	char* end = nullptr;
	const long long v = strtoll(text.c_str(), &end, 10);
	if (errno != 0 || *end != 0)
		return false;
	*value = v;
	return true;
}

// The whole text must be a number from 0 to 100. The negated range test also rejects NaN, because
// every comparison with NaN is false.
bool parsePercent(const std::string& text, double* value)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	const double v = strtod(text.c_str(), &end);
	if (*end != 0 || !(v >= 0.0 && v <= 100.0))
		return false;
	*value = v;
	return true;
}

lang::String fromStd(const std::string& s)
{
	return lang::String(s.c_str(), static_cast<int>(s.size()));
}

// The lambda captures result by value, so the completion gets a pointer to the task's own copy,
// not to the caller's local, and that pointer is valid only during the call.
template <class Result>
void postResult(std::function<void(const Result*, const GameServiceError*)> done, const Result& result)
{
	MainThreadQueue::post([done, result] { done(&result, nullptr); });
}

template <class Result>
void postError(std::function<void(const Result*, const GameServiceError*)> done, const GameServiceError& error)
{
	MainThreadQueue::post([done, error] { done(nullptr, &error); });
}

void postError(std::function<void(const GameServiceError*)> done, const GameServiceError& error)
{
	MainThreadQueue::post([done, error] { done(&error); });
}

void postSuccess(std::function<void(const GameServiceError*)> done)
{
	MainThreadQueue::post([done] { done(nullptr); });
}

// The answer to any request made before authenticate has signed the player in.
GameServiceError notSignedIn()
{
	return GameService::error(GameService::ERROR_NOT_AUTHENTICATED, "The player is not signed in.");
}

} // namespace

GameServiceLocal::GameServiceLocal(const lang::String& playerID, const lang::String& alias)
{
	m_player.playerID = playerID;
	m_player.alias = alias;
}

// Takes the account name from the password database (reentrant lookup into a 16 KiB buffer), then
// USER, then "player". The alias is the first comma field of the account comment: "Full
// Name,Room,Phone" gives "Full Name"; with no comma, find returns npos and substr keeps it all.
GameServiceLocal* GameServiceLocal::forDesktopUser()
{
	std::string name;
	std::string fullName;
	std::vector<char> buffer(16384);
	passwd entry;
	passwd* found = nullptr;
	if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
	{
		name = found->pw_name ? found->pw_name : "";
		// The full name is the first comma-separated field of the account's comment.
		fullName = found->pw_gecos ? found->pw_gecos : "";
		fullName = fullName.substr(0, fullName.find(','));
	}
	if (name.empty() && getenv("USER"))
		name = getenv("USER");
	if (name.empty())
		name = "player";
	const std::string alias = fullName.empty() ? name : fullName;
	return new GameServiceLocal(fromStd("local:" + name), fromStd(alias));
}

GameServicePlayer GameServiceLocal::localPlayer()
{
	return m_player;
}

// Only the first call signs in, loads the records and notifies; later calls just answer success.
// Load runs before the observers' task is posted, so they find the records in place.
void GameServiceLocal::authenticate(Completion done)
{
	if (!m_player.authenticated)
	{
		// The desktop user is known already: signing in needs no question.
		m_player.authenticated = true;
		load();
		m_observers.notifyLater(this);
	}
	postSuccess(done);
}

int GameServiceLocal::addAuthenticationObserver(std::function<void()> observer)
{
	return m_observers.add(std::move(observer));
}

void GameServiceLocal::removeAuthenticationObserver(int handle)
{
	m_observers.remove(handle);
}

void GameServiceLocal::describeGame(const std::vector<GameServiceLeaderboard>& leaderboards,
	const std::vector<GameServiceAchievementDescription>& achievements)
{
	m_leaderboards = leaderboards;
	m_achievements = achievements;
}

// The two lists are parallel, in describeGame's order: categories[i] is titled titles[i].
void GameServiceLocal::loadCategories(CategoriesCompletion done)
{
	if (!m_player.authenticated)
	{
		const GameServiceError error = notSignedIn();
		MainThreadQueue::post([done, error] { done(nullptr, nullptr, &error); });
		return;
	}
	std::vector<lang::String> categories;
	std::vector<lang::String> titles;
	for (const GameServiceLeaderboard& board : m_leaderboards)
	{
		categories.push_back(board.category);
		titles.push_back(board.title);
	}
	MainThreadQueue::post([done, categories, titles] { done(&categories, &titles, nullptr); });
}

void GameServiceLocal::loadAchievementDescriptions(DescriptionsCompletion done)
{
	if (!m_player.authenticated)
		return postError(done, notSignedIn());
	postResult(done, m_achievements);
}

// The file may hold progress of other player IDs; only entries of the current player are answered.
void GameServiceLocal::loadAchievements(AchievementsCompletion done)
{
	if (!m_player.authenticated)
		return postError(done, notSignedIn());
	std::vector<GameServiceAchievement> list;
	for (const auto& entry : m_store.progress)
	{
		if (entry.first == m_player.playerID)
			list.push_back(entry.second);
	}
	postResult(done, list);
}

// The checks run in order and the first failing one fills *error: not signed in, then an empty or
// unknown identifier, then an unreadable store.
bool GameServiceLocal::refuse(const lang::String& identifier, bool known, GameServiceError* error) const
{
	if (!m_player.authenticated)
		*error = notSignedIn();
	else if (identifier.length() == 0 || !known)
		*error = GameService::error(ERROR_INVALID_PARAMETER, lang::String("Unknown identifier \"") + identifier + "\".");
	else if (m_store.unreadable)
		*error = GameService::error(ERROR_UNKNOWN,
			lang::String("The records in ") + FILE_NAME + " cannot be read, so they are not changed.");
	else
		return false;
	return true;
}

void GameServiceLocal::reportAchievement(const lang::String& identifier, double percentComplete, Completion done)
{
	// With no achievements described, every identifier counts as known; refuse still rejects an
	// empty one.
	bool known = m_achievements.empty();
	for (const GameServiceAchievementDescription& d : m_achievements)
		known = known || d.identifier == identifier;
	GameServiceError error;
	if (refuse(identifier, known, &error))
		return postError(done, error);
	if (std::isnan(percentComplete))
		return postError(done, GameService::error(ERROR_INVALID_PARAMETER, "The progress is not a number."));

	// The copy lets saveOrUndo restore the store if the file cannot be written.
	const Store before = m_store;
	// Out-of-range reports are clamped: 150 becomes 100, -5 becomes 0.
	const double percent = std::min(100.0, std::max(0.0, percentComplete));
	GameServiceAchievement* progress = progressOf(identifier);
	if (!progress)
	{
		GameServiceAchievement fresh;
		fresh.identifier = identifier;
		m_store.progress.push_back(std::make_pair(m_player.playerID, fresh));
		// The pointer into the vector stays valid because nothing is added to it before the save.
		progress = &m_store.progress.back().second;
	}
	// Progress never goes back, as on an online service.
	progress->percentComplete = std::max(progress->percentComplete, percent);
	// Completion follows from the kept maximum: reporting 40 and then 100 leaves 100 and
	// completed.
	progress->completed = progress->percentComplete >= 100.0;
	saveOrUndo(before, done);
}

void GameServiceLocal::reportScore(const lang::String& category, int64_t value, Completion done)
{
	// With no leaderboards described, every category counts as known.
	bool known = m_leaderboards.empty();
	for (const GameServiceLeaderboard& board : m_leaderboards)
		known = known || board.category == category;
	GameServiceError error;
	if (refuse(category, known, &error))
		return postError(done, error);

	const Store before = m_store;
	GameServiceScore* own = nullptr;
	for (GameServiceScore& score : m_store.scores)
	{
		if (score.category == category && score.playerID == m_player.playerID)
			own = &score;
	}
	if (!own)
	{
		GameServiceScore fresh;
		fresh.category = category;
		fresh.playerID = m_player.playerID;
		// A new entry starts at the reported value, so the maximum below leaves it as it is.
		fresh.value = value;
		m_store.scores.push_back(fresh);
		own = &m_store.scores.back();
	}
	// The leaderboard keeps each player's best score.
	own->value = std::max(own->value, value);
	// Refreshed on every report, so a changed alias shows on the board from then on.
	own->alias = m_player.alias;
	saveOrUndo(before, done);
}

void GameServiceLocal::loadScores(const GameServiceScoreQuery& query, ScoresCompletion done)
{
	if (!m_player.authenticated)
		return postError(done, notSignedIn());
	if (query.first < 1 || query.count < 1)
		return postError(done, GameService::error(ERROR_INVALID_PARAMETER, "The range of ranks is empty."));
	const std::vector<GameServiceScore> all = ranked(query.category);
	GameServiceScores result;
	// maxRange counts every score of the category, not only those in the asked range.
	result.maxRange = static_cast<int>(all.size());
	for (const GameServiceScore& score : all)
	{
		// Ranks are 1-based; count is at least 1, so the subtraction cannot overflow.
		if (score.rank >= query.first && score.rank - query.first < query.count)
			result.scores.push_back(score);
		// The local player's entry is answered even when its rank is outside the range.
		if (score.playerID == m_player.playerID)
		{
			result.hasLocalPlayerScore = true;
			result.localPlayerScore = score;
		}
	}
	postResult(done, result);
}

// Ranks are positions after sorting, so ties get different ranks: values 50, 50, 30 become ranks
// 1, 2, 3.
std::vector<GameServiceScore> GameServiceLocal::ranked(const lang::String& category) const
{
	std::vector<GameServiceScore> list;
	for (const GameServiceScore& score : m_store.scores)
	{
		if (score.category == category)
			list.push_back(score);
	}
	// Equal scores keep the order in which they were first made.
	std::stable_sort(list.begin(), list.end(),
		[](const GameServiceScore& a, const GameServiceScore& b) { return a.value > b.value; });
	for (size_t i = 0; i < list.size(); ++i)
		list[i].rank = static_cast<int>(i) + 1;
	return list;
}

GameServiceAchievement* GameServiceLocal::progressOf(const lang::String& identifier)
{
	for (auto& entry : m_store.progress)
	{
		if (entry.first == m_player.playerID && entry.second.identifier == identifier)
			return &entry.second;
	}
	return nullptr;
}

// Leaderboards: each title, then at most VIEW_SCORES lines of rank, alias and value. Achievements:
// each title, followed by the achieved text when completed, the rounded percent while in progress
// (42.6 shows ": 43%"), or nothing when never reported.
lang::String GameServiceLocal::viewText(View view)
{
	std::string text;
	char line[64];
	if (view == VIEW_LEADERBOARDS)
	{
		for (const GameServiceLeaderboard& board : m_leaderboards)
		{
			text += std::string(board.title.c_str()) + "\n";
			const std::vector<GameServiceScore> all = ranked(board.category);
			if (all.empty())
				text += "  no scores yet\n";
			for (size_t i = 0; i < all.size() && i < static_cast<size_t>(VIEW_SCORES); ++i)
			{
				snprintf(line, sizeof(line), "  %d. ", all[i].rank);
				text += line + std::string(all[i].alias.c_str());
				snprintf(line, sizeof(line), "  %lld\n", static_cast<long long>(all[i].value));
				text += line;
			}
		}
	}
	else
	{
		for (const GameServiceAchievementDescription& d : m_achievements)
		{
			const GameServiceAchievement* progress = progressOf(d.identifier);
			text += d.title.c_str();
			if (progress && progress->completed)
				text += std::string(": ") + d.achievedDescription.c_str();
			else if (progress)
			{
				snprintf(line, sizeof(line), ": %.0f%%", progress->percentComplete);
				text += line;
			}
			text += "\n";
		}
	}
	return fromStd(text);
}

// Before sign-in it answers false and never calls closed. The text is built now, so the box shows
// the records as they were at the request.
bool GameServiceLocal::showView(View view, std::function<void()> closed)
{
	if (!m_player.authenticated)
		return false;
	const lang::String title = view == VIEW_LEADERBOARDS ? "Leaderboards" : "Achievements";
	const lang::String text = viewText(view);
	// The box opens as a task of its own, after the request has returned; the view closes with it.
	MainThreadQueue::post([title, text, closed] {
		lang::Ptr<AlertBoxImpl> box = new AlertBoxImpl();
		// closed runs whichever button ends the box, since the index is ignored.
		box->show(title, text, AlertBox::TYPE_OK, [closed](int) { closed(); });
	});
	return true;
}

// m_loaded is set before reading, so one failed read is never retried. Only TOO_LARGE marks the
// store unreadable; any other result goes on to parse whatever text holds.
void GameServiceLocal::load()
{
	if (m_loaded)
		return;
	m_loaded = true;
	std::string text;
	const AppDataRead read = readAppDataText(FILE_NAME, MAX_FILE_BYTES, &text);
	if (read == AppDataRead::TOO_LARGE)
	{
		fprintf(stderr, "%s is larger than %d bytes: the game service keeps it as it is\n", FILE_NAME,
			MAX_FILE_BYTES);
		m_store.unreadable = true;
		return;
	}
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(start, end - start);
		// A last line without '\n' sets start past the end, which ends the loop.
		start = end + 1;
		if (line.empty() || line[0] == '#')
			continue;
		const std::vector<std::string> f = splitTabFields(line);
		GameServiceScore score;
		GameServiceAchievement progress;
		lang::String player;
		// A record with a wrong field count, a bad escape or a bad number falls through to
		// unknownLines and is kept word for word.
		if (f.size() == 5 && f[0] == "score" && unescapeField(f[1], &score.category)
			&& unescapeField(f[2], &score.playerID) && unescapeField(f[3], &score.alias)
			&& parseInt64(f[4], &score.value))
		{
			m_store.scores.push_back(score);
		}
		else if (f.size() == 4 && f[0] == "achievement" && unescapeField(f[1], &player)
			&& unescapeField(f[2], &progress.identifier) && parsePercent(f[3], &progress.percentComplete))
		{
			// Completion is not stored in the file; it is derived from the percent.
			progress.completed = progress.percentComplete >= 100.0;
			m_store.progress.push_back(std::make_pair(player, progress));
		}
		else
		{
			m_store.unknownLines.push_back(line);
		}
	}
}

// The whole store goes back, including any entry the report added.
void GameServiceLocal::saveOrUndo(const Store& before, Completion done)
{
	GameServiceError error;
	if (save(&error))
		return postSuccess(done);
	m_store = before;
	postError(done, error);
}

// Rebuilds the whole file each time: the header, the scores, the achievements, then the unknown
// lines, so those lines move to the end.
bool GameServiceLocal::save(GameServiceError* error)
{
	std::string text = FILE_HEADER;
	char number[64];
	for (const GameServiceScore& s : m_store.scores)
	{
		text += "score\t";
		appendEscapedField(&text, s.category);
		text += '\t';
		appendEscapedField(&text, s.playerID);
		text += '\t';
		appendEscapedField(&text, s.alias);
		snprintf(number, sizeof(number), "\t%lld\n", static_cast<long long>(s.value));
		text += number;
	}
	for (const auto& entry : m_store.progress)
	{
		text += "achievement\t";
		appendEscapedField(&text, entry.first);
		text += '\t';
		appendEscapedField(&text, entry.second.identifier);
		// Seventeen digits give the same double back.
		snprintf(number, sizeof(number), "\t%.17g\n", entry.second.percentComplete);
		text += number;
	}
	for (const std::string& line : m_store.unknownLines)
		text += line + "\n";
	if (writeAppDataText(FILE_NAME, text))
		return true;
	*error = GameService::error(ERROR_UNKNOWN, lang::String("Saving ") + FILE_NAME + " failed.");
	return false;
}

} // pf
