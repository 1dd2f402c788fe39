// The engine's calls to the analytics client: a session at start-up and named events with text parameters.
#pragma once

#include "lang/Hashtable.h"
#include "lang/String.h"

/**
 * Accepted at any time after start-up; none reports a failure. Names and
 * values are UTF-8 and reach the client cut at an embedded zero byte.
 */
void startAnalyticsSession(const char* applicationKey);
/** Does nothing: the client ends its session by itself. */
void endAnalyticsSession();
void logAnalyticsEvent(const lang::String& eventName);
/** Logs the event with one parameter per entry, in the table's order; an empty table still logs a parameter list. */
void logAnalyticsEvent(const lang::String& eventName, const lang::Hashtable<lang::String, lang::String>& parameters);
void logAnalyticsEvent(const lang::String& eventName, const lang::String& name, const lang::String& value);
