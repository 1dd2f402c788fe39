// Reminders scheduled under event names, delivered to listeners when they fire while the game runs.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class LocalNotificationsImpl;
struct LocalNotification;

/** Hears the event name of every local notification that arrives while the game runs. */
class LocalNotificationsListener
{
public:
	virtual ~LocalNotificationsListener() {}
	virtual void notificationReceived(const lang::String& eventName) = 0;
};

/**
 * All objects share the platform's schedule and one process-wide listener
 * list. Results are booleans; nothing is thrown except when memory runs out.
 */
class LocalNotifications : public lang::Object
{
public:
	LocalNotifications();
	~LocalNotifications() override;

	/** Registers a listener once; later calls with the same pointer do nothing. The list does not own it. */
	void addListener(LocalNotificationsListener* listener);

	/** Takes a listener off the list, for listeners that end before the application does. */
	void removeListener(LocalNotificationsListener* listener);

	/**
	 * Schedules text to show after delay seconds under the event name,
	 * replacing one already scheduled under that name. False when the OS
	 * version has no local notifications, when the setting "notifications"
	 * is stored as false (an earlier one under the name then stays), when the
	 * delay is not a number above 0, or when the platform refuses it.
	 */
	bool addNotificationAfter(const lang::String& eventName, float delay, const lang::String& text);

	/** Cancels the first scheduled notification with exactly this event name; false when there was none. */
	bool removeNotification(const lang::String& eventName);

	/** Cancels every scheduled notification of the application. */
	void removeAllNotifications();

	/** Whether the OS version (read as a number) is at least 4.0. */
	static bool isSupported();

	/** The notification's "eventName" entry, or null when it is null or has none. */
	static const char* getEventName(const LocalNotification* notification);

	/** Calls every registered listener with the name, first registered first. */
	static void dispatchNotification(const lang::String& eventName);

private:
	lang::Ptr<LocalNotificationsImpl> m_impl;
};

} // pf
