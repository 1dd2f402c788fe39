// The platform half of local notifications: the application's scheduler and its icon badge.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "pf/LocalNotification.h"

#include <vector>

namespace pf
{

/**
 * The schedule survives the application: it is kept in a file of the
 * documents folder and replaced atomically on every change. While the game
 * runs, a ticker of the main-thread queue hands each notification that falls
 * due to the receiver, through the queue, in the order of their fire dates.
 * Main thread only.
 */
class LocalNotificationsImpl : public lang::Object
{
public:
	/** The schedule's file in the documents folder. */
	static const char* const FILE_NAME;
	/** Schedules larger than this are not read, and no notification is added that would make one. */
	static constexpr int MAX_FILE_BYTES = 256 * 1024;

	/** Seconds since 1970; the wall clock unless a test injects another. */
	typedef double (*Clock)();
	/** What happens to a notification that arrives while the game runs (the shell's handler). */
	typedef void (*Receiver)(const LocalNotification& notification);

	/** Adds a notification to the schedule; false when the schedule cannot take it. */
	bool schedule(const LocalNotification& notification);
	/** The pending notifications in the scheduler's order. */
	std::vector<LocalNotification> scheduled();
	/** Cancels the pending notification at index of scheduled(); false when there is none. */
	bool cancel(int index);
	/** Cancels every pending notification. */
	void cancelAll();

	/**
	 * At launch: reads the schedule; the notifications that fell due while
	 * the application was closed leave it and set the badge, without being
	 * delivered; then starts delivering the rest as they fall due. Calling it
	 * again reads the file again and restarts the delivery.
	 */
	static void launch();
	/** Stops delivering (tear-down). */
	static void stop();

	/** The application's icon badge number (kept with the schedule). */
	static int badgeNumber();
	static void setBadgeNumber(int number);

	static void setClock(Clock clock);
	static double now();
	/** Replaces the receiver; null restores the default one, which does what a shell does: receiveNotification. */
	static void setReceiver(Receiver receiver);
	/**
	 * The shell's handling of an arrived notification: the badge goes down by
	 * one when positive, and the event name, when there is one, is dispatched
	 * to the listeners.
	 */
	static void receiveNotification(const LocalNotification& notification);

	/** Forgets the schedule held in memory, so the next use reads the file (tests). */
	static void forget();
};

} // pf
