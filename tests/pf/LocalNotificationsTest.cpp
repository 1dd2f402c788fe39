// Local notifications: scheduling rules, exact names, the OS gate, the kept schedule, delivery and the badge.
#include "pf/LocalNotification.h"
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsImpl.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Fake clock in seconds. SetUp puts it back to 1000000 before each test, so fire dates such as
// g_now + 120.5 can be predicted. In the schedule-file test, 1000010.000 is 10 s after that start.
double g_now = 1000000.0;
// Handed to setClock, so the notifications code reads g_now instead of real time until TearDown
// passes nullptr.
double testClock()
{
	return g_now;
}

// Built from the length rather than stopped at the first zero byte, so names and texts with tabs,
// newlines or other odd bytes compare whole.
std::string str(const lang::String& s)
{
	return std::string(s.c_str(), s.length());
}

// Keeps every event name it hears, in arrival order, so tests can check both order and count.
struct RecordingListener : pf::LocalNotificationsListener
{
	std::vector<std::string> heard;
	void notificationReceived(const lang::String& eventName) override { heard.push_back(str(eventName)); }
};

class LocalNotificationsTest : public ::testing::Test
{
protected:
	// Both app-data paths point here, so user-defaults.conf and the kept schedule file belong to
	// this test alone.
	testsupport::ScratchDir documents{"notes"};
	pf::PlatformInfo savedInfo = pf::PlatformInfo::get();
	lang::Ptr<pf::LocalNotifications> notes;
	RecordingListener listener;

	// forget runs after the paths are set and the queue is cleared. A test therefore starts with
	// nothing held from the one before, and the empty documents folder as its schedule.
	void SetUp() override
	{
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
		// 4.1 is above the gate that OSVersionGatesEveryOperation tests: 3.2 is refused and 4.0 is
		// accepted.
		setOSVersion("4.1");
		g_now = 1000000.0;
		pf::LocalNotificationsImpl::setClock(&testClock);
		pf::LocalNotificationsImpl::forget();
		pf::MainThreadQueue::clear();
		notes = new pf::LocalNotifications();
		notes->addListener(&listener);
	}
	// stop undoes any launch a test made. The clock is then dropped, the held state is forgotten
	// again, and the queue is cleared, so nothing a test left behind reaches the next one.
	void TearDown() override
	{
		notes->removeListener(&listener);
		pf::LocalNotificationsImpl::stop();
		pf::LocalNotificationsImpl::setClock(nullptr);
		pf::LocalNotificationsImpl::forget();
		pf::MainThreadQueue::clear();
		pf::PlatformInfo::set(savedInfo);
		io::AppDataInputStream::setAppDataPath("");
		io::AppDataOutputStream::setAppDataPath("");
	}

	// Each change starts from savedInfo, not from the previous change, so only the OS version
	// differs from the record the test began with.
	void setOSVersion(const char* version)
	{
		pf::PlatformInfo info = savedInfo;
		info.osVersion = version;
		pf::PlatformInfo::set(info);
	}

	// The tests rewrite this file between calls and the results change, so the settings are read
	// again on each scheduling call.
	void setUserDefaults(const std::string& text)
	{
		ASSERT_TRUE(testsupport::writeFile(documents.file("user-defaults.conf"), text));
	}

	// A fresh LocalNotificationsImpl is made on every call. After forget, what it returns is what
	// was read back from the schedule file.
	std::vector<pf::LocalNotification> pending() { return pf::LocalNotificationsImpl().scheduled(); }

	std::vector<std::string> pendingNames()
	{
		std::vector<std::string> names;
		for (const pf::LocalNotification& n : pending())
			names.push_back(str(n.eventName));
		return names;
	}

	/** One pass of the shell's loop at time t: tickers, then the queue. */
	void loopPassAt(double t)
	{
		// The clock moves before tick, so the ticker judges what is due at time t.
		g_now = t;
		pf::MainThreadQueue::tick();
		pf::MainThreadQueue::runPending();
	}
};

// Rescheduling "daily" replaces its one entry instead of adding a second. The order checked
// matches the fire dates: "other" at 30 s, "daily" at 120.5 s.
TEST_F(LocalNotificationsTest, SchedulingANameAgainReplacesItsDateAndText)
{
	ASSERT_TRUE(notes->addNotificationAfter("daily", 60.f, "first"));
	ASSERT_TRUE(notes->addNotificationAfter("other", 30.f, "other text"));
	ASSERT_TRUE(notes->addNotificationAfter("daily", 120.5f, "second"));
	const std::vector<pf::LocalNotification> now = pending();
	ASSERT_EQ(2u, now.size());
	EXPECT_EQ("other", str(now[0].eventName));
	EXPECT_EQ("daily", str(now[1].eventName));
	EXPECT_EQ("second", str(now[1].alertBody));
	// 120.5f is exactly representable as a float, so an exact double comparison holds.
	EXPECT_DOUBLE_EQ(g_now + 120.5, now[1].fireDate);
	for (const pf::LocalNotification& n : now)
		EXPECT_EQ(1, n.badgeNumber) << "a fixed badge, however many are pending";
}

// Only the exact key notificationsSound gives a sound. A true-like value, YES included, gives
// "default". An empty file, a false value, or the key in different case gives no sound.
TEST_F(LocalNotificationsTest, SoundFollowsTheSoundSetting)
{
	const struct
	{
		const char* defaults;
		const char* sound;
	} cases[] = {
		{"", ""},
		{"notificationsSound = false\n", ""},
		{"notificationsSound = 0\n", ""},
		{"notificationsSound = true\n", "default"},
		{"notificationsSound=YES\n", "default"},
		{"NotificationsSound = true\n", ""},
	};
	// Each case schedules "tick" again, replacing the one before, so there is always exactly one
	// pending entry to inspect.
	for (const auto& c : cases)
	{
		setUserDefaults(c.defaults);
		ASSERT_TRUE(notes->addNotificationAfter("tick", 5.f, "t"));
		ASSERT_EQ(1u, pending().size());
		EXPECT_EQ(c.sound, str(pending()[0].soundName)) << "'" << c.defaults << "'";
	}
}

// When the notifications setting is false, the new request is refused before the old entry is
// cancelled. A file that does not mention the key counts as allowed.
TEST_F(LocalNotificationsTest, SettingOffRefusesAndKeepsTheEarlierOne)
{
	ASSERT_TRUE(notes->addNotificationAfter("daily", 60.f, "kept"));
	setUserDefaults("notifications = false\n");
	EXPECT_FALSE(notes->addNotificationAfter("daily", 10.f, "refused"));
	ASSERT_EQ(1u, pending().size());
	EXPECT_EQ("kept", str(pending()[0].alertBody));

	setUserDefaults("notifications = true\n");
	EXPECT_TRUE(notes->addNotificationAfter("daily", 10.f, "allowed"));
	setUserDefaults("# nothing about notifications\n");
	EXPECT_TRUE(notes->addNotificationAfter("daily", 10.f, "key missing"));
	EXPECT_EQ("key missing", str(pending()[0].alertBody));
}

// Zero, negative zero, negatives, NaN and both infinities are all refused. After each one, the
// earlier "daily" must still be pending, which shows the check comes before the cancel. 0.001 s is
// accepted.
TEST_F(LocalNotificationsTest, DelayThatIsNoNumberAboveZeroIsRefusedBeforeCancelling)
{
	ASSERT_TRUE(notes->addNotificationAfter("daily", 60.f, "kept"));
	for (float delay : {0.f, -1.f, -0.f, NAN, INFINITY, -INFINITY})
	{
		EXPECT_FALSE(notes->addNotificationAfter("daily", delay, "refused")) << delay;
		ASSERT_EQ(1u, pending().size());
		EXPECT_EQ("kept", str(pending()[0].alertBody));
	}
	EXPECT_TRUE(notes->addNotificationAfter("daily", 0.001f, "tiny but positive"));
}

// Neither a longer name, a shorter prefix nor a different case matches "abc". Removing it a second
// time gives false.
TEST_F(LocalNotificationsTest, NamesCompareExactly)
{
	ASSERT_TRUE(notes->addNotificationAfter("abc", 60.f, "x"));
	EXPECT_FALSE(notes->removeNotification("abcd"));
	EXPECT_FALSE(notes->removeNotification("ABC"));
	EXPECT_FALSE(notes->removeNotification("ab"));
	EXPECT_EQ(std::vector<std::string>{"abc"}, pendingNames()) << "failed removals cancel nothing";
	EXPECT_TRUE(notes->removeNotification("abc"));
	EXPECT_TRUE(pending().empty());
	EXPECT_FALSE(notes->removeNotification("abc"));
}

TEST_F(LocalNotificationsTest, RemoveAllCancelsEvenNotificationsWithoutAName)
{
	// A default LocalNotification has no event name (getEventName returns null for one). This one
	// is scheduled directly, outside addNotificationAfter.
	pf::LocalNotification foreign;
	foreign.fireDate = g_now + 5;
	foreign.alertBody = "not ours";
	ASSERT_TRUE(pf::LocalNotificationsImpl().schedule(foreign));
	ASSERT_TRUE(notes->addNotificationAfter("a", 5.f, "a"));
	EXPECT_FALSE(notes->removeNotification("")) << "a notification without a name never matches";
	notes->removeAllNotifications();
	EXPECT_TRUE(pending().empty());
}

// Below the minimum version, every operation leaves the schedule alone, removeAllNotifications
// included. Back at 4.0 the kept entry can be removed.
TEST_F(LocalNotificationsTest, OSVersionGatesEveryOperation)
{
	ASSERT_TRUE(notes->addNotificationAfter("kept", 60.f, "x"));
	setOSVersion("3.2");
	EXPECT_FALSE(pf::LocalNotifications::isSupported());
	EXPECT_FALSE(notes->addNotificationAfter("new", 60.f, "x"));
	EXPECT_FALSE(notes->removeNotification("kept"));
	notes->removeAllNotifications();
	EXPECT_EQ(std::vector<std::string>{"kept"}, pendingNames());
	setOSVersion("4.0");
	EXPECT_TRUE(pf::LocalNotifications::isSupported());
	EXPECT_TRUE(notes->removeNotification("kept"));
}

// launch is what lets tick find due notifications. The two at +5 s tie on date and arrive in the
// order they were scheduled.
TEST_F(LocalNotificationsTest, DueNotificationsArriveThroughTheQueueInDateOrder)
{
	pf::LocalNotificationsImpl::launch();
	const double start = g_now;
	ASSERT_TRUE(notes->addNotificationAfter("late", 10.f, "l"));
	ASSERT_TRUE(notes->addNotificationAfter("early", 5.f, "e"));
	ASSERT_TRUE(notes->addNotificationAfter("alsoEarly", 5.f, "e2"));

	// 4.9 s is still short of the earliest date, +5 s.
	loopPassAt(start + 4.9);
	EXPECT_TRUE(listener.heard.empty());

	// tick without runPending, to see the state in between: due entries have left the schedule but
	// are not yet delivered.
	g_now = start + 5;
	pf::MainThreadQueue::tick();
	EXPECT_TRUE(listener.heard.empty()) << "due ones wait in the queue for the loop";
	EXPECT_EQ(std::vector<std::string>{"late"}, pendingNames()) << "fired ones leave the schedule";
	// Each scheduled entry carries a badge of 1. The count is 1 after the tick, and the two
	// arrivals take it 1 → 0 → 0, never below zero.
	EXPECT_EQ(1, pf::LocalNotificationsImpl::badgeNumber());
	pf::MainThreadQueue::runPending();
	EXPECT_EQ((std::vector<std::string>{"early", "alsoEarly"}), listener.heard);
	EXPECT_EQ(0, pf::LocalNotificationsImpl::badgeNumber()) << "each arrival lowers a positive badge";

	// The "late" entry is due at +10 s, so it arrives on this pass. The pass at +120 s delivers
	// nothing more.
	loopPassAt(start + 60);
	EXPECT_EQ((std::vector<std::string>{"early", "alsoEarly", "late"}), listener.heard);
	loopPassAt(start + 120);
	EXPECT_EQ(3u, listener.heard.size()) << "each is delivered once";
}

// The first two notifications fall due while the application is closed. At launch they only set
// the badge to 1, leave the schedule, and reach no listener.
TEST_F(LocalNotificationsTest, NotificationsDueWhileClosedOnlySetTheBadgeAtLaunch)
{
	ASSERT_TRUE(notes->addNotificationAfter("missed1", 5.f, "m"));
	ASSERT_TRUE(notes->addNotificationAfter("missed2", 6.f, "m"));
	ASSERT_TRUE(notes->addNotificationAfter("future", 500.f, "f"));

	// The application ends; it starts again after the first two fell due.
	pf::LocalNotificationsImpl::forget();
	// +100 s passes the 5 s and 6 s dates but not the 500 s one.
	g_now += 100;
	pf::LocalNotificationsImpl::launch();
	EXPECT_EQ(1, pf::LocalNotificationsImpl::badgeNumber());
	EXPECT_EQ(std::vector<std::string>{"future"}, pendingNames());
	loopPassAt(g_now);
	EXPECT_TRUE(listener.heard.empty()) << "nothing is dispatched for them";

	// A second forget makes the badge come back from the schedule file, which shows it was kept
	// there.
	pf::LocalNotificationsImpl::forget();
	EXPECT_EQ(1, pf::LocalNotificationsImpl::badgeNumber()) << "the badge is kept with the schedule";
}

// listener is added a second time to notes, yet it hears each event only once. The static dispatch
// reaches the listeners of every LocalNotifications instance.
TEST_F(LocalNotificationsTest, ListenersHearOnceEachInRegistrationOrder)
{
	RecordingListener second;
	notes->addListener(&listener);
	lang::Ptr<pf::LocalNotifications> other = new pf::LocalNotifications();
	other->addListener(&second);
	pf::LocalNotifications::dispatchNotification("e");
	EXPECT_EQ(std::vector<std::string>{"e"}, listener.heard);
	EXPECT_EQ(std::vector<std::string>{"e"}, second.heard);
	other->removeListener(&second);
	pf::LocalNotifications::dispatchNotification("f");
	EXPECT_EQ(1u, second.heard.size());
	EXPECT_EQ(2u, listener.heard.size());
}

TEST_F(LocalNotificationsTest, EventNameOfANotification)
{
	pf::LocalNotification n;
	EXPECT_EQ(nullptr, pf::LocalNotifications::getEventName(nullptr));
	EXPECT_EQ(nullptr, pf::LocalNotifications::getEventName(&n));
	n.hasEventName = true;
	n.eventName = "reminder";
	EXPECT_STREQ("reminder", pf::LocalNotifications::getEventName(&n));

	// Arriving without a name reaches no listener but still lowers the badge.
	pf::LocalNotificationsImpl::setBadgeNumber(3);
	n.hasEventName = false;
	// The badge goes from 3 to 2 even though no listener is told.
	pf::LocalNotificationsImpl::receiveNotification(n);
	EXPECT_TRUE(listener.heard.empty());
	EXPECT_EQ(2, pf::LocalNotificationsImpl::badgeNumber());
}

// The schedule file is made of tab-separated lines, so tab, newline, carriage return and backslash
// in the name and text must survive the round trip through it.
TEST_F(LocalNotificationsTest, ScheduleSurvivesARestartWithAnyText)
{
	const std::string text = "tab\there\nline\\back\rslash \\t";
	const std::string name = "name\twith\\odd\nbytes";
	ASSERT_TRUE(notes->addNotificationAfter(lang::String(name.c_str()), 42.f, lang::String(text.c_str())));
	pf::LocalNotificationsImpl::forget();
	const std::vector<pf::LocalNotification> read = pending();
	ASSERT_EQ(1u, read.size());
	EXPECT_EQ(text, str(read[0].alertBody));
	EXPECT_EQ(name, str(read[0].eventName));
	// The file keeps dates to three decimals, as the next test's records show, so the check allows
	// 0.001.
	EXPECT_NEAR(g_now + 42, read[0].fireDate, 0.001);
	EXPECT_TRUE(notes->removeNotification(lang::String(name.c_str())));
}

TEST_F(LocalNotificationsTest, UnreadableRecordsAreSkippedAndTheRestKept)
{
	// Refused records: a date that is no number, "nan", the unknown escape \q, only five fields,
	// and a flag of 2. Only good1 and good2 are kept, and the badge line gives 2.
	const std::string file =
		"badge\t2\n"
		"1000010.000\t\t1\t1\tgood1\ttext\n"
		"soon\t\t1\t1\tbadDate\ttext\n"
		"1000010.000\t\t1\t1\tbad\\qescape\ttext\n"
		"1000010.000\t\t1\t1\ttoo few fields\n"
		"1000010.000\t\t1\t2\tbadFlag\ttext\n"
		"nan\t\t1\t1\tnanDate\ttext\n"
		"1000020.000\tdefault\t1\t1\tgood2\tsecond\n";
	ASSERT_TRUE(testsupport::writeFile(documents.file(pf::LocalNotificationsImpl::FILE_NAME), file));
	EXPECT_EQ((std::vector<std::string>{"good1", "good2"}), pendingNames());
	EXPECT_EQ(2, pf::LocalNotificationsImpl::badgeNumber());
	// good2 is second by date (+20 s against +10 s). Its second field, "default", is its sound.
	EXPECT_EQ("default", str(pending()[1].soundName));
}

TEST_F(LocalNotificationsTest, OversizedScheduleIsNotReadAndNoneIsMadeOversized)
{
	std::string huge = "badge\t0\n";
	// Appends records until the file is just over MAX_FILE_BYTES.
	while (static_cast<int>(huge.size()) <= pf::LocalNotificationsImpl::MAX_FILE_BYTES)
		huge += "1000010.000\t\t1\t1\tname\ttext\n";
	ASSERT_TRUE(testsupport::writeFile(documents.file(pf::LocalNotificationsImpl::FILE_NAME), huge));
	// A file over the limit is not read at all, so even its valid records are lost.
	EXPECT_TRUE(pending().empty());

	const std::string longText(pf::LocalNotificationsImpl::MAX_FILE_BYTES, 'x');
	// A text of MAX_FILE_BYTES alone would push the file over the limit, so scheduling it is
	// refused. Only "small" is then pending, which shows the refused entry was never written.
	EXPECT_FALSE(notes->addNotificationAfter("big", 5.f, lang::String(longText.c_str())));
	EXPECT_TRUE(notes->addNotificationAfter("small", 5.f, "fits"));
	EXPECT_EQ(std::vector<std::string>{"small"}, pendingNames());
}

} // namespace
