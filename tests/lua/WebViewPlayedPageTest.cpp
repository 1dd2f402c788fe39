// The game's side of a page whose process the test plays itself, on a clock it moves: nonsense from the page ends
// it, a quiet page that answers stays, a start that says it is at work stays until it falls silent, a large
// message or result on its way is no silence, a script that never ends holds the game once and ends its page at
// its limit, a given-up one frees its page once its result comes or is refused, a held page ends at the same limit
// saying what holds it, a dialog waiting for the player holds no limit but the process's answer, a socket that
// closes first waits for the process's end.
#include "WebViewWebKitGtkFixture.h"
#include "pf/WebViewHostChannel.h"
#include "support/HandedDescriptor.h"
#include "support/PageStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace webkitgtktest;
using pf::webviewhost::Channel;
using pf::webviewhost::Event;
using pf::webviewhost::HeldBy;
using pf::webviewhost::MessageReader;
using pf::webviewhost::MessageWriter;
using pf::webviewhost::Request;

typedef std::chrono::steady_clock Clock;

/** Bytes the test writes at a time when it plays a page sending a large message: the socket always takes them. */
const size_t CHUNK_BYTES = 32 * 1024;
/** The size of the large messages: many chunks, far below the size limit. */
const size_t LARGE_BYTES = 1 << 20;
/** Longer than any of the page's limits: each pass of this much, the page would be found silent. */
const int LONG_PASS_MS = pf::PAGE_QUIET_MS + pf::EVALUATE_LIMIT_MS + 1;
/** How often a quiet page is asked and answers in the test: its limits pass several times over. */
const int ROUNDS = 3;

/**
 * The page's process as the test plays it. The game starts a stand-in for
 * the page's program (tests/support/PageStandIn.cpp) that hands the test its
 * end of the socket to the game: the test writes what the page would, any
 * bytes at all, and reads the game's requests.
 */
class PlayedPage
{
public:
	PlayedPage()
	{
		const std::string name = "engine-test-page-" + std::to_string(getpid());
		sockaddr_un address;
		const socklen_t size = testsupport::pagestandin::abstractAddress(name, &address);
		m_listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (m_listening >= 0 &&
			(bind(m_listening, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_listening, 1) != 0))
		{
			close(m_listening);
			m_listening = -1;
		}
		setenv(testsupport::pagestandin::SOCKET_VARIABLE, name.c_str(), 1);
	}

	~PlayedPage()
	{
		unsetenv(testsupport::pagestandin::SOCKET_VARIABLE);
		letGo();
		closeSocket();
		if (m_listening >= 0)
			close(m_listening);
	}

	/** Takes the socket from the stand-in that the game started last; false when none came within the limit. */
	bool take()
	{
		letGo();
		closeSocket();
		pollfd incoming = {m_listening, POLLIN, 0};
		if (m_listening < 0 || poll(&incoming, 1, static_cast<int>(STEP_LIMIT.count() * 1000)) != 1)
			return false;
		m_standIn = accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
		const int fd = m_standIn >= 0 ? testsupport::HandedDescriptor().receive(m_standIn) : -1;
		if (fd < 0)
			return false;
		m_channel.reset(new Channel(fd));
		// The stand-in has closed its copy once its next byte comes.
		pollfd closed = {m_standIn, POLLIN, 0};
		char byte = 0;
		return poll(&closed, 1, static_cast<int>(STEP_LIMIT.count() * 1000)) == 1 && read(m_standIn, &byte, 1) == 1;
	}

	/** Writes bytes as the page would; they are there for the game's next pass (the socket takes them at once). */
	bool send(const std::string& bytes)
	{
		return m_channel &&
			::send(m_channel->fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(bytes.size());
	}

	/** The game's requests that came since the last call, whole; takes in all the socket holds. */
	std::vector<std::string> requests()
	{
		std::vector<std::string> found;
		if (!m_channel)
			return found;
		m_channel->receive();
		MessageReader message(nullptr, 0);
		while (m_channel->next(&message))
		{
			std::string fields;
			if (message.type() == static_cast<uint8_t>(Request::EVALUATE))
			{
				const int32_t id = message.readInt();
				fields = ":" + std::to_string(id) + ":" + message.readText();
			}
			found.push_back(std::to_string(message.type()) + fields);
		}
		return found;
	}

	/** Closes the page's end of the socket: the game sees it closed while the stand-in still runs. */
	void closeSocket()
	{
		if (m_channel)
			close(m_channel->fd());
		m_channel.reset();
	}

	/** The stand-in's process, as its connection to the test tells; 0 without one. */
	pid_t pid() const
	{
		ucred peer = {};
		socklen_t size = sizeof(peer);
		return m_standIn >= 0 && getsockopt(m_standIn, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
	}

	/** Lets the stand-in end, with EXIT_RELEASED. */
	void letGo()
	{
		if (m_standIn >= 0)
			close(m_standIn);
		m_standIn = -1;
	}

private:
	int m_listening = -1;
	int m_standIn = -1;
	std::unique_ptr<Channel> m_channel;
};

std::string framed(Event event)
{
	return MessageWriter(static_cast<uint8_t>(event)).take();
}

std::string typeOf(Request request)
{
	return std::to_string(static_cast<int>(request));
}

/** The page tests whose page the test plays, on a clock only the test moves. */
class WebViewPlayedPageTest : public WebViewHeldClockTest
{
protected:
	Clock::time_point now = Clock::now();
	PlayedPage page;

	Clock::time_point gameTime() override { return now; }

	void SetUp() override
	{
		WebViewHeldClockTest::SetUp();
		if (IsSkipped())
			return;
		const std::string modules = scratch.file("modules");
		ASSERT_EQ(0, mkdir(modules.c_str(), 0700));
		ASSERT_EQ(0, symlink(ENGINE_PAGE_STAND_IN, (modules + "/" + pf::WEBVIEW_HOST_PROGRAM).c_str()));
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting("modules", modules.c_str());
		pf::PlatformInfo::set(info);
	}

	/** Opens the view v on a page the test plays, made: its process said so. */
	void open()
	{
		run(*state, "loads = {} v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad)");
		ASSERT_TRUE(page.take()) << "the game started no page";
		ASSERT_TRUE(page.send(framed(Event::READY)));
		pump();
	}

	/** Moves the clock by ms and runs one pass of the shell's loop. */
	void pass(int ms)
	{
		now += std::chrono::milliseconds(ms);
		pump();
	}

	/** How many of the requests are the game's question whether the page still lives. */
	static int questions(const std::vector<std::string>& requests)
	{
		int count = 0;
		for (const std::string& request : requests)
			count += request == typeOf(Request::PING);
		return count;
	}
};

/** The bytes of a length field alone, announcing a message of length bytes. */
std::string lengthOnly(uint32_t length)
{
	return std::string(reinterpret_cast<const char*>(&length), sizeof(length));
}

TEST_F(WebViewPlayedPageTest, AMessageThatMakesNoSenseEndsThePageSayingSo)
{
	const struct
	{
		const char* name;
		std::string bytes;
	} cases[] = {
		{"a message of no known type", MessageWriter(0xEE).take()},
		{"a field cut short", MessageWriter(static_cast<uint8_t>(Event::EVALUATED)).add(int32_t(1)).take()},
		{"a length of nothing", lengthOnly(0)},
		{"a length over the limit", lengthOnly(pf::webviewhost::MAX_MESSAGE_BYTES + 1)},
	};
	for (const auto& c : cases)
	{
		ASSERT_NO_FATAL_FAILURE(open());
		testing::internal::CaptureStderr();
		ASSERT_TRUE(page.send(c.bytes)) << c.name;
		pump();
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_EQ("false,", global("table.concat(loads, ';')")) << c.name;
		EXPECT_NE(std::string::npos, said.find("A web page closed: it sent a message that makes no sense\n"))
			<< c.name << ": " << said;
		run(*state, "v:delete() v = nil");
	}
}

TEST_F(WebViewPlayedPageTest, AQuietPageThatAnswersTheGamesQuestionStaysOpen)
{
	ASSERT_NO_FATAL_FAILURE(open());
	for (int round = 0; round < ROUNDS; ++round)
	{
		pass(LONG_PASS_MS);
		EXPECT_EQ(1, questions(page.requests())) << "round " << round << ": the game asked nothing of a quiet page";
		ASSERT_TRUE(page.send(framed(Event::ANSWER)));
		pump();
	}
	EXPECT_EQ("", global("table.concat(loads, ';')"));
}

TEST_F(WebViewPlayedPageTest, APageStartingSlowlyStaysWhileItSaysSoAndEndsOnceSilentPastTheLimit)
{
	const std::string notStarted = "A web page closed: it did not start within " +
		std::to_string(pf::PAGE_START_LIMIT_MS / 1000) + " seconds\n";
	for (bool made : {true, false})
	{
		run(*state, "loads = {} v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad)");
		ASSERT_TRUE(page.take()) << "the game started no page";
		testing::internal::CaptureStderr();
		// Started far longer than the limit in all, never silent for as long.
		for (int round = 0; round < ROUNDS; ++round)
		{
			pass(pf::PAGE_START_LIMIT_MS - 1);
			ASSERT_TRUE(page.send(framed(Event::STARTING)));
			pump();
		}
		if (made)
			ASSERT_TRUE(page.send(framed(Event::READY)));
		const pid_t standIn = page.pid();
		pass(pf::PAGE_START_LIMIT_MS + 1);
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_EQ(made ? "" : "false,", global("table.concat(loads, ';')")) << "made: " << made;
		EXPECT_EQ(made ? "" : notStarted, said) << "made: " << made;
		// Never made, it can check nothing: it goes with its page, nothing waits for it.
		EXPECT_EQ(made, testsupport::processState(standIn) != 0) << "made: " << made;
		run(*state, "v:delete() v = nil");
	}
}

TEST_F(WebViewPlayedPageTest, ALargeMessageOnItsWayEitherWayIsNoSilence)
{
	ASSERT_NO_FATAL_FAILURE(open());
	run(*state, "web = { hello = function(s) heard = #s end } v:allowCallsFromJavaScript('web')");
	int asked = 0;
	// The page calls Lua with a large text, slower than any limit allows a silent page.
	const std::string text(LARGE_BYTES, 'x');
	const std::string call = MessageWriter(static_cast<uint8_t>(Event::SHOULD_START_LOAD))
								 .add(int32_t(1))
								 .add(int32_t(0))
								 .add("js-call:hello('" + text + "')")
								 .take();
	for (size_t sent = 0; sent < call.size(); sent += CHUNK_BYTES)
	{
		ASSERT_TRUE(page.send(call.substr(sent, CHUNK_BYTES)));
		pass(LONG_PASS_MS);
		asked += questions(page.requests());
	}
	EXPECT_EQ("true", global("heard == " + std::to_string(text.size())));

	// The game sends the page a large script, which the page takes slower than any limit allows.
	const std::string script(LARGE_BYTES, 'y');
	const std::string evaluation = typeOf(Request::EVALUATE) + ":0:";
	run(*state, "v:asyncExecuteJavaScript(string.rep('y', " + std::to_string(script.size()) + "))");
	bool came = false;
	for (size_t round = 0; !came && round < LARGE_BYTES / CHUNK_BYTES; ++round)
	{
		for (const std::string& request : page.requests())
		{
			asked += request == typeOf(Request::PING);
			came = came ||
				(request.compare(0, evaluation.size(), evaluation) == 0 && request.find(script) != std::string::npos);
		}
		if (!came)
			pass(LONG_PASS_MS);
	}
	EXPECT_TRUE(came) << "the script never came whole";
	EXPECT_EQ(0, asked) << "the game took a page at work for a quiet one";
	EXPECT_EQ("", global("table.concat(loads, ';')"));
}

TEST_F(WebViewPlayedPageTest, ALargeResultOnItsWayIsNoSilenceToTheScriptWaitingForIt)
{
	const std::string value(LARGE_BYTES, 'z');
	const std::string result =
		MessageWriter(static_cast<uint8_t>(Event::EVALUATED)).add(int32_t(1)).add(int32_t(1)).add(value).take();
	const std::string working = MessageWriter(static_cast<uint8_t>(Event::WORKING)).add(int32_t(1)).take();
	const struct
	{
		const char* name;
		/** What the page sends at the game's looks at the clock before its result's bytes: signs of work. */
		std::string sign;
		size_t signs;
	} cases[] = {
		{"the result's bytes on their way", "", 0},
		// The page's process makes the result into a message, saying so, for longer than many limits.
		{"the process's word that it makes the result", working, LARGE_BYTES / CHUNK_BYTES},
	};
	for (const auto& c : cases)
	{
		ASSERT_NO_FATAL_FAILURE(open());
		// Whenever the game looks at the clock while it waits, a part of the limit has passed and a piece came.
		size_t signs = 0, sent = 0;
		onClock = [&] {
			if (signs < c.signs && page.send(c.sign))
				++signs;
			else if (signs == c.signs && sent < result.size() && page.send(result.substr(sent, CHUNK_BYTES)))
				sent += CHUNK_BYTES;
			now += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS / 4);
		};
		const std::string answered = global("v:executeJavaScript('the first script') == string.rep('z', " +
			std::to_string(value.size()) + ")");
		onClock = nullptr;
		EXPECT_EQ("true", answered) << c.name;
		EXPECT_EQ("", global("table.concat(loads, ';')")) << c.name;
		run(*state, "v:delete() v = nil");
	}
}

/** How many of the requests are evaluations of script (as requests() writes them: type, id, script). */
int evaluationsOf(const std::vector<std::string>& requests, const std::string& script)
{
	const std::string type = typeOf(Request::EVALUATE) + ":";
	int count = 0;
	for (const std::string& request : requests)
		count += request.compare(0, type.size(), type) == 0 && request.size() >= script.size() &&
			request.compare(request.size() - script.size(), script.size(), script) == 0;
	return count;
}

TEST_F(WebViewPlayedPageTest, AScriptThatNeverEndsHoldsTheGameOnceAndEndsItsPageAtTheLimit)
{
	ASSERT_NO_FATAL_FAILURE(open());
	testing::internal::CaptureStderr();
	// The page never answers the script; whenever the game looks at the clock, a whole limit has passed.
	const Clock::time_point asked = now;
	onClock = [&] { now += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS); };
	const std::string first = global("v:executeJavaScript('while (true) {}')");
	const Clock::time_point givenUp = now;
	// The later calls, of this frame and the next ones, are not sent to the page, and do not wait: the game does
	// not even look at the clock for them.
	std::string later;
	for (int call = 0; call < ROUNDS; ++call)
		later += global("v:executeJavaScript('6*7')") + ";";
	const auto laterTookMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - givenUp).count();
	onClock = nullptr;
	const std::vector<std::string> sent = page.requests();
	// The page's process says nothing all the while, as one whose toolkit takes a large result in on its
	// main thread: until the script has ended, only the stuck limit judges the page, however long the silence.
	// (No assertion stops the test while the game's output is captured: the capture would outlive it.)
	const Clock::time_point beforeTheLimit = asked + std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS);
	while (now + std::chrono::milliseconds(pf::PAGE_QUIET_MS) <= beforeTheLimit)
		pass(pf::PAGE_QUIET_MS);
	const std::string heardBeforeTheLimit = global("table.concat(loads, ';')");
	// Past the limit from the game's first look at the clock for the script, which is no later than givenUp.
	const auto limit = givenUp + std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS);
	pass(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count()) + 1);
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_EQ("", first);
	EXPECT_EQ(";;;", later);
	EXPECT_LT(laterTookMs, pf::EVALUATE_LIMIT_MS) << "the game waited on the page again";
	EXPECT_EQ(1, evaluationsOf(sent, "while (true) {}"));
	EXPECT_EQ(0, evaluationsOf(sent, "6*7"));
	EXPECT_EQ("", heardBeforeTheLimit);
	EXPECT_EQ("false,", global("table.concat(loads, ';')"));
	EXPECT_EQ(std::string(BUSY_LINE) + "A web page closed: a script of the game's did not end within " +
			std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) + " seconds\n",
		said);
}

TEST_F(WebViewPlayedPageTest, AGivenUpScriptWhoseResultIsBeingMadeIsNoStuckOne)
{
	ASSERT_NO_FATAL_FAILURE(open());
	testing::internal::CaptureStderr();
	onClock = [&] { now += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS); };
	const std::string first = global("v:executeJavaScript('the first script')");
	onClock = nullptr;
	// The script has ended; its process makes the result into a message for longer than the stuck limit, saying so.
	const std::string working = MessageWriter(static_cast<uint8_t>(Event::WORKING)).add(int32_t(1)).take();
	bool sent = true;
	for (int spent = 0; spent <= pf::SCRIPT_STUCK_LIMIT_MS; spent += pf::PAGE_QUIET_MS)
	{
		sent = sent && page.send(working);
		pass(pf::PAGE_QUIET_MS);
	}
	const std::string whileMade = global("table.concat(loads, ';')");
	const std::string late =
		MessageWriter(static_cast<uint8_t>(Event::EVALUATED)).add(int32_t(1)).add(int32_t(1)).add("late").take();
	sent = sent && page.send(late);
	pump();
	// Free again, the page is sent the next script, and its answer is heard.
	const std::string answer = MessageWriter(static_cast<uint8_t>(Event::EVALUATED))
								   .add(int32_t(2)).add(int32_t(1)).add(std::string("42")).take();
	bool answered = false;
	onClock = [&] { answered = answered || page.send(answer); };
	const std::string next = global("v:executeJavaScript('6*7')");
	onClock = nullptr;
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(sent) << "the page was ended while it made its result";
	EXPECT_EQ("", first);
	EXPECT_EQ("", whileMade);
	EXPECT_EQ("42", next);
	EXPECT_EQ("", global("table.concat(loads, ';')"));
	EXPECT_EQ("", said);
}

std::string scriptsHeld(HeldBy by)
{
	return MessageWriter(static_cast<uint8_t>(Event::SCRIPTS_HELD)).add(static_cast<int32_t>(by)).take();
}

std::string dialogShown(bool shown)
{
	return MessageWriter(static_cast<uint8_t>(Event::DIALOG_SHOWN)).add(int32_t(shown)).take();
}

/** The game's line for a page stuck past the limit, after what is stuck. */
std::string stuckLine(const std::string& what)
{
	return "A web page closed: " + what + " within " + std::to_string(pf::SCRIPT_STUCK_LIMIT_MS / 1000) +
		" seconds\n";
}

TEST_F(WebViewPlayedPageTest, APageHeldEndsAtTheStuckLimitNamingWhatHoldsItUnlessItIsFreedBefore)
{
	const struct
	{
		HeldBy by;
		bool freed;
		std::string said;
	} cases[] = {
		{HeldBy::OWN_SCRIPT, false, stuckLine("a script of its own did not end")},
		{HeldBy::GAME_SCRIPT, false, stuckLine("a script of the game's did not end")},
		{HeldBy::NO_ANSWER, false, stuckLine("its web process gave no answer")},
		{HeldBy::OWN_SCRIPT, true, ""},
	};
	for (const auto& c : cases)
	{
		const std::string name = "held by " + std::to_string(static_cast<int>(c.by)) + (c.freed ? ", freed" : "");
		const bool freed = c.freed;
		ASSERT_NO_FATAL_FAILURE(open());
		testing::internal::CaptureStderr();
		// The page's process answers the game all the while: only its page's scripts are held.
		bool sent = page.send(scriptsHeld(c.by));
		pump();
		const Clock::time_point held = now;
		// A script that wants a result is not sent to a held page, and the game does not wait for it.
		onClock = [&] { now += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS); };
		const std::string answer = global("v:executeJavaScript('6*7')");
		onClock = nullptr;
		const bool waited = now != held;
		const int sentScripts = evaluationsOf(page.requests(), "6*7");
		const Clock::time_point limit = held + std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS);
		while (now + std::chrono::milliseconds(pf::PAGE_QUIET_MS) <= limit)
		{
			pass(pf::PAGE_QUIET_MS);
			if (questions(page.requests()) > 0)
				sent = sent && page.send(framed(Event::ANSWER));
			pump();
		}
		const std::string heardBeforeTheLimit = global("table.concat(loads, ';')");
		if (freed)
			sent = sent && page.send(scriptsHeld(HeldBy::NOTHING));
		pump();
		pass(pf::PAGE_QUIET_MS);
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(sent) << name;
		EXPECT_EQ("", answer) << name;
		EXPECT_FALSE(waited) << name << ": the game waited on a held page";
		EXPECT_EQ(0, sentScripts) << name;
		EXPECT_EQ("", heardBeforeTheLimit) << name;
		EXPECT_EQ(freed ? "" : "false,", global("table.concat(loads, ';')")) << name;
		EXPECT_EQ(std::string(BUSY_LINE) + c.said, said) << name;
		run(*state, "v:delete() v = nil");
	}
}

TEST_F(WebViewPlayedPageTest, ADialogWaitingForThePlayerEndsNothingAndTheGivenUpScriptsLimitStartsAtTheAnswer)
{
	ASSERT_NO_FATAL_FAILURE(open());
	testing::internal::CaptureStderr();
	// The game's script opens a dialog: the page says so while the game waits for the script, which it gives up
	// then, its limit not yet passed. Each look of the game's at its clock finds a second gone.
	bool sent = true;
	int looks = 0;
	onClock = [&] {
		if (looks++ == 0)
			sent = page.send(dialogShown(true));
		now += std::chrono::seconds(1);
	};
	const Clock::time_point asked = now;
	const std::string first = global("v:executeJavaScript('alert(1)')");
	const auto firstTookMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - asked).count();
	// Later scripts that want a result are not sent, and do not wait.
	looks = 0;
	const std::string later = global("v:executeJavaScript('6*7')");
	onClock = nullptr;
	const int laterLooks = looks;
	const int sentScripts = evaluationsOf(page.requests(), "6*7");
	// The player takes many limits to answer; the game asks the page's process meanwhile, which answers.
	int askedWhileShown = 0;
	for (int spent = 0; spent <= 3 * pf::SCRIPT_STUCK_LIMIT_MS; spent += pf::PAGE_QUIET_MS)
	{
		pass(pf::PAGE_QUIET_MS);
		const int asked = questions(page.requests());
		askedWhileShown += asked;
		if (asked > 0)
			sent = sent && page.send(framed(Event::ANSWER));
	}
	const std::string heardWhileShown = global("table.concat(loads, ';')");
	// Answered, the page runs the game's script on, which never ends: the limit counts from the answer.
	sent = sent && page.send(dialogShown(false));
	pump();
	const Clock::time_point answered = now;
	while (now + std::chrono::milliseconds(pf::PAGE_QUIET_MS) <= answered + std::chrono::milliseconds(pf::SCRIPT_STUCK_LIMIT_MS))
		pass(pf::PAGE_QUIET_MS);
	const std::string heardBeforeTheLimit = global("table.concat(loads, ';')");
	pass(pf::PAGE_QUIET_MS);
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(sent);
	EXPECT_EQ("", first);
	EXPECT_LT(firstTookMs, pf::EVALUATE_LIMIT_MS) << "the game waited for a script behind a dialog";
	EXPECT_EQ("", later);
	EXPECT_EQ(0, laterLooks) << "the game waited on a page whose dialog waits for the player";
	EXPECT_EQ(0, sentScripts);
	EXPECT_GT(askedWhileShown, 0) << "the game stopped judging the page's process behind a given-up script";
	EXPECT_EQ("", heardWhileShown);
	EXPECT_EQ("", heardBeforeTheLimit);
	EXPECT_EQ("false,", global("table.concat(loads, ';')"));
	EXPECT_EQ(std::string(BUSY_LINE) + stuckLine("a script of the game's did not end"), said);
}

TEST_F(WebViewPlayedPageTest, APageWhoseSocketClosedEndsOnceItsProcessHasSayingHow)
{
	const struct
	{
		const char* name;
		bool processEnds;
		std::string said;
	} cases[] = {
		// As a crash is seen when the toolkit's many threads end slowly: the socket first, the process later.
		{"the process ends later", true,
			"A web page closed: its process exited with status " +
				std::to_string(testsupport::pagestandin::EXIT_RELEASED) + "\n"},
		{"the process stays", false, "A web page closed: its connection broke\n"},
	};
	for (const auto& c : cases)
	{
		ASSERT_NO_FATAL_FAILURE(open());
		testing::internal::CaptureStderr();
		page.closeSocket();
		pump();
		const std::string early = global("table.concat(loads, ';')");
		bool ended = false;
		if (c.processEnds)
		{
			page.letGo();
			ended = pumpUntil("#loads >= 1");
		}
		else
		{
			pass(pf::PAGE_END_LIMIT_MS + 1);
			ended = global("#loads") == "1";
		}
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_EQ("", early) << c.name << ": the page ended before the game knew how";
		EXPECT_TRUE(ended) << c.name;
		EXPECT_EQ(c.said, said) << c.name;
		run(*state, "v:delete() v = nil");
	}
}

/** The played page's tests of a script that the game gave up at its limit. */
class WebViewGivenUpScriptTest : public WebViewPlayedPageTest
{
protected:
	/** What the view's script gets that the page never answers: whenever the game looks, a whole limit has passed. */
	std::string givenUp()
	{
		onClock = [&] { now += std::chrono::milliseconds(pf::EVALUATE_LIMIT_MS); };
		const std::string result = global("v:executeJavaScript('the first script')");
		onClock = nullptr;
		return result;
	}

	/** What the view's next script gets, which the page answers 42 at once, once it is sent. */
	std::string nextAnswered()
	{
		const std::string answer =
			MessageWriter(static_cast<uint8_t>(Event::EVALUATED)).add(int32_t(2)).add(int32_t(1)).add("42").take();
		bool answered = false;
		onClock = [&] { answered = answered || page.send(answer); };
		const std::string result = global("v:executeJavaScript('6*7')");
		onClock = nullptr;
		return result;
	}
};

TEST_F(WebViewGivenUpScriptTest, ItsResultRefusedAsTooLargeFreesThePage)
{
	ASSERT_NO_FATAL_FAILURE(open());
	testing::internal::CaptureStderr();
	const std::string first = givenUp();
	// Its result made at last, the page's process refuses to send it: over the size limit.
	const bool sent = page.send(MessageWriter(static_cast<uint8_t>(Event::TOO_LARGE)).add(int32_t(1)).take());
	pump();
	const std::string next = nextAnswered();
	const std::string said = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(sent);
	EXPECT_EQ("", first);
	EXPECT_EQ("42", next) << "the page stayed busy with the refused script";
	EXPECT_EQ(1, evaluationsOf(page.requests(), "6*7"));
	EXPECT_EQ("", global("table.concat(loads, ';')"));
	EXPECT_EQ("A web page's script's result was dropped: it is larger than the " +
			std::to_string(pf::webviewhost::MAX_MESSAGE_BYTES >> 20) + " MiB a message to or from the page may hold\n",
		said);
}

} // namespace
