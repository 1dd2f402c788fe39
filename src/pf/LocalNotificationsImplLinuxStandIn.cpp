// Local notifications on Linux: a schedule file in the documents folder and a ticker that delivers what falls due.
#include "pf/LocalNotificationsImpl.h"

#include "pf/AppDataText.h"
#include "pf/LocalNotificationFile.h"
#include "pf/LocalNotifications.h"
#include "pf/MainThreadQueue.h"

#include <algorithm>
#include <chrono>

namespace pf
{

const char* const LocalNotificationsImpl::FILE_NAME = "notifications.txt";

namespace
{
double wallClock()
{
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalNotificationsImpl::Clock s_clock = &wallClock;
LocalNotificationsImpl::Receiver s_receiver = &LocalNotificationsImpl::receiveNotification;
bool s_loaded = false;
std::vector<LocalNotification> s_schedule;
int s_badge = 0;
/** Tells the ticker of the latest launch from older ones, which then stop. */
int s_generation = 0;

void load()
{
	if (s_loaded)
		return;
	s_loaded = true;
	std::string text;
	if (readAppDataText(LocalNotificationsImpl::FILE_NAME, LocalNotificationsImpl::MAX_FILE_BYTES, &text) ==
		AppDataRead::READ)
		parseSchedule(text, &s_schedule, &s_badge);
	else
		s_schedule.clear(), s_badge = 0;
}

bool save()
{
	return writeAppDataText(LocalNotificationsImpl::FILE_NAME, formatSchedule(s_schedule, s_badge));
}

/** Takes the notifications due at now out of the schedule, earliest first (equal dates in schedule order). */
std::vector<LocalNotification> takeDue(double now)
{
	std::vector<LocalNotification> due;
	// The ticker asks every frame: a schedule with nothing due is left without a copy.
	if (std::none_of(s_schedule.begin(), s_schedule.end(),
			[now](const LocalNotification& n) { return n.fireDate <= now; }))
		return due;
	std::vector<LocalNotification> rest;
	for (const LocalNotification& n : s_schedule)
		(n.fireDate <= now ? due : rest).push_back(n);
	std::stable_sort(due.begin(), due.end(),
		[](const LocalNotification& a, const LocalNotification& b) { return a.fireDate < b.fireDate; });
	s_schedule.swap(rest);
	// Firing sets the badge to the notification's number (a fixed value, not an increment).
	s_badge = due.back().badgeNumber;
	save();
	return due;
}

bool deliverDue(int generation)
{
	if (generation != s_generation)
		return false;
	for (const LocalNotification& n : takeDue(LocalNotificationsImpl::now()))
	{
		const LocalNotificationsImpl::Receiver receiver = s_receiver;
		MainThreadQueue::post([receiver, n] { receiver(n); });
	}
	return true;
}
} // namespace

bool LocalNotificationsImpl::schedule(const LocalNotification& notification)
{
	load();
	s_schedule.push_back(notification);
	const std::string text = formatSchedule(s_schedule, s_badge);
	if (static_cast<int>(text.size()) > MAX_FILE_BYTES || !writeAppDataText(FILE_NAME, text))
	{
		s_schedule.pop_back();
		return false;
	}
	return true;
}

std::vector<LocalNotification> LocalNotificationsImpl::scheduled()
{
	load();
	return s_schedule;
}

bool LocalNotificationsImpl::cancel(int index)
{
	load();
	if (index < 0 || index >= static_cast<int>(s_schedule.size()))
		return false;
	s_schedule.erase(s_schedule.begin() + index);
	save();
	return true;
}

void LocalNotificationsImpl::cancelAll()
{
	load();
	s_schedule.clear();
	save();
}

void LocalNotificationsImpl::launch()
{
	s_loaded = false;
	load();
	// What fell due while the application was closed only marks the badge; nobody is told.
	takeDue(now());
	const int generation = ++s_generation;
	MainThreadQueue::addTicker([generation] { return deliverDue(generation); });
}

void LocalNotificationsImpl::stop()
{
	++s_generation;
}

int LocalNotificationsImpl::badgeNumber()
{
	load();
	return s_badge;
}

void LocalNotificationsImpl::setBadgeNumber(int number)
{
	load();
	if (s_badge == number)
		return;
	s_badge = number;
	save();
}

void LocalNotificationsImpl::setClock(Clock clock)
{
	s_clock = clock ? clock : &wallClock;
}

double LocalNotificationsImpl::now()
{
	return s_clock();
}

void LocalNotificationsImpl::setReceiver(Receiver receiver)
{
	s_receiver = receiver ? receiver : &LocalNotificationsImpl::receiveNotification;
}

void LocalNotificationsImpl::receiveNotification(const LocalNotification& notification)
{
	if (badgeNumber() > 0)
		setBadgeNumber(badgeNumber() - 1);
	if (const char* name = LocalNotifications::getEventName(&notification))
		LocalNotifications::dispatchNotification(lang::String(name));
}

void LocalNotificationsImpl::forget()
{
	s_loaded = false;
	s_schedule.clear();
	s_badge = 0;
}

} // pf
