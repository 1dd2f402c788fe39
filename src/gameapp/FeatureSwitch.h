// Server-switched features: one GET whose reply body says whether a feature is on.
#pragma once

#include "lang/String.h"

/** The path of the lantern feature's switch on the feature server. */
const char* const LANTERN_FEATURE_PATH = "/content/feature/lanternCheck/";

/** The most reply bytes read; the answer is one character. */
const int MAX_FEATURE_REPLY_BYTES = 1024;

/**
 * The setting that bounds a feature request's whole exchange, in seconds, and
 * its default: the request blocks the main thread, so a silent server may cost
 * no more than this.
 */
const char* const FEATURE_DEADLINE_SETTING = "feature-server.deadline";
const float DEFAULT_FEATURE_DEADLINE_SECONDS = 2.f;

/**
 * server followed by path, when server is a plain HTTP address of a host
 * with an optional port ("http://host" or "http://host:port", one trailing
 * '/' allowed); empty for any other text, which names no feature server.
 */
lang::String featureSwitchUrl(const lang::String& server, const char* path);

/**
 * Asks the feature server whether the feature at path is on: true only for a
 * 2xx reply with a Content-Length whose body, up to a zero byte, is exactly
 * "1". Every failure (no or a malformed server address, no connection, a
 * time-out, any other status, no length, a long body, any other text) is
 * off. Blocks for the request, which ends within deadlineMillis once the
 * server's address is known.
 */
bool isFeatureOn(const lang::String& server, const char* path, int deadlineMillis);

/** The feature request's deadline from its setting, in milliseconds. */
int featureDeadlineMillis();
