// Levels from the content server: the status from 0 to the end, the reply fields, the saved copy, every failure.
#include "ContentServerFixture.h"
#include "LevelTestSupport.h"

#include "gameapp/LevelDownload.h"

#include <cstdio>

namespace
{

using namespace leveltest;

const char* const LEVEL_TEXT = "theme = 'snow'\nworld = { a = { x = 1 } }\n";

class LevelDownloadTest : public LevelFixture
{
protected:
	hosttest::ContentServer server;

	void SetUp() override
	{
		LevelFixture::SetUp();
		REQUIRE_TOOL("7zz");
		run("levelURLbase = '" + server.url("/index?") + "'");
	}

	/** An index reply that sends the client to the level at path. */
	std::string indexFor(const std::string& path) { return okReply("url," + server.url(path) + ",error,0"); }

	void useDeadServer() { run("levelURLbase = '" + deadServerUrl("/index?") + "'"); }

	/** The status a fresh host's download of key k ends in, this server answering with these replies. */
	int downloadWith(const std::string& index, const std::string& level)
	{
		game = nullptr;
		run("levelURLbase = '" + server.url("/index?") + "'");
		server.route("/index", index);
		server.route("/level", level);
		run("loadLevelFile('levels/absent', 'k')");
		return waitForStatus();
	}
};

TEST_F(LevelDownloadTest, ADownloadRunsFromZeroToThreeAndKeepsTheServedBytes)
{
	const std::string level = packagedLevel(LEVEL_TEXT);
	server.route("/index",
		okReply("url," + server.url("/levels/7.lua") +
			",today,Monday,seconds-to-next,90.9,error,0,uid,u2,upgrade,no,unknown,x"),
		true);
	server.route("/levels/7.lua", okReply(level));
	run("settings.uid = 'u&1'");

	run("loadLevelFile('levels/absent', 'season 1/7')");
	ASSERT_TRUE(server.waitForHeldRequest());
	EXPECT_EQ(0, loadStatus().status);
	server.release();
	ASSERT_EQ(3, waitForStatus());

	const LoadStatus status = loadStatus();
	EXPECT_EQ(0, status.error);
	EXPECT_EQ(90, status.timeToNext);
	EXPECT_EQ(server.url("/levels/7.lua"), status.url);
	EXPECT_EQ("Monday", status.today);
	EXPECT_EQ("u2", status.uid);
	EXPECT_EQ("no", status.upgrade);
	const std::vector<std::string> requests = server.requests();
	ASSERT_EQ(2u, requests.size());
	EXPECT_EQ("/index?date=season%201%2F7&version=2.0.0&uid=u%261", requests[0]);
	EXPECT_EQ("/levels/7.lua", requests[1]);
	// The copy is named by the key's last part and holds the bytes as served.
	EXPECT_EQ(level, readDocument("7.lua"));

	run("loadLevel()");
	EXPECT_EQ("snow", text("loadedObjects.theme"));

	// Offline now: the saved copy serves the same key, and no request goes out.
	useDeadServer();
	run("loadedObjects = nil loadLevelFile('levels/absent', 'season 1/7')");
	EXPECT_EQ(2, loadStatus().status);
	run("loadLevel()");
	EXPECT_EQ("1", text("loadedObjects.world.a.x"));
	EXPECT_EQ(2u, server.requests().size());
}

TEST_F(LevelDownloadTest, AnAddressWithoutUidOrWithAnEmptyOneEndsWithTheVersion)
{
	server.route("/index", okReply("error,1"));
	for (const char* settings : {"settings = {}", "settings = { uid = '' }"})
	{
		run(settings);
		run("loadLevelFile('levels/absent', 'k')");
		EXPECT_EQ(-1, waitForStatus());
	}
	const std::vector<std::string> requests = server.requests();
	ASSERT_EQ(2u, requests.size());
	EXPECT_EQ("/index?date=k&version=2.0.0", requests[0]);
	EXPECT_EQ(requests[0], requests[1]);
}

TEST_F(LevelDownloadTest, FailedDownloadsEndAtMinusOneWithoutACopy)
{
	const std::string archive = ziptest::make7z({{"level.lua", LEVEL_TEXT}});
	const struct
	{
		const char* name;
		std::string index;
		std::string level; // the reply for /level; empty: none asked for
		int error;
		std::string errorMsg;
		int timeToNext;
	} cases[] = {
		{"error reply", okReply("error,2,error-message,Come back tomorrow,seconds-to-next,abc"), "", 2,
			"Come back tomorrow", 0},
		{"odd token count stores nothing", okReply("error,5,error-message"), "", 0, "", -1},
		{"empty body", okReply(""), "", 0, "", -1},
		{"no length", "HTTP/1.1 200 OK\r\n\r\nurl," + server.url("/level") + ",error,0", "", 0, "", -1},
		{"index over its cap", "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\nerror,0", "", 0, "", -1},
		{"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nerror,0", "", 0, "", -1},
		{"level over its cap", indexFor("/level"), "HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n", 0, "", -1},
		{"level with no length", indexFor("/level"), "HTTP/1.1 200 OK\r\n\r\n" + packagedLevel(LEVEL_TEXT), 0, "",
			-1},
		{"wrong key", indexFor("/level"), okReply(packagedLevel(LEVEL_TEXT, SAVE_KEY_HEX)), 0, "", -1},
		{"damaged archive", indexFor("/level"), okReply(encrypted(CONTENT_KEY_HEX, archive.substr(0, 40))), 0, "",
			-1},
		{"level missing", indexFor("/absent"), "", 0,
			"Reply from " + server.url("/absent") + " has status 404 Not Found", -1},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_EQ(-1, downloadWith(c.index, c.level));
		const LoadStatus status = loadStatus();
		EXPECT_EQ(c.error, status.error);
		EXPECT_EQ(c.errorMsg, status.errorMsg);
		EXPECT_EQ(c.timeToNext, status.timeToNext);
		EXPECT_EQ("<missing>", readDocument("k.lua"));
		// Nothing is kept: the next "loadLevel" publishes an empty level.
		run("loadLevel()");
		EXPECT_EQ("nil", text("_G.next(loadedObjects)"));
	}
}

TEST_F(LevelDownloadTest, AnErrorStatusFailsTheDownloadWithItAsTheReason)
{
	const std::string level = packagedLevel(LEVEL_TEXT);
	const std::string index = "url," + server.url("/level") + ",error,0";
	const std::string indexUrl = server.url("/index?date=k&version=2.0.0");
	const std::string levelUrl = server.url("/level");
	const struct
	{
		const char* name;
		std::string index;
		std::string level;
		std::string errorMsg; // empty: the level loads
	} cases[] = {
		{"index not found", replyWithStatus("HTTP/1.1 404 Not Found", index), okReply(level),
			"Reply from " + indexUrl + " has status 404 Not Found"},
		{"index server error", replyWithStatus("HTTP/1.1 500 Internal Server Error", index), okReply(level),
			"Reply from " + indexUrl + " has status 500 Internal Server Error"},
		// A redirect is not followed, and its body is no content: it fails as a missing index does.
		{"index moved", replyWithStatus("HTTP/1.1 302 Found\r\nLocation: " + server.url("/elsewhere"), index),
			okReply(level), "Reply from " + indexUrl + " has status 302 Found"},
		{"index garbage status", replyWithStatus(GARBAGE_STATUS_LINE, index), okReply(level),
			"Reply from " + indexUrl + " has no HTTP status line: GARBAGE 999"},
		{"level not found", okReply(index), replyWithStatus("HTTP/1.1 404 Not Found", level),
			"Reply from " + levelUrl + " has status 404 Not Found"},
		{"level server error", okReply(index), replyWithStatus("HTTP/1.1 500 Internal Server Error", level),
			"Reply from " + levelUrl + " has status 500 Internal Server Error"},
		{"level moved", okReply(index), replyWithStatus("HTTP/1.1 302 Found", level),
			"Reply from " + levelUrl + " has status 302 Found"},
		{"level garbage status", okReply(index), replyWithStatus(GARBAGE_STATUS_LINE, level),
			"Reply from " + levelUrl + " has no HTTP status line: GARBAGE 999"},
		{"other successes", replyWithStatus("HTTP/1.0 200 OK", index),
			replyWithStatus("HTTP/1.1 203 Non-Authoritative Information", level), ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const int status = downloadWith(c.index, c.level);
		EXPECT_EQ(c.errorMsg, loadStatus().errorMsg);
		EXPECT_EQ(0, loadStatus().error);
		run("loadLevel()");
		if (c.errorMsg.empty())
		{
			EXPECT_EQ(3, status);
			EXPECT_EQ("snow", text("loadedObjects.theme"));
			EXPECT_EQ(level, readDocument("k.lua"));
			std::remove(documents.file("k.lua").c_str());
		}
		else
		{
			// Nothing of the reply is kept: no saved copy, and "loadLevel" publishes an empty level.
			EXPECT_EQ(-1, status);
			EXPECT_EQ("nil", text("_G.next(loadedObjects)"));
			EXPECT_EQ("<missing>", readDocument("k.lua"));
		}
	}
}

TEST_F(LevelDownloadTest, LocalSourcesComeFirstAndABrokenOneFallsThrough)
{
	writeData("levels/one.lua", packagedLevel("theme = 'data'\n"));
	writeDocument("one.lua", packagedLevel("theme = 'saved'\n"));
	run("loadLevelFile('levels/one', 'one') loadLevel()");
	EXPECT_EQ(1, loadStatus().status);
	EXPECT_EQ("data", text("loadedObjects.theme"));

	// A data-set level that does not compile gives way to the saved copy.
	writeData("levels/one.lua", packagedLevel("theme = = 'data'\n"));
	run("loadLevelFile('levels/one', 'one') loadLevel()");
	EXPECT_EQ(2, loadStatus().status);
	EXPECT_EQ("saved", text("loadedObjects.theme"));
	EXPECT_TRUE(server.requests().empty());

	// Keys that name no file never reach the documents folder.
	server.route("/index", okReply("error,1"));
	for (const char* key : {"..", "a/.", "a/"})
	{
		SCOPED_TRACE(key);
		run(std::string("loadLevelFile('levels/one', '") + key + "')");
		EXPECT_EQ(-1, waitForStatus());
	}
}

TEST_F(LevelDownloadTest, WithoutAServerNamedTheLoadFailsAsTheCallReturns)
{
	// Nothing to wait for: the scripts see the failure on their next look, however busy the machine.
	run("levelURLbase = nil loadLevelFile('levels/absent', 'k')");
	EXPECT_EQ(-1, loadStatus().status);
	EXPECT_EQ("<missing>", readDocument("k.lua"));
}

TEST_F(LevelDownloadTest, OutsideTextThatMustNotRunIsRefused)
{
	const struct
	{
		const char* name;
		std::string bytes;
	} cases[] = {
		{"precompiled", packagedLevel(bytecodeOf(lua->getLua(), LEVEL_TEXT))},
		{"endless loop", packagedLevel("while true do end\n")},
		{"reaches for globals", packagedLevel("_G.owned = true\n")},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// As a saved copy its test run fails, and with the server away the load fails.
		useDeadServer();
		writeDocument("bad.lua", c.bytes);
		run("loadLevelFile('levels/absent', 'bad')");
		EXPECT_EQ(-1, waitForStatus());

		// As a download it fails the same trial: a download error, nothing kept and no copy saved.
		run("levelURLbase = '" + server.url("/index?") + "'");
		server.route("/index", indexFor("/level"));
		server.route("/level", okReply(c.bytes));
		run("loadLevelFile('levels/absent', 'fresh')");
		ASSERT_EQ(-1, waitForStatus());
		EXPECT_EQ(LEVEL_TEXT_REFUSED, loadStatus().error);
		EXPECT_NE("", loadStatus().errorMsg);
		EXPECT_EQ("<missing>", readDocument("fresh.lua"));
		EXPECT_EQ("nil", text("_G.owned"));
		// The host goes on: a good level loads after the refused one.
		writeData("levels/good.lua", packagedLevel(LEVEL_TEXT));
		run("loadLevelFile('levels/good', 'good') loadLevel()");
		EXPECT_EQ("snow", text("loadedObjects.theme"));
	}
}

TEST_F(LevelDownloadTest, ANewerRequestKeepsItsLevelWhenAnOlderDownloadEnds)
{
	server.route("/index", indexFor("/level"), true);
	server.route("/level", okReply(packagedLevel("theme = 'old'\n")));
	run("loadLevelFile('levels/absent', 'old')");
	ASSERT_TRUE(server.waitForHeldRequest());

	writeData("levels/new.lua", packagedLevel("theme = 'new'\n"));
	run("loadLevelFile('levels/new', 'new')");
	server.release();
	// The old download still ends (its copy saved), but its status and text go nowhere.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(DOWNLOAD_LIMIT_SECONDS);
	while (readDocument("old.lua") == "<missing>" && std::chrono::steady_clock::now() < end)
		lang::Thread::sleep(5);
	EXPECT_NE("<missing>", readDocument("old.lua"));
	EXPECT_EQ(1, loadStatus().status);
	run("loadLevel()");
	EXPECT_EQ("new", text("loadedObjects.theme"));
}

TEST_F(LevelDownloadTest, AHostDestroyedDuringItsDownloadLeavesTheWorkerNothingToWrite)
{
	server.route("/index", indexFor("/level"), true);
	server.route("/level", okReply(packagedLevel(LEVEL_TEXT)));
	run("loadLevelFile('levels/absent', 'late')");
	ASSERT_TRUE(server.waitForHeldRequest());
	const lang::Ptr<LevelLoadState> state = host()->getLoadState();
	game = nullptr;
	server.release();

	// The worker's reference goes when it ends.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(DOWNLOAD_LIMIT_SECONDS);
	while (state->references() > 1 && std::chrono::steady_clock::now() < end)
		lang::Thread::sleep(5);
	ASSERT_EQ(1, state->references());
	EXPECT_EQ(2u, server.requests().size());
	state->mutex.lock();
	const int status = state->status;
	const int kept = state->levelData.available();
	const bool ran = state->levelRun != nullptr;
	state->mutex.unlock();
	EXPECT_EQ(0, status);
	EXPECT_EQ(0, kept);
	EXPECT_FALSE(ran);
	EXPECT_EQ("<missing>", readDocument("late.lua"));
}

TEST(LevelDownloadNamesTest, SavedCopiesAreNamedByTheKeysLastPart)
{
	const struct
	{
		const char* key;
		const char* name;
	} cases[] = {
		{"7", "7.lua"},
		{"2026/12/14", "14.lua"},
		{"a\\b", "b.lua"},
		{"../../etc/passwd", "passwd.lua"},
		{"", ""},
		{".", ""},
		{"..", ""},
		{"a/..", ""},
		{"a/", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(std::string(c.name), savedLevelName(c.key).c_str()) << c.key;
	EXPECT_EQ(std::string(""), savedLevelName(lang::String("a\0b", 3)).c_str());
}

TEST(LevelDownloadNamesTest, KeysArePercentEncoded)
{
	EXPECT_EQ(std::string("aZ09-._~%20%26%3D%3F%2F%25%C3%A9%0A"),
		percentEncode("aZ09-._~ &=?/%\xC3\xA9\n").c_str());
}

} // namespace
