// One scheduled local notification, as the platform's scheduler keeps and delivers it.
#pragma once

#include "lang/String.h"

namespace pf
{

struct LocalNotification
{
	/** When it fires: seconds since 1970 by the wall clock, so it follows the device's clock and time zone. */
	double fireDate = 0.0;
	/** The text the user sees. */
	lang::String alertBody;
	/** The sound it plays; empty for none ("default" is the platform's default sound). */
	lang::String soundName;
	/** The application's badge number once it has fired. */
	int badgeNumber = 0;
	/** Whether its user information holds the entry "eventName". */
	bool hasEventName = false;
	lang::String eventName;
};

} // pf
