// Reports a game file that failed to load as the analytics event "Load failed".
#pragma once

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

/** Parameters of an analytics event: text names to text values. */
typedef lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String>> AnalyticsParameters;

/** Receives analytics events with parameters. */
typedef void (*AnalyticsEventLogger)(const lang::String& event, const AnalyticsParameters& parameters);

/**
 * Sets where load failures go (by default the analytics service; a test may
 * watch them) and returns the logger in use before. With none set, a
 * failure goes to the debug print only.
 */
AnalyticsEventLogger setAnalyticsEventLogger(AnalyticsEventLogger logger);

/** Logs "Load failed" with the parameters "Filename" and "Reason"; never throws. */
void reportLoadFailure(const lang::String& fileName, const lang::String& reason);
