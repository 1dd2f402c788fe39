// Reminders scheduled under event names, delivered to listeners when they fire while the game runs.
#include "pf/LocalNotifications.h"

#include "lang/Array.h"
#include "pf/AppSettings.h"
#include "pf/LocalNotification.h"
#include "pf/LocalNotificationsImpl.h"
#include "pf/PlatformInfo.h"

#include <cmath>

namespace pf
{

namespace
{
/** Notifications came with this OS version. */
const float FIRST_SUPPORTED_OS_VERSION = 4.0f;
/** The badge a fired notification sets: a fixed value, however many are pending. */
const int FIRED_BADGE_NUMBER = 1;
const char* const DEFAULT_SOUND_NAME = "default";

lang::Array<LocalNotificationsListener*>& listeners()
{
	static lang::Array<LocalNotificationsListener*> list;
	return list;
}

int indexOfListener(const lang::Array<LocalNotificationsListener*>& list, LocalNotificationsListener* listener)
{
	for (int i = 0; i < list.size(); ++i)
	{
		if (list[i] == listener)
			return i;
	}
	return -1;
}

/** Index of the first scheduled notification with exactly this event name (same bytes), or -1. */
int findScheduled(LocalNotificationsImpl& impl, const lang::String& eventName)
{
	const std::vector<LocalNotification> pending = impl.scheduled();
	for (size_t i = 0; i < pending.size(); ++i)
	{
		if (pending[i].hasEventName && pending[i].eventName == eventName)
			return static_cast<int>(i);
	}
	return -1;
}
} // namespace

LocalNotifications::LocalNotifications() : m_impl(new LocalNotificationsImpl()) {}

LocalNotifications::~LocalNotifications() {}

void LocalNotifications::addListener(LocalNotificationsListener* listener)
{
	lang::Array<LocalNotificationsListener*>& list = listeners();
	if (indexOfListener(list, listener) < 0)
		list.add(listener);
}

void LocalNotifications::removeListener(LocalNotificationsListener* listener)
{
	lang::Array<LocalNotificationsListener*>& list = listeners();
	const int index = indexOfListener(list, listener);
	if (index >= 0)
		list.remove(index);
}

bool LocalNotifications::addNotificationAfter(const lang::String& eventName, float delay, const lang::String& text)
{
	lang::Ptr<AppSettings> settings = new AppSettings();
	if (!isSupported())
		return false;
	if (settings->hasKey("notifications") && !settings->getBool("notifications"))
		return false;
	// Refused before anything is cancelled, so a bad delay leaves an earlier reminder in place.
	if (!std::isfinite(delay) || !(delay > 0.f))
		return false;

	LocalNotification notification;
	notification.fireDate = LocalNotificationsImpl::now() + static_cast<double>(delay);
	const int earlier = findScheduled(*m_impl, eventName);
	if (earlier >= 0)
		m_impl->cancel(earlier);
	notification.alertBody = text;
	if (settings->getBool("notificationsSound"))
		notification.soundName = DEFAULT_SOUND_NAME;
	notification.badgeNumber = FIRED_BADGE_NUMBER;
	notification.hasEventName = true;
	notification.eventName = eventName;
	return m_impl->schedule(notification);
}

bool LocalNotifications::removeNotification(const lang::String& eventName)
{
	if (!isSupported())
		return false;
	const int index = findScheduled(*m_impl, eventName);
	return index >= 0 && m_impl->cancel(index);
}

void LocalNotifications::removeAllNotifications()
{
	if (isSupported())
		m_impl->cancelAll();
}

bool LocalNotifications::isSupported()
{
	return PlatformInfo::get().osVersionNumber() >= FIRST_SUPPORTED_OS_VERSION;
}

const char* LocalNotifications::getEventName(const LocalNotification* notification)
{
	if (!notification || !notification->hasEventName)
		return nullptr;
	return notification->eventName.c_str();
}

void LocalNotifications::dispatchNotification(const lang::String& eventName)
{
	// Listeners added meanwhile wait for the next delivery; one that left meanwhile is not called.
	const lang::Array<LocalNotificationsListener*> snapshot = listeners();
	for (int i = 0; i < snapshot.size(); ++i)
	{
		if (indexOfListener(listeners(), snapshot[i]) >= 0)
			snapshot[i]->notificationReceived(eventName);
	}
}

} // pf
