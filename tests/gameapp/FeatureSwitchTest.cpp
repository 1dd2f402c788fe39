// The feature switch: only a reply of exactly "1" from the configured server turns the lantern on.
#include "ContentServerFixture.h"
#include "HostTestSupport.h"

#include "gameapp/FeatureSwitch.h"

namespace
{

using namespace hosttest;

class FeatureSwitchTest : public HostFixture
{
protected:
	void setServer(const std::string& address)
	{
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.setSetting("feature-server", address.c_str());
		pf::PlatformInfo::set(info);
	}

	bool lanternOn()
	{
		run("__on = checkLanternAvailability()");
		return host()->getBoolean("__on");
	}
};

TEST_F(FeatureSwitchTest, OnlyTheBodyOneTurnsTheFeatureOn)
{
	const struct
	{
		const char* name;
		std::string reply;
		bool on;
	} cases[] = {
		{"one", okReply("1"), true},
		{"one then a zero byte", okReply(std::string("1\0x", 3)), true},
		{"zero", okReply("0"), false},
		{"garbage", okReply("lanterns!"), false},
		{"one and a line break", okReply("1\n"), false},
		{"empty", okReply(""), false},
		{"no length", "HTTP/1.1 200 OK\r\n\r\n1", false},
		{"longer than the cap", "HTTP/1.1 200 OK\r\nContent-Length: 1025\r\n\r\n1", false},
		{"one over HTTP/1.0", replyWithStatus("HTTP/1.0 200 OK", "1"), true},
		// An error page is off whatever its body says.
		{"one, not found", replyWithStatus("HTTP/1.1 404 Not Found", "1"), false},
		{"one, moved", replyWithStatus("HTTP/1.1 302 Found", "1"), false},
		{"one, server error", replyWithStatus("HTTP/1.1 500 Internal Server Error", "1"), false},
		{"one, garbage status", replyWithStatus(GARBAGE_STATUS_LINE, "1"), false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		ContentServer server;
		server.route(LANTERN_FEATURE_PATH, c.reply);
		setServer(server.url(""));
		EXPECT_EQ(c.on, lanternOn());
		const std::vector<std::string> requests = server.requests();
		ASSERT_EQ(1u, requests.size());
		EXPECT_EQ("/content/feature/lanternCheck/", requests[0]);
	}
}

TEST_F(FeatureSwitchTest, NoServerOrOneThatIsDownIsOff)
{
	setServer(deadServerUrl(""));
	EXPECT_FALSE(lanternOn());
	setServer("");
	EXPECT_FALSE(lanternOn());
}

TEST_F(FeatureSwitchTest, AServerThatAcceptsAndNeverAnswersCostsAtMostTheDeadline)
{
	// Connections wait in the listener's queue and are never answered. Each check ends at its
	// deadline, the setting: 100 checks of 0.03 s take about 3 s. Were the setting ignored, the
	// default deadline (2 s) would make them take 200 s, well past the test's time limit of 120 s
	// (tests/gameapp/libs.cmake), and the network's own ten-second waits longer still.
	const nettest::LoopbackListener silent;
	setServer(silent.url(""));
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting(FEATURE_DEADLINE_SETTING, "0.03");
	pf::PlatformInfo::set(info);
	const int checks = 100;
	for (int i = 0; i < checks; ++i)
		EXPECT_FALSE(lanternOn());
	EXPECT_TRUE(silent.hasPendingConnection());
}

TEST(FeatureSwitchAddressTest, TheServerIsASchemeAndHostWithAnOptionalPort)
{
	const struct
	{
		const char* server;
		const char* url; // empty: refused
	} cases[] = {
		{"http://content.example", "http://content.example/p/"},
		{"http://10.0.0.1:8080", "http://10.0.0.1:8080/p/"},
		{"http://content.example/", "http://content.example/p/"},
		{"https://content.example", ""},
		{"content.example", ""},
		{"http://", ""},
		{"http://host/path", ""},
		{"http://host?x=1", ""},
		{"http://user@host", ""},
		{"http://host:", ""},
		{"http://host:123456", ""},
		{"http://host:80x", ""},
		{"http://ho st", ""},
		{"", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(std::string(c.url), featureSwitchUrl(c.server, "/p/").c_str()) << c.server;
}

} // namespace
