// The local game service: records kept across restarts, ranking, refusals, sign-in notice, the views and the setting.
#include "pf/GameServiceLocal.h"

#include "support/ScratchDir.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "pf/AlertBoxImpl.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using pf::GameService;
using pf::GameServiceError;
using pf::GameServiceLocal;

/** Separators and the escape character inside a field are stored escaped. */
const char* const ODD_CATEGORY = "tab\there\\ line\nend\r";

// Every message box asked for during a test, as "title|message", in the order asked; SetUp empties
// it.
std::vector<std::string> g_boxes;

// Stands in for the message box through setMessageBox. It ignores the buttons and returns 0 at
// once, so a view's close callback can run within the same runPending.
int recordingBox(const char* title, const char* message, const char* const*, int)
{
	g_boxes.push_back(std::string(title) + "|" + message);
	return 0;
}

// The main thread queue is cleared before and after each test, so no callback queued by another
// test runs here.
class GameServiceLocalTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir documents{"gsl"};

	void SetUp() override
	{
		pf::MainThreadQueue::clear();
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
		g_boxes.clear();
		pf::AlertBoxImpl::setMessageBox(&recordingBox);
	}

	void TearDown() override
	{
		pf::MainThreadQueue::clear();
		pf::AlertBoxImpl::setMessageBox(nullptr);
		io::AppDataOutputStream::setAppDataPath("");
		io::AppDataInputStream::setAppDataPath("");
	}

	/** A service for player id, signed in, describing two leaderboards and one achievement. */
	lang::Ptr<GameServiceLocal> start(const char* id = "local:ann", const char* alias = "Ann")
	{
		lang::Ptr<GameServiceLocal> service = new GameServiceLocal(id, alias);
		// The third leaderboard's category holds a tab, a backslash, a line break and a carriage
		// return. The stored lines use tabs as separators, so this checks the escaping.
		service->describeGame({{"total", "TOTAL SCORE"}, {"level1", "FIRST TOWER"}, {ODD_CATEGORY, "ODD"}},
			{{"first_break", "FIRST BREAK", "YOU BROKE A BLOCK"}});
		service->authenticate([](const GameServiceError*) {});
		// The answer to authenticate arrives only through the queue, so running it here leaves the
		// service signed in before it is returned.
		pf::MainThreadQueue::runPending();
		return service;
	}

	/** Reports and waits for the answer: its error code, 0 for success. */
	int reportScore(GameServiceLocal* service, const char* category, int64_t value)
	{
		// -1 stays only if the callback never ran, which tells it apart from success (0) and from
		// any error code.
		int code = -1;
		service->reportScore(category, value, [&](const GameServiceError* e) { code = e ? e->code : 0; });
		pf::MainThreadQueue::runPending();
		return code;
	}

	int reportAchievement(GameServiceLocal* service, const char* id, double percent)
	{
		int code = -1;
		service->reportAchievement(id, percent, [&](const GameServiceError* e) { code = e ? e->code : 0; });
		pf::MainThreadQueue::runPending();
		return code;
	}

	// Gives nullopt when the callback got no scores; the error code is written only when a place
	// for it is passed.
	std::optional<pf::GameServiceScores> load(GameServiceLocal* service, const char* category, int first, int count,
		int* errorCode = nullptr)
	{
		std::optional<pf::GameServiceScores> result;
		pf::GameServiceScoreQuery query;
		query.category = category;
		query.first = first;
		query.count = count;
		service->loadScores(query, [&](const pf::GameServiceScores* scores, const GameServiceError* e) {
			if (scores)
				result = *scores;
			if (errorCode)
				*errorCode = e ? e->code : 0;
		});
		pf::MainThreadQueue::runPending();
		return result;
	}

	std::vector<pf::GameServiceAchievement> progress(GameServiceLocal* service)
	{
		std::vector<pf::GameServiceAchievement> result;
		service->loadAchievements([&](const std::vector<pf::GameServiceAchievement>* list, const GameServiceError*) {
			// A failing ASSERT here leaves only the lambda, so result stays empty and the test
			// goes on with that.
			ASSERT_NE(nullptr, list);
			result = *list;
		});
		pf::MainThreadQueue::runPending();
		return result;
	}

	std::string file() { return testsupport::readFile(documents.file(GameServiceLocal::FILE_NAME)); }
};

TEST_F(GameServiceLocalTest, ScoresAndProgressSurviveARestartWithEvery64BitDigit)
{
	// 2^40 + 5 = 1099511627781 needs more than 32 bits. With INT64_MIN and -1 this checks that
	// magnitude and sign survive the file's text.
	const int64_t big = (int64_t(1) << 40) + 5;
	{
		lang::Ptr<GameServiceLocal> service = start();
		EXPECT_EQ(0, reportScore(service.ptr(), "total", big));
		EXPECT_EQ(0, reportScore(service.ptr(), "total", 12));  // lower: the best stays
		EXPECT_EQ(0, reportScore(service.ptr(), "level1", INT64_MIN));
		EXPECT_EQ(0, reportScore(service.ptr(), ODD_CATEGORY, -1));
		EXPECT_EQ(0, reportAchievement(service.ptr(), "first_break", 40.0));
	}

	// The first service was destroyed at the end of the block above, so this one knows the scores
	// only from the file.
	lang::Ptr<GameServiceLocal> again = start();
	std::optional<pf::GameServiceScores> total = load(again.ptr(), "total", 1, 10);
	ASSERT_TRUE(total);
	ASSERT_EQ(1u, total->scores.size());
	EXPECT_EQ(big, total->scores[0].value);
	EXPECT_EQ("Ann", std::string(total->scores[0].alias.c_str()));
	EXPECT_EQ(INT64_MIN, load(again.ptr(), "level1", 1, 1)->scores.at(0).value);
	EXPECT_EQ(-1, load(again.ptr(), ODD_CATEGORY, 1, 1)->scores.at(0).value);

	// Progress never goes back, and completes at 100.
	EXPECT_EQ(0, reportAchievement(again.ptr(), "first_break", 10.0));
	ASSERT_EQ(1u, progress(again.ptr()).size());
	EXPECT_DOUBLE_EQ(40.0, progress(again.ptr())[0].percentComplete);
	EXPECT_FALSE(progress(again.ptr())[0].completed);
	// 250 is held at 100 and marks the achievement completed.
	EXPECT_EQ(0, reportAchievement(again.ptr(), "first_break", 250.0));
	EXPECT_TRUE(progress(again.ptr())[0].completed);
	EXPECT_DOUBLE_EQ(100.0, progress(again.ptr())[0].percentComplete);
}

TEST_F(GameServiceLocalTest, RanksAllPlayersBestFirstAndAnswersTheAskedRange)
{
	// The file holds a comment, three players' scores and a line in an unknown form. Ranked best
	// first, Cy (500) is 1, Bob (300) is 2 and Ann (100) is 3.
	testsupport::writeFile(documents.file(GameServiceLocal::FILE_NAME),
		"# written by an older run\n"
		"score\ttotal\tlocal:bob\tBob\t300\n"
		"score\ttotal\tlocal:cy\tCy\t500\n"
		"score\ttotal\tlocal:ann\tAnn\t100\n"
		"a line from a later version\n");
	lang::Ptr<GameServiceLocal> service = start();

	// Ranges start at 1: first 2, count 1 gives only Bob. maxRange counts every score on the board
	// (3), and the local player's rank comes back even though it lies outside the range.
	std::optional<pf::GameServiceScores> second = load(service.ptr(), "total", 2, 1);
	ASSERT_TRUE(second);
	ASSERT_EQ(1u, second->scores.size());
	EXPECT_EQ("local:bob", std::string(second->scores[0].playerID.c_str()));
	EXPECT_EQ(2, second->scores[0].rank);
	EXPECT_EQ(3, second->maxRange);
	ASSERT_TRUE(second->hasLocalPlayerScore);
	EXPECT_EQ(3, second->localPlayerScore.rank);

	// A range starting past the last rank is empty, not an error. A board with no scores has
	// maxRange 0 and no local score.
	EXPECT_TRUE(load(service.ptr(), "total", 4, 5)->scores.empty());
	std::optional<pf::GameServiceScores> none = load(service.ptr(), "level1", 1, 1);
	EXPECT_FALSE(none->hasLocalPlayerScore);
	EXPECT_EQ(0, none->maxRange);

	int code = 0;
	// first 0 is refused with ERROR_INVALID_PARAMETER and no scores.
	EXPECT_FALSE(load(service.ptr(), "total", 0, 5, &code));
	EXPECT_EQ(GameService::ERROR_INVALID_PARAMETER, code);

	// A report rewrites the file: the other players and the unknown line stay.
	EXPECT_EQ(0, reportScore(service.ptr(), "total", 400));
	// Ann's 400 now sits between Cy's 500 and Bob's 300, so her rank is 2.
	EXPECT_EQ(2, load(service.ptr(), "total", 1, 3)->localPlayerScore.rank);
	EXPECT_NE(std::string::npos, file().find("score\ttotal\tlocal:cy\tCy\t500\n"));
	EXPECT_NE(std::string::npos, file().find("a line from a later version\n"));
}

TEST_F(GameServiceLocalTest, RefusesWhatItCannotKeepAndLeavesTheFileAlone)
{
	lang::Ptr<GameServiceLocal> service = start();
	EXPECT_EQ(0, reportScore(service.ptr(), "total", 7));
	const std::string before = file();

	struct Case
	{
		const char* what;
		std::function<int()> report;
		int code;
	};
	// Each refusal must leave the file byte for byte as it was after the score of 7.
	const Case cases[] = {
		{"undescribed leaderboard", [&] { return reportScore(service.ptr(), "totl", 9); },
			GameService::ERROR_INVALID_PARAMETER},
		{"empty category", [&] { return reportScore(service.ptr(), "", 9); }, GameService::ERROR_INVALID_PARAMETER},
		{"undescribed achievement", [&] { return reportAchievement(service.ptr(), "nope", 50.0); },
			GameService::ERROR_INVALID_PARAMETER},
		{"progress not a number", [&] { return reportAchievement(service.ptr(), "first_break", std::nan("")); },
			GameService::ERROR_INVALID_PARAMETER},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.code, c.report()) << c.what;
		EXPECT_EQ(before, file()) << c.what;
	}

	// This service never calls authenticate, so reports and loads are refused as not
	// authenticated.
	lang::Ptr<GameServiceLocal> stranger = new GameServiceLocal("local:zed", "Zed");
	EXPECT_EQ(GameService::ERROR_NOT_AUTHENTICATED, reportScore(stranger.ptr(), "total", 1));
	int code = 0;
	EXPECT_FALSE(load(stranger.ptr(), "total", 1, 1, &code)) << "no scores before signing in";
	EXPECT_EQ(GameService::ERROR_NOT_AUTHENTICATED, code);
}

TEST_F(GameServiceLocalTest, AFileTooLargeToReadIsNeverReplaced)
{
	// The file is one byte over MAX_FILE_BYTES. The service cannot read it, and rewriting it would
	// lose what it holds, so the report fails with ERROR_UNKNOWN and the file keeps every byte.
	const std::string huge(GameServiceLocal::MAX_FILE_BYTES + 1, '#');
	testsupport::writeFile(documents.file(GameServiceLocal::FILE_NAME), huge);
	lang::Ptr<GameServiceLocal> service = start();
	EXPECT_EQ(GameService::ERROR_UNKNOWN, reportScore(service.ptr(), "total", 7));
	EXPECT_EQ(huge, file());
}

TEST_F(GameServiceLocalTest, AReportThatCannotBeSavedIsUndone)
{
	lang::Ptr<GameServiceLocal> service = start();
	EXPECT_EQ(0, reportScore(service.ptr(), "total", 7));
	EXPECT_EQ(0, reportAchievement(service.ptr(), "first_break", 30.0));
	const std::string before = file();

	// A documents folder below a plain file cannot take the new file, whoever runs the test.
	io::AppDataOutputStream::setAppDataPath(documents.file(GameServiceLocal::FILE_NAME + std::string("/sub")).c_str());
	// The failed saves must also undo the change in memory: afterwards the loaded score is still 7
	// and the progress still 30, not 9 and 80.
	EXPECT_EQ(GameService::ERROR_UNKNOWN, reportScore(service.ptr(), "total", 9));
	EXPECT_EQ(GameService::ERROR_UNKNOWN, reportAchievement(service.ptr(), "first_break", 80.0));
	io::AppDataOutputStream::setAppDataPath(documents.path().c_str());

	EXPECT_EQ(before, file());
	EXPECT_EQ(7, load(service.ptr(), "total", 1, 1)->scores.at(0).value) << "the refused score is not kept";
	EXPECT_DOUBLE_EQ(30.0, progress(service.ptr()).at(0).percentComplete);
}

TEST_F(GameServiceLocalTest, TheFirstSignInIsAnnouncedBetweenFramesAndOnlyOnce)
{
	lang::Ptr<GameServiceLocal> service = new GameServiceLocal("local:ann", "Ann");
	int heard = 0;
	bool signedInWhenHeard = false;
	// The observer records whether the player already counts as signed in at the moment it is
	// told.
	service->addAuthenticationObserver([&] {
		++heard;
		signedInWhenHeard = service->localPlayer().authenticated;
	});
	int answers = 0;
	// A success adds 1 and an error adds 100, so one sum shows how many answers came and of which
	// kind.
	service->authenticate([&](const GameServiceError* e) { answers += e ? 100 : 1; });
	EXPECT_EQ(0, heard) << "not inside the request";
	EXPECT_EQ(0, answers);
	pf::MainThreadQueue::runPending();
	EXPECT_EQ(1, heard);
	EXPECT_TRUE(signedInWhenHeard);
	EXPECT_EQ(1, answers);

	// A second sign-in is answered again, but the signed-in state does not change, so observers
	// hear nothing.
	service->authenticate([&](const GameServiceError* e) { answers += e ? 100 : 1; });
	pf::MainThreadQueue::runPending();
	EXPECT_EQ(1, heard) << "already signed in: no change to tell";
	EXPECT_EQ(2, answers);
}

TEST_F(GameServiceLocalTest, AnObserverRemovedBeforeItsTurnIsNotTold)
{
	lang::Ptr<GameServiceLocal> service = new GameServiceLocal("local:ann", "Ann");
	std::vector<std::string> heard;
	int second = 0;
	int third = 0;
	// During its turn the first observer removes itself and the second; "gone" is removed after
	// authenticate but before the queue runs. Only the observers still registered when their turn
	// comes are told, in the order they were added.
	const int first = service->addAuthenticationObserver([&] {
		heard.push_back("first");
		service->removeAuthenticationObserver(first);
		service->removeAuthenticationObserver(second);
	});
	second = service->addAuthenticationObserver([&] { heard.push_back("second"); });
	third = service->addAuthenticationObserver([&] { heard.push_back("third"); });
	const int gone = service->addAuthenticationObserver([&] { heard.push_back("gone"); });
	service->authenticate([](const GameServiceError*) {});
	service->removeAuthenticationObserver(gone);
	pf::MainThreadQueue::runPending();
	EXPECT_EQ((std::vector<std::string>{"first", "third"}), heard);
}

TEST_F(GameServiceLocalTest, TheLeaderboardViewListsTheTopScoresAndClosesAfterTheBox)
{
	lang::Ptr<GameServiceLocal> service = start();
	reportScore(service.ptr(), "total", 1234);
	bool closed = false;
	// showView returns at once and puts the box on the queue. The box lists each board under its
	// title, in the order described, with lines such as "  1. Ann  1234" or "  no scores yet". The
	// close callback runs once the box returns.
	ASSERT_TRUE(service->showView(GameService::VIEW_LEADERBOARDS, [&] { closed = true; }));
	EXPECT_TRUE(g_boxes.empty()) << "the box waits for the queue";
	pf::MainThreadQueue::runPending();
	ASSERT_EQ(1u, g_boxes.size());
	EXPECT_EQ("Leaderboards|TOTAL SCORE\n  1. Ann  1234\nFIRST TOWER\n  no scores yet\nODD\n  no scores yet\n", g_boxes[0]);
	EXPECT_TRUE(closed);

	reportAchievement(service.ptr(), "first_break", 100.0);
	service->showView(GameService::VIEW_ACHIEVEMENTS, [] {});
	pf::MainThreadQueue::runPending();
	EXPECT_EQ("Achievements|FIRST BREAK: YOU BROKE A BLOCK\n", g_boxes.at(1));

	lang::Ptr<GameServiceLocal> signedOut = new GameServiceLocal("local:zed", "Zed");
	// A service that is not signed in refuses to show a view.
	EXPECT_FALSE(signedOut->showView(GameService::VIEW_LEADERBOARDS, [] {}));
}

TEST_F(GameServiceLocalTest, TheSettingTurnsTheServiceOff)
{
	const pf::PlatformInfo saved = pf::PlatformInfo::get();
	pf::PlatformInfo info = saved;
	// With "off", install(nullptr) leaves no service installed; with "local", it installs a
	// GameServiceLocal.
	info.setSetting("game.service", "off");
	pf::PlatformInfo::set(info);
	GameService::install(nullptr);
	EXPECT_EQ(nullptr, GameService::get());

	info.setSetting("game.service", "local");
	pf::PlatformInfo::set(info);
	GameService::install(nullptr);
	EXPECT_NE(nullptr, dynamic_cast<GameServiceLocal*>(GameService::get()));

	GameService::install(nullptr);
	pf::PlatformInfo::set(saved);
}

} // namespace
